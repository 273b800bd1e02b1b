// Gradient, bitmap and alpha fills, and colour transforms on them. The stage is 100 x 100
// pixels (2000 twips) covered by one square of the fill under test.
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const swf::Rect kStage{0, 2000, 0, 2000};
const swf::Rgba kWhite{255, 255, 255, 255};

Image RenderSquare(const Bytes& fill, swf::ColorTransform cx = {}, Scene* withBitmaps = nullptr) {
    Scene local;
    Scene& scene = withBitmaps ? *withBitmaps : local;
    scene.Define(32,
                 DefineShapeRawBody(1, 3, {0, 2000, 0, 2000}, {fill}, {},
                                    Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 1)));
    scene.Place(1, 1).colorTransform = cx;
    return scene.Render(100, 100, kStage);
}

const std::vector<GradientStop> kBlackToWhite{{0, {0, 0, 0}}, {255, {255, 255, 255}}};

TEST(FillStyles, LinearGradientSpansTheGradientSquare) {
    // The square -16384..16384 mapped onto the whole stage: t = (x + 0.5) / 100 at pixel x.
    const Transform m{2000.0 / 32768, 0, 0, 2000.0 / 32768, 1000, 1000};
    const Image img = RenderSquare(GradientFill(0x10, m, kBlackToWhite));
    for (int x : {0, 25, 50, 99}) {
        EXPECT_TRUE(
            ColorNear(img.At(x, 40), Grey(static_cast<int>((x + 0.5) / 100 * 255 + 0.5)), 1))
            << x;
    }
}

TEST(FillStyles, LinearGradientWithoutHeightStillSpansItsWidth) {
    const Transform m{2000.0 / 32768, 0, 0, 0, 1000, 1000};
    const Image img = RenderSquare(GradientFill(0x10, m, kBlackToWhite));
    for (int x : {0, 25, 50, 99}) {
        EXPECT_TRUE(
            ColorNear(img.At(x, 40), Grey(static_cast<int>((x + 0.5) / 100 * 255 + 0.5)), 1))
            << x;
    }
}

struct SpreadCase {
    Spread spread;
    int x;
    int expected;
};

TEST(FillStyles, SpreadModesBeyondTheGradientSquare) {
    // The square covers pixels 25..75 only. Anti-aliased, a gradient is sampled at the pixel's
    // top-left corner, and a repeating or reflected one has its offset shortened by 1/256: 50
    // pixels become 49.8047, so at pixel 85, t = 60.1953 / 50 = 1.2039. Black to white makes
    // ramp entry i grey i, and t is looked up at 256 t - 0.5 between entries: repeat 0.2039 ->
    // 51.70 -> 52, reflect 0.7961 -> 203.30 -> 203, and pixel 50 is at t = 0.5039 -> 128.5 ->
    // 129. Padded, t = 1.2 and t = -0.3 stay at the ends.
    const Transform m{1000.0 / 32768, 0, 0, 1000.0 / 32768, 1000, 1000};
    const SpreadCase cases[] = {
        {Spread::Pad, 85, 255},     {Spread::Pad, 10, 0},       {Spread::Repeat, 85, 52},
        {Spread::Reflect, 85, 203}, {Spread::Reflect, 50, 129},
    };
    for (const auto& c : cases) {
        const Image img = RenderSquare(GradientFill(0x10, m, kBlackToWhite, c.spread));
        EXPECT_TRUE(ColorNear(img.At(c.x, 50), Grey(c.expected), 0))
            << "spread " << static_cast<int>(c.spread) << " x " << c.x;
    }
}

