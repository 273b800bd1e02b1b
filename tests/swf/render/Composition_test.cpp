// The display tree: nested sprites with their own matrices and colour transforms, masks by clip
// depth (made of shapes, sprites or text, nested) and static text. Stage 100 x 100 pixels.
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const swf::Rect kStage{0, 2000, 0, 2000};
const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kGreen{0, 255, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};

// Sprites come from the movie reader; only their kind matters to the renderer.
class TestSprite : public swf::Character {
  public:
    explicit TestSprite(std::uint16_t id) : Character(id) {}
    swf::CharacterKind Kind() const override { return swf::CharacterKind::Sprite; }
};

// Shape `id`: a rectangle of twips in one colour (alpha allowed).
void DefineRect(Scene& scene, std::uint16_t id, swf::Rect r, Color c) {
    scene.Define(
        32, DefineShapeRawBody(
                id, 3, {r.xMin, r.xMax, r.yMin, r.yMax}, {SolidFill(c)}, {},
                Polygon({{r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}},
                        -1, 1)));
}

TEST(Composition, NestedSpritesComposeMatricesAndColorTransforms) {
    Scene scene;
    DefineRect(scene, 1, {0, 200, 0, 200}, {255, 0, 0});  // 10 x 10 pixels
    scene.Add(std::make_shared<TestSprite>(2));
    swf::DisplayObject& outer = scene.Place(1, 2, Translate(400, 0));
    outer.colorTransform = {256, 256, 256, 128, 0, 0, 0, 0};
    swf::DisplayObject& inner = scene.Place(1, 2, {2, 0, 0, 2, 0, 400}, &outer.children);
    inner.colorTransform = {0, 256, 256, 256, 0, 0, 255, 0};  // red becomes blue
    scene.Place(1, 1, {}, &inner.children);
    const Image img = scene.Render(100, 100, kStage);
    // Rectangle at (20, 20) pixels, 20 x 20, blue at half alpha over white.
    EXPECT_TRUE(ColorNear(img.At(25, 25), {127, 127, 255, 255}, 1));
    EXPECT_TRUE(ColorNear(img.At(39, 39), {127, 127, 255, 255}, 1));
    EXPECT_TRUE(ColorNear(img.At(41, 25), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(15, 25), kWhite, 0));
}

TEST(Composition, MaskClipsTheDepthsUpToItsClipDepth) {
    Scene scene;
    DefineRect(scene, 1, {0, 1000, 0, 2000}, {0, 0, 0, 0});  // left half; its alpha is ignored
    DefineRect(scene, 2, {0, 2000, 0, 2000}, {255, 0, 0});
    DefineRect(scene, 3, {0, 2000, 1000, 2000}, {0, 0, 255});
    scene.Place(1, 1).clipDepth = 3;
    scene.Place(2, 2);
    scene.Place(3, 3);
    scene.Place(4, 3, Translate(0, -1000));  // beyond the clip depth: top half, unmasked
    const Image img = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(img.At(25, 75), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(75, 75), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(25, 25), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(75, 25), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(49, 75), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 75), kWhite, 0));
}

// Layers are reused from frame to frame; what a frame drew into them must not show in the next.
TEST(Composition, MaskLayersStartEmptyEachFrame) {
    Scene scene;
    DefineRect(scene, 1, {0, 2000, 0, 2000}, {0, 0, 0});
    DefineRect(scene, 2, {0, 2000, 0, 400}, {255, 0, 0});
    scene.Place(1, 1).clipDepth = 2;
    swf::DisplayObject& content = scene.Place(2, 2);
    const Image first = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(first.At(50, 10), kRed, 0));
    content.matrix = Translate(0, 1600);
    const Image second = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(second.At(50, 10), kWhite, 0));
    EXPECT_TRUE(ColorNear(second.At(50, 90), kRed, 0));
}

