// How text fields are drawn: where their boxes land on the pixel grid, fields made by scripts,
// and fields used as masks. Expected pixels are worked out from the field's rectangle in twips
// and the rounding rules named in each test.
#include <gtest/gtest.h>

#include "../avm1/ScriptTestMovie.h"
#include "support/SwfTextBuilder.h"
#include "swf/render/RenderHarness.h"
#include "swf/text/EditTextCharacter.h"

namespace tesmarin::test {
namespace {

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kBlack{0, 0, 0, 255};
const swf::Rgba kGrey{128, 128, 128, 255};

// Plays the first frame of a 100 x 100 pixel movie with this script and renders it over white.
Image PlayAndDraw(const std::string& listing,
                  swf::RenderQuality quality = swf::RenderQuality::High) {
    swf::TimelinePlayer player(swf::LoadMovie(ScriptMovie(8, {listing})));
    player.Reset();
    Image image;
    image.width = image.height = 100;
    image.bgra.assign(100 * 100 * 4, 0);
    swf::RenderTarget target{image.bgra.data(), 100, 100, 400, swf::PixelLayout::Bgra32};
    swf::Renderer renderer;
    renderer.Render(player.Stage(), {0, 2000, 0, 2000}, {255, 255, 255, 255}, target,
                    swf::ScaleMode::ExactFit, quality, player.stageDrawing.get(), player.rootMatrix,
                    player.rootColorTransform);
    return image;
}

// The first and last pixel column that a row of the image holds in `color`, or {-1, -1}.
std::pair<int, int> Span(const Image& img, int y, swf::Rgba color) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width; ++x) {
        if (!ColorNear(img.At(x, y), color, 0)) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

TEST(TextFieldDrawing, BoxOriginRoundsHalfDownAndItsSizeRoundsOnItsOwn) {
    // A bordered field (black line, white background) 10 px square in its own twips, placed at
    // `x` twips with `scale`, over grey. Its left border column is the origin in pixels rounded
    // with halves going down; its right border column is that plus the size in pixels rounded.
    struct Case {
        double x, scale;
        int left, right;
    } cases[] = {
        {410, 1, 20, 30},      // 20.5 .. 30.5: both halves go down
        {105, 1, 5, 15},       // 5.25 .. 15.25
        {764, 1.365, 38, 52},  // 38.2 .. 51.85, size 13.65 -> 14
        {308, 2.73, 15, 42},   // 15.4 .. 42.7, size 27.3 -> 27, not the far edge's 43
    };
    for (const Case& c : cases) {
        Scene scene;
        EditTextDef def;
        def.id = 2;
        def.bounds = {0, 200, 0, 200};
        def.border = true;
        const Bytes body = DefineEditTextBody(def);
        swf::BitReader reader(body);
        auto field = swf::ParseDefineEditText(reader, 10, {});
        ASSERT_NE(field, nullptr);
        scene.Add(field);
        scene.Place(1, 2, {c.scale, 0, 0, c.scale, c.x, 400});
        const Image img = scene.Render(100, 100, {0, 2000, 0, 2000}, kGrey);
        const int row = 20 + 2;  // inside the box, clear of its top border at y = 20
        EXPECT_EQ(Span(img, row, kBlack), std::make_pair(c.left, c.right)) << c.x;
        EXPECT_TRUE(ColorNear(img.At(c.left - 1, row), kGrey, 0)) << c.x;
        EXPECT_TRUE(ColorNear(img.At(c.left + 1, row), kWhite, 0)) << c.x;
        EXPECT_TRUE(ColorNear(img.At(c.right + 1, row), kGrey, 0)) << c.x;
    }
}

TEST(TextFieldDrawing, NegativeSizeFromScriptReachesBackFromThePosition) {
    // createTextField at (50, 50) sized -50 x -50 with a black background: the box covers
    // 0..50 on both axes, while _width still reads 50.
    const std::string make =
        "push -50, -50, 50, 50, 1, \"t\", 6, \"_root\"; getVariable; "
        "push \"createTextField\"; callMethod; pop; "
        "push \"t\"; getVariable; push \"background\", true; setMember; "
        "push \"t\"; getVariable; push \"backgroundColor\", 0; setMember; ";
    const Image img = PlayAndDraw(make);
    EXPECT_TRUE(ColorNear(img.At(0, 0), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(49, 49), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 25), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(25, 50), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(75, 75), kWhite, 0));
    const auto lines = TraceOf(
        ScriptMovie(8, {make + "push \"t\"; getVariable; push \"_width\"; getMember; trace; "
                               "push \"t\"; getVariable; push \"_x\"; getMember; trace; "}));
    EXPECT_EQ(lines, (std::vector<std::string>{"50", "50"}));
}

}  // namespace
}  // namespace tesmarin::test