TEST(FillStyles, RadialGradientGrowsWithDistanceFromTheCentre) {
    // Radius 1000 twips (50 pixels) around the stage centre, sampled at pixel corners.
    const Transform m{1000.0 / 16384, 0, 0, 1000.0 / 16384, 1000, 1000};
    const Image img = RenderSquare(GradientFill(0x12, m, kBlackToWhite));
    EXPECT_TRUE(ColorNear(img.At(50, 50), Grey(0), 0));
    EXPECT_TRUE(ColorNear(img.At(75, 50), Grey(128), 0));  // 25 of 50 pixels out
    EXPECT_TRUE(ColorNear(img.At(50, 25), Grey(128), 0));  // 25 pixels up
    EXPECT_TRUE(ColorNear(img.At(95, 95), kWhite, 0));     // beyond the radius: padded
}

// The ramp of black at 0 to white at 42 has entries floor(255 i / 42). Over a 100-pixel stage,
// t = u at the pixel centre without anti-aliasing and at its left edge with it; the colour is
// mixed between entries at 256 t - 0.5, to 1/256.
//   low, pixel 2: 5.9 between 30 and 36 -> 35.9 -> 35; pixel 5: 13.58 between 78 and 85 -> 82.
//   high, pixel 5: 12.3 between 72 and 78 -> 74.
TEST(FillStyles, GradientRampIsMixedBetweenEntries) {
    const Transform m{2000.0 / 32768, 0, 0, 2000.0 / 32768, 1000, 1000};
    const Bytes fill = GradientFill(0x10, m, {{0, {0, 0, 0}}, {42, {255, 255, 255}}});
    Scene low;
    low.Define(32,
               DefineShapeRawBody(1, 3, {0, 2000, 0, 2000}, {fill}, {},
                                  Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 1)));
    low.Place(1, 1);
    const Image aliased =
        low.Render(100, 100, kStage, kWhite, swf::ScaleMode::ExactFit, swf::RenderQuality::Low);
    EXPECT_TRUE(ColorNear(aliased.At(2, 50), Grey(35), 0));
    EXPECT_TRUE(ColorNear(aliased.At(5, 50), Grey(82), 0));
    const Image smooth = low.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(smooth.At(5, 50), Grey(74), 0));
}

TEST(FillStyles, FocalGradientStartsAtTheFocalPoint) {
    // Focal point halfway to the right edge of the circle: pixel 75.
    const Transform m{1000.0 / 16384, 0, 0, 1000.0 / 16384, 1000, 1000};
    const Image img = RenderSquare(GradientFill(0x13, m, kBlackToWhite, Spread::Pad, false, 0.5));
    EXPECT_LE(img.At(75, 50).r, 12);
    // From the focal point to the rim: 24.5 px to the right spans 25 px, to the left 75 px.
    EXPECT_TRUE(ColorNear(img.At(87, 50), Grey(127), 8));
    EXPECT_TRUE(ColorNear(img.At(37, 50), Grey(127), 8));
}

TEST(FillStyles, LinearRgbInterpolationIsBrighterAtTheMiddle) {
    const Transform m{2000.0 / 32768, 0, 0, 2000.0 / 32768, 1000, 1000};
    const Image srgb = RenderSquare(GradientFill(0x10, m, kBlackToWhite));
    const Image linear = RenderSquare(GradientFill(0x10, m, kBlackToWhite, Spread::Pad, true));
    EXPECT_TRUE(ColorNear(srgb.At(49, 50), Grey(126), 2));
    // Linear-light ramps hold 8 bits and are read at the nearest entry, round(255 t), with t at
    // the pixel's corner: pixel 1 is entry 3, sRGB 28.2 cut to 28; pixel 49 is entry 125,
    // 185.9 cut to 185.
    EXPECT_TRUE(ColorNear(linear.At(1, 50), Grey(28), 0));
    EXPECT_TRUE(ColorNear(linear.At(49, 50), Grey(185), 0));
}

TEST(FillStyles, AlphaColourBlendsWithTheBackground) {
    const Image img = RenderSquare(SolidFill({0, 0, 255, 128}));
    EXPECT_TRUE(ColorNear(img.At(50, 50), {127, 127, 255, 255}, 1));
}

struct TransformCase {
    const char* name;
    swf::ColorTransform cx;
    swf::Rgba expected;  // red fill over white
};

