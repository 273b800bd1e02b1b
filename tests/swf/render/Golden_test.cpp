// Whole scenes compared with images that were checked by eye once (tests/swf/golden). A few
// pixels may differ slightly after rasterizer changes; anything more fails. Set
// TESMARIN_UPDATE_GOLDEN=1 to write the images anew, then look at them before committing.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/SwfVectorBuilder.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

constexpr int kChannelTolerance = 3;
constexpr double kOutlierShare = 0.005;

std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(TESMARIN_SOURCE_DIR) / "tests/swf/golden" / (name + ".png");
}

void CompareWithGolden(const Image& img, const std::string& name) {
    const auto path = GoldenPath(name);
    if (std::getenv("TESMARIN_UPDATE_GOLDEN")) {
        std::vector<std::uint8_t> copy = img.bgra;
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            copy.data(), CAIRO_FORMAT_ARGB32, img.width, img.height, img.width * 4);
        ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        return;
    }
    cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(golden), CAIRO_STATUS_SUCCESS) << path;
    ASSERT_EQ(cairo_image_surface_get_width(golden), img.width);
    ASSERT_EQ(cairo_image_surface_get_height(golden), img.height);
    const unsigned char* data = cairo_image_surface_get_data(golden);
    const int stride = cairo_image_surface_get_stride(golden);
    int outliers = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const unsigned char* g = data + y * stride + x * 4;
            const std::uint8_t* p = &img.bgra[(static_cast<std::size_t>(y) * img.width + x) * 4];
            for (int c = 0; c < 4; ++c) {
                if (std::abs(g[c] - p[c]) > kChannelTolerance) {
                    ++outliers;
                    break;
                }
            }
        }
    }
    cairo_surface_destroy(golden);
    EXPECT_LE(outliers, img.width * img.height * kOutlierShare) << name;
}

ShapeOp Move(int x, int y, int fill0, int fill1, int line = -1) {
    ShapeOp op;
    op.type = ShapeOp::Type::Move;
    op.x = x;
    op.y = y;
    op.fill0 = fill0;
    op.fill1 = fill1;
    op.line = line;
    return op;
}

ShapeOp Curve(int cx, int cy, int x, int y) {
    ShapeOp op;
    op.type = ShapeOp::Type::Curve;
    op.cx = cx;
    op.cy = cy;
    op.x = x;
    op.y = y;
    return op;
}

ShapeOp Line(int x, int y) {
    ShapeOp op;
    op.type = ShapeOp::Type::Line;
    op.x = x;
    op.y = y;
    return op;
}