TEST(Composition, NestedMasksIntersect) {
    Scene scene;
    DefineRect(scene, 1, {0, 1000, 0, 2000}, {0, 0, 0});    // left half
    DefineRect(scene, 2, {0, 2000, 0, 1000}, {0, 0, 0});    // top half
    DefineRect(scene, 3, {0, 2000, 0, 2000}, {255, 0, 0});  // everything
    DefineRect(scene, 4, {0, 2000, 0, 2000}, {0, 255, 0});
    scene.Place(1, 1).clipDepth = 5;
    scene.Place(2, 2).clipDepth = 3;
    scene.Place(3, 3);  // top-left quarter only
    scene.Place(4, 4);  // left half, over the red
    scene.Place(5, 3, Translate(0, 0)).colorTransform = {256, 256, 256, 128, 0, 0, 0, 0};
    const Image img = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(img.At(25, 25), {127, 128, 0, 255}, 1));  // half red over green
    EXPECT_TRUE(ColorNear(img.At(25, 75), {127, 128, 0, 255}, 1));
    EXPECT_TRUE(ColorNear(img.At(75, 25), kWhite, 0));
}

// Every level of masks inside masks costs two frame-sized layers; past sixteen levels (far
// beyond what authoring tools make) the masked content is left out rather than memory spent.
TEST(Composition, MasksNestedPastTheLimitAreLeftOut) {
    for (int levels : {16, 17}) {
        Scene scene;
        DefineRect(scene, 1, {0, 2000, 0, 2000}, {0, 0, 0});
        DefineRect(scene, 2, {0, 2000, 0, 2000}, {255, 0, 0});
        for (int d = 1; d <= levels; ++d) scene.Place(d, 1).clipDepth = levels + 1;
        scene.Place(levels + 1, 2);
        const Image img = scene.Render(20, 20, kStage);
        EXPECT_TRUE(ColorNear(img.At(10, 10), levels <= 16 ? kRed : kWhite, 0)) << levels;
    }
}

TEST(Composition, SpriteAsMask) {
    Scene scene;
    DefineRect(scene, 1, {0, 400, 0, 400}, {0, 0, 0});
    DefineRect(scene, 2, {0, 2000, 0, 2000}, {0, 0, 255});
    scene.Add(std::make_shared<TestSprite>(3));
    swf::DisplayObject& mask = scene.Place(1, 3);
    mask.clipDepth = 2;
    scene.Place(1, 1, Translate(0, 0), &mask.children);
    scene.Place(2, 1, Translate(1600, 1600), &mask.children);
    scene.Place(2, 2);
    const Image img = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(img.At(10, 10), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(90, 90), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 50), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(10, 90), kWhite, 0));
}

// A font whose glyph 0 is a 1024-unit square on the baseline and glyph 1 a bar of half width.
std::vector<std::vector<ShapeOp>> Glyphs(int unit) {
    return {
        Polygon({{0, -1024 * unit}, {1024 * unit, -1024 * unit}, {1024 * unit, 0}, {0, 0}}, 1, -1),
        Polygon({{0, -1024 * unit}, {512 * unit, -1024 * unit}, {512 * unit, 0}, {0, 0}}, 1, -1)};
}

struct FontCase {
    const char* name;
    std::uint16_t fontTag;
    Bytes fontBody;
};

TEST(Composition, StaticTextDrawsGlyphsWithHeightColourAndAdvance) {
    const FontCase cases[] = {
        {"DefineFont", 10, DefineFontBody(5, Glyphs(1))},
        {"DefineFont2", 48, DefineFont2Body(5, Glyphs(1), {'A', 'B'})},
        {"DefineFont3", 75, DefineFont2Body(5, Glyphs(20), {'A', 'B'})},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.Define(c.fontTag, c.fontBody);
        TextRunDef first;
        first.fontId = 5;
        first.height = 200;  // 10 pixels
        first.color = Color{255, 0, 0};
        first.x = 100;
        first.y = 1000;
        first.glyphs = {{0, 300}, {1, 300}};
        TextRunDef second;  // same font, new colour, pen carries on from the first run
        second.color = Color{0, 0, 255};
        second.glyphs = {{0, 300}};
        scene.Define(
            11, DefineTextBody(6, {0, 2000, 0, 2000}, {1, 0, 0, 1, 0, 0}, {first, second}, false));
        scene.Place(1, 6);
        const Image img = scene.Render(100, 100, kStage);
        EXPECT_TRUE(ColorNear(img.At(7, 45), kRed, 0)) << c.name;  // glyph 0: x 5..15
        EXPECT_TRUE(ColorNear(img.At(16, 45), kWhite, 0)) << c.name;
        EXPECT_TRUE(ColorNear(img.At(22, 45), kRed, 0)) << c.name;  // glyph 1: x 20..25
        EXPECT_TRUE(ColorNear(img.At(27, 45), kWhite, 0)) << c.name;
        EXPECT_TRUE(ColorNear(img.At(37, 45), kBlue, 0)) << c.name;   // run 2: x 35..45
        EXPECT_TRUE(ColorNear(img.At(37, 51), kWhite, 0)) << c.name;  // below the baseline
    }
}