TEST(FillStyles, ColorTransformMultipliesAndAddsWithClamping) {
    const TransformCase cases[] = {
        {"half alpha", {256, 256, 256, 128, 0, 0, 0, 0}, {255, 127, 127, 255}},
        {"red to green", {256, 256, 256, 256, -255, 255, 0, 0}, {0, 255, 0, 255}},
        {"multiply to dark", {128, 256, 256, 256, 0, 0, 0, 0}, {128, 0, 0, 255}},
        {"add clamps", {256, 256, 256, 256, 100, 0, 0, 0}, {255, 0, 0, 255}},
        {"transparent", {256, 256, 256, 0, 0, 0, 0, 0}, kWhite},
    };
    for (const auto& c : cases) {
        const Image img = RenderSquare(SolidFill({255, 0, 0}), c.cx);
        EXPECT_TRUE(ColorNear(img.At(50, 50), c.expected, 1)) << c.name;
    }
}

TEST(FillStyles, ColorTransformAppliesToGradientStops) {
    const Transform m{2000.0 / 32768, 0, 0, 2000.0 / 32768, 1000, 1000};
    // Blue channel forced to 255, red removed: black..white becomes blue..cyan.
    const Image img =
        RenderSquare(GradientFill(0x10, m, kBlackToWhite), {0, 256, 256, 256, 0, 0, 255, 0});
    EXPECT_TRUE(ColorNear(img.At(0, 50), {0, 1, 255, 255}, 1));
    EXPECT_TRUE(ColorNear(img.At(99, 50), {0, 254, 255, 255}, 1));
}

// 2 x 2 bitmap, each texel 10 x 10 pixels: red, green / blue, white.
struct BitmapCase {
    std::uint8_t type;
    int x, y;
    swf::Rgba expected;
};

TEST(FillStyles, BitmapFillRepeatsClampsAndSmooths) {
    const std::vector<std::uint32_t> argb{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const Transform m{200, 0, 0, 200, 0, 0};
    const BitmapCase cases[] = {
        {0x43, 5, 5, {255, 0, 0, 255}},
        {0x43, 15, 5, {0, 255, 0, 255}},
        {0x43, 5, 15, {0, 0, 255, 255}},
        {0x43, 15, 15, kWhite},
        {0x43, 35, 5, {0, 255, 0, 255}},  // clipped: the edge texel goes on
        {0x42, 25, 5, {255, 0, 0, 255}},  // repeating: the next tile starts
        {0x42, 35, 35, kWhite},
        // smoothed: texel centres at 5 and 15 pixels; (10.5, 5.5) weighs red .45 * .95,
        // green .55 * .95, blue .45 * .05, white .55 * .05
        {0x41, 10, 5, {116, 140, 13, 255}},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.DefineBitmap(20, DefineBitsLosslessBody(7, 2, 2, argb, false));
        const Image img = RenderSquare(BitmapFill(c.type, 7, m), {}, &scene);
        EXPECT_TRUE(ColorNear(img.At(c.x, c.y), c.expected, 4))
            << "type " << int(c.type) << " at " << c.x << "," << c.y;
    }
}

TEST(FillStyles, BitmapFillTakesTheColorTransformAndMissingBitmapsDrawNothing) {
    const std::vector<std::uint32_t> argb{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const Transform m{200, 0, 0, 200, 0, 0};
    Scene scene;
    scene.DefineBitmap(20, DefineBitsLosslessBody(7, 2, 2, argb, false));
    const Image img = RenderSquare(BitmapFill(0x43, 7, m), {256, 0, 256, 256, 0, 0, 0, 0}, &scene);
    EXPECT_TRUE(ColorNear(img.At(15, 15), {255, 0, 255, 255}, 1));
    const Image missing = RenderSquare(BitmapFill(0x43, 9, m));
    EXPECT_TRUE(ColorNear(missing.At(15, 15), kWhite, 0));
}

}  // namespace
}  // namespace tesmarin::test