// A landscape: sky gradient, a hill sharing its curved edge with the ground (two fills of one
// edge), a radial sun, an outlined house with a miter-joined roof.
TEST(Golden, CartoonScene) {
    Scene scene;
    const std::vector<Bytes> fills{
        GradientFill(0x10, {0, 3000.0 / 32768, -3000.0 / 32768, 0, 2000, 1500},
                     {{0, {40, 90, 200}}, {255, {200, 230, 255}}}),
        SolidFill({60, 160, 60}),
        SolidFill({120, 80, 40}),
    };
    std::vector<ShapeOp> ops{
        Move(0, 0, -1, 1),
        Line(4000, 0),
        Line(4000, 1800),
        Move(0, 1800, 1, 2),
        Curve(1200, 700, 2400, 1900),
        Curve(3200, 1500, 4000, 1800),
        Move(4000, 1800, 3, 0),
        Line(4000, 3000),
        Line(0, 3000),
        Line(0, 1800),
        Move(0, 1800, 0, 1),
        Line(0, 0),
        Move(0, 1800, 0, 0),
        Line(0, 2200),  // unstyled stray edge: draws nothing
    };
    // The hill's lower edge: ground (3) on one side and the hill (2) on the other.
    ops.push_back(Move(0, 1800, 2, 3));
    ops.push_back(Curve(2000, 2600, 4000, 1800));
    scene.Define(32, DefineShapeRawBody(1, 3, {0, 4000, 0, 3000}, fills, {}, ops));
    scene.Place(1, 1);

    scene.Define(
        32, DefineShapeRawBody(
                2, 3, {-500, 500, -500, 500},
                {GradientFill(0x13, {500.0 / 16384, 0, 0, 500.0 / 16384, 0, 0},
                              {{0, {255, 255, 200}}, {200, {255, 200, 0}}, {255, {255, 160, 0, 0}}},
                              Spread::Pad, false, -0.4)},
                {}, Polygon({{-500, -500}, {500, -500}, {500, 500}, {-500, 500}}, -1, 1)));
    scene.Place(2, 2, Translate(3200, 700));

    LineStyle2 outline;
    outline.width = 60;
    outline.join = 2;
    outline.miterLimit = 4;
    outline.color = {30, 30, 30, 255};
    std::vector<ShapeOp> house = Polygon({{0, 0}, {800, 0}, {800, 700}, {0, 700}}, -1, 1, 1);
    const auto roof = Polygon({{-100, 0}, {400, -450}, {900, 0}}, -1, 2, 1);
    house.insert(house.end(), roof.begin(), roof.end());
    scene.Define(83, DefineShapeRawBody(3, 4, {-200, 1000, -600, 800},
                                        {SolidFill({230, 220, 200}), SolidFill({180, 40, 40, 200})},
                                        {LineStyle2Bytes(outline)}, house));
    scene.Place(3, 3, Translate(900, 1700));
    const Image img = scene.Render(120, 90, {0, 4000, 0, 3000});
    CompareWithGolden(img, "cartoon_scene");
    // Worked by hand: the sky at pixel (10, 10), sampled at its corner (333.3 twips down), is
    // t = 0.1111 of the way from (40, 90, 200) to (200, 230, 255); 256 t - 0.5 = 27.94 mixes
    // ramp entries 27 (56, 104, 205) and 28 (57, 105, 206) at 241/256.
    EXPECT_TRUE(ColorNear(img.At(10, 10), {57, 105, 206, 255}, 0));
}