// Each glyph's origin is placed on the nearest twentieth of a pixel. A square glyph (em -1024..0
// across, -1024..0 up) 320 twips high, in text placed at a quarter of its size, has its right
// edge on the origin at 841 / 4 = 210.25 twips, 10.5125 pixels, and its left edge at 6.5125.
// Snapped to 10.5 and 6.5, both edges run through pixel centres, which go to the right: columns
// 6..9 are filled, not 7..10. Rows: baseline 800 / 4 = 200 twips, 4 pixels high, rows 6..9.
TEST(Composition, GlyphOriginsSnapToATwentiethOfAPixel) {
    Scene scene;
    scene.Define(
        48, DefineFont2Body(5, {Polygon({{-1024, -1024}, {0, -1024}, {0, 0}, {-1024, 0}}, 1, -1)},
                            {'A'}));
    TextRunDef run;
    run.fontId = 5;
    run.height = 320;
    run.color = Color{255, 0, 0};
    run.x = 841;
    run.y = 800;
    run.glyphs = {{0, 0}};
    scene.Define(11, DefineTextBody(6, {0, 2000, 0, 2000}, {1, 0, 0, 1, 0, 0}, {run}, false));
    scene.Place(1, 6, swf::Matrix{0.25, 0, 0, 0.25, 0, 0});
    const Image img = scene.Render(20, 20, {0, 400, 0, 400}, kWhite, swf::ScaleMode::ExactFit,
                                   swf::RenderQuality::Low);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 6 && x <= 9 && y >= 6 && y <= 9;
            ASSERT_TRUE(ColorNear(img.At(x, y), inside ? kRed : kWhite, 0)) << x << "," << y;
        }
    }
}

TEST(Composition, TextAsMask) {
    Scene scene;
    scene.Define(10, DefineFontBody(5, Glyphs(1)));
    TextRunDef run;
    run.fontId = 5;
    run.height = 400;
    run.color = Color{0, 0, 0, 0};
    run.x = 0;
    run.y = 400;
    run.glyphs = {{0, 400}};
    scene.Define(33, DefineTextBody(6, {0, 2000, 0, 2000}, {1, 0, 0, 1, 0, 0}, {run}, true));
    DefineRect(scene, 1, {0, 2000, 0, 2000}, {0, 255, 0});
    scene.Place(1, 6).clipDepth = 2;
    scene.Place(2, 1);
    const Image img = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(img.At(10, 10), kGreen, 0));
    EXPECT_TRUE(ColorNear(img.At(30, 10), kWhite, 0));
}

TEST(Composition, MorphShapeMovesAndBlendsWithTheRatio) {
    Scene scene;
    const auto start = Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, -1, 1);
    const auto end = Polygon({{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}, -1, -1);
    scene.Define(46,
                 DefineMorphShapeBody(1, {0, 2000, 0, 2000}, {255, 0, 0}, {0, 0, 255}, start, end));
    struct Case {
        std::uint16_t ratio;
        int x, y;
        swf::Rgba colour;
    };
    const Case cases[] = {{0, 25, 25, kRed},
                          {0, 75, 75, kWhite},
                          {65535, 75, 75, kBlue},
                          {65535, 25, 25, kWhite},
                          {32768, 50, 50, {127, 0, 128, 255}},
                          {32768, 20, 20, kWhite}};
    for (const auto& c : cases) {
        scene.Place(1, 1).ratio = c.ratio;
        const Image img = scene.Render(100, 100, kStage);
        EXPECT_TRUE(ColorNear(img.At(c.x, c.y), c.colour, 1)) << c.ratio << " at " << c.x;
    }
}

}  // namespace
}  // namespace tesmarin::test