// Text masking a repeating gradient, over a morph shape halfway and a rotated bitmap.
TEST(Golden, MaskedTextOverMorph) {
    Scene scene;
    const auto start = Polygon({{200, 200}, {1000, 200}, {1000, 1000}, {200, 1000}}, -1, 1);
    const auto end = Polygon({{1800, 400}, {3600, 1200}, {3000, 2600}, {1600, 2400}}, -1, -1);
    scene.Define(46, DefineMorphShapeBody(1, {0, 4000, 0, 3000}, {250, 120, 0}, {0, 120, 250, 128},
                                          start, end));
    scene.Place(1, 1).ratio = 32768;

    std::vector<std::vector<ShapeOp>> glyphs;
    glyphs.push_back(Polygon({{0, -1024}, {300, -1024}, {300, 0}, {0, 0}}, 1, -1));  // I
    std::vector<ShapeOp> o{Move(500, 0, 1, -1),         Curve(0, 0, 0, -512),
                           Curve(0, -1024, 500, -1024), Curve(1000, -1024, 1000, -512),
                           Curve(1000, 0, 500, 0),      Move(500, -200, 1, -1),
                           Curve(750, -200, 750, -512), Curve(750, -824, 500, -824),
                           Curve(250, -824, 250, -512), Curve(250, -200, 500, -200)};
    glyphs.push_back(o);  // O with a hole
    scene.Define(48, DefineFont2Body(9, glyphs, {'I', 'O'}));
    TextRunDef run;
    run.fontId = 9;
    run.height = 1200;
    run.color = Color{0, 0, 0};
    run.x = 300;
    run.y = 2600;
    run.glyphs = {{1, 1150}, {0, 450}, {1, 1150}};
    scene.Define(11, DefineTextBody(2, {0, 4000, 0, 3000}, {1, 0, 0, 1, 0, 0}, {run}, false));
    scene.Define(
        32,
        DefineShapeRawBody(
            3, 3, {0, 4000, 0, 3000},
            {GradientFill(0x10, {400.0 / 32768, 300.0 / 32768, -300.0 / 32768, 400.0 / 32768, 0, 0},
                          {{0, {200, 0, 120}}, {128, {255, 220, 0}}, {255, {0, 160, 200}}},
                          Spread::Reflect)},
            {}, Polygon({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, -1, 1)));
    scene.Place(2, 2).clipDepth = 3;
    scene.Place(3, 3);
    const Image img = scene.Render(120, 90, {0, 4000, 0, 3000}, {240, 240, 240, 255});
    CompareWithGolden(img, "masked_text_over_morph");
    // Worked by hand (0.03 pixels per twip). Pixel (46, 33) lies wholly inside the halfway morph
    // (corners (1000, 300), (2300, 700), (2000, 1800), (900, 1700)) and above the text: colour
    // (125, 120, 125) at alpha 191 over the grey gives about (154, 150, 154).
    EXPECT_TRUE(ColorNear(img.At(46, 33), {154, 150, 154, 255}, 2));
    // The gradient shows only through the glyphs: below the text, and in the hole of the first
    // "O" (centred at 886, 2000 twips, inner radius 293), the background stays untouched.
    EXPECT_TRUE(ColorNear(img.At(5, 85), {240, 240, 240, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(26, 60), {240, 240, 240, 255}, 0));
}

// Bitmap fills (a rotated, smoothed repeating tile and a scaled, hard-edged clipped image) at
// high quality, and the same scene at low quality: no anti-aliasing, no smoothing.
TEST(Golden, BitmapsAtHighAndLowQuality) {
    std::vector<std::uint32_t> argb(8 * 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            argb[y * 8 + x] = (x + y) % 2 ? 0xFFF0C020u : (x < 4 ? 0xFF2040A0u : 0x80FF0000u);
        }
    }
    Scene scene;
    scene.DefineBitmap(36, DefineBitsLosslessBody(7, 8, 8, argb, true));
    const auto tile = Polygon({{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}, -1, 1);
    scene.Define(32, DefineShapeRawBody(1, 3, {-1000, 1000, -1000, 1000},
                                        {BitmapFill(0x40, 7, {40, 0, 0, 40, 0, 0})}, {}, tile));
    scene.Define(
        32, DefineShapeRawBody(2, 3, {-1000, 1000, -1000, 1000},
                               {BitmapFill(0x43, 7, {250, 0, 0, 250, -1000, -1000})}, {}, tile));
    const double a = 0.5;
    scene.Place(1, 1, {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 1100, 1500});
    scene.Place(2, 2, {0.6, 0, 0.2, 0.6, 3000, 1500});
    const Image high = scene.Render(120, 90, {0, 4000, 0, 3000});
    CompareWithGolden(high, "bitmaps_high");
    // Worked by hand (0.03 pixels per twip). The clipped image's texel (1, 1) covers shape x and
    // y from -750 to -500; at pixel row 33 (shape y -667 to -611) it spans x 72.7 to 77.2 pixels,
    // so pixel (75, 33) is that opaque texel alone, hard-edged: 0x2040A0. Pixel (118, 88) lies
    // beyond both shapes (the sheared one ends at x 114 and y 70 pixels): the background.
    EXPECT_TRUE(ColorNear(high.At(75, 33), {0x20, 0x40, 0xA0, 255}, 0));
    EXPECT_TRUE(ColorNear(high.At(118, 88), {255, 255, 255, 255}, 0));
    CompareWithGolden(scene.Render(120, 90, {0, 4000, 0, 3000}, {255, 255, 255, 255},
                                   swf::ScaleMode::ExactFit, swf::RenderQuality::Low),
                      "bitmaps_low");
}

}  // namespace
}  // namespace tesmarin::test
