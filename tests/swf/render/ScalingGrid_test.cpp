// Scale-9 grids, through a whole movie: a 30 x 30 pixel sprite with its grid 10 pixels in from
// each side, placed 5 pixels from the stage's corner and scaled 3x (then 0.5x). Pixels worked
// out by hand from the grid rules: corners keep their size, the edges stretch along their
// length only (7x, so that the whole is 90 pixels wide), the centre both ways.
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};
const swf::Rgba kGreen{0, 255, 0, 255};
const swf::Rgba kYellow{255, 255, 0, 255};
const swf::Rgba kMagenta{255, 0, 255, 255};
const swf::Rgba kBlack{0, 0, 0, 255};
const swf::Rgba kWhite{255, 255, 255, 255};

void DefineBox(SwfBuilder& swf, std::uint16_t id, TwipsRect r, Color c) {
    swf.Tag(32,
            DefineShapeRawBody(
                id, 3, r, {SolidFill(c)}, {},
                Polygon({{r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}},
                        -1, 1)));
}

Placement Child(std::uint16_t depth, std::uint16_t id, Transform m = {}) {
    Placement p = Placement::New(depth, id);
    p.matrix = m;
    return p;
}

struct Probe {
    int x, y;
    swf::Rgba expected;
};

TEST(ScalingGrid, CornersKeepTheirSizeEdgesStretchOneWay) {
    SwfBuilder swf(8, {0, 2000, 0, 2000}, 12, 2);
    DefineBox(swf, 1, {0, 600, 0, 600}, {255, 0, 0});        // the whole sprite
    DefineBox(swf, 2, {40, 160, 40, 160}, {0, 0, 255});      // in the top-left corner
    DefineBox(swf, 3, {250, 350, 40, 160}, {0, 255, 0});     // in the top edge
    DefineBox(swf, 4, {100, 500, 250, 350}, {255, 255, 0});  // across the middle row
    DefineBox(swf, 5, {0, 100, 0, 100}, {255, 0, 255});      // inside a nested sprite
    // A 2-pixel black line in the bottom edge, from x = 12.5 to 17.5 pixels.
    swf.Tag(32,
            DefineShapeRawBody(8, 3, {230, 370, 480, 520}, {}, {LineStyleBytes(40, {0, 0, 0}, 3)},
                               {ShapeOp{ShapeOp::Type::Move, 250, 500, 0, 0, 0, 0, 1},
                                ShapeOp{ShapeOp::Type::Line, 350, 500}}));
    TagList nested;
    nested.PlaceObject2(Child(1, 5, Transform::Translate(450, 450)));
    nested.ShowFrame();
    nested.End();
    swf.DefineSprite(6, 1, nested);
    TagList grid;
    for (std::uint16_t id : {1, 2, 3, 4, 6, 8}) grid.PlaceObject2(Child(id, id));
    grid.ShowFrame();
    grid.End();
    swf.DefineSprite(7, 1, grid);
    BitWriter scalingGrid;
    scalingGrid.U16(7);
    scalingGrid.Rect({200, 400, 200, 400});
    swf.Tag(78, scalingGrid.Take());
    swf.PlaceObject2(Child(1, 7, {3, 0, 0, 3, 100, 100}));
    swf.ShowFrame();
    Placement shrink = Placement::Modify(1);
    shrink.matrix = Transform{0.5, 0, 0, 0.5, 100, 100};
    swf.PlaceObject2(shrink);
    swf.ShowFrame();
    swf.End();

    const auto movie = swf::LoadMovie(swf.Build());
    swf::TimelinePlayer player(movie);
    swf::Renderer renderer;
    Image img;
    img.width = img.height = 100;
    img.bgra.resize(100 * 100 * 4);
    const swf::RenderTarget target{img.bgra.data(), 100, 100, 400, swf::PixelLayout::Bgra32};
    auto render = [&](std::uint32_t frame) {
        player.GotoFrame(frame);
        renderer.Render(player.Stage(), movie->header.stage, movie->background, target,
                        swf::ScaleMode::ExactFit, swf::RenderQuality::High);
    };

    // Twips of the sprite map to 100 + v (v <= 200), 300 + 7 (v - 200) (centre), 1300 + v
    // (v >= 400): the sprite spans 5..95 pixels, its grid lines land at 15 and 85.
    render(0);
    const Probe scaled[] = {
        {4, 50, kWhite},   {6, 50, kRed},     {94, 94, kRed},     {96, 50, kWhite},
        {8, 8, kBlue},     {12, 12, kBlue},   {14, 14, kRed},     // corner: 7..13, as drawn
        {34, 10, kGreen},  {66, 10, kGreen},  {31, 10, kRed},     // top edge: 32.5..67.5
        {69, 10, kRed},    {50, 14, kRed},                        // ... but 7..13 high
        {11, 50, kYellow}, {89, 50, kYellow}, {9, 50, kRed},      // across: 10..90
        {91, 50, kRed},    {50, 34, kYellow}, {50, 66, kYellow},  // ... and 32.5..67.5
        {50, 31, kRed},    {50, 69, kRed},    {73, 73, kMagenta}, {86, 86, kMagenta},
        {88, 88, kRed},                                          // nested: 3x whole
        {50, 89, kBlack},  {50, 90, kBlack},  {50, 87, kRed},    // line keeps 2 pixels
        {50, 92, kRed},    {34, 90, kBlack},  {66, 90, kBlack},  // ... and runs 32.5..67.5
        {30, 90, kRed},    {70, 90, kRed},                       // (round caps: 1 more)
    };
    for (const Probe& p : scaled) {
        EXPECT_TRUE(ColorNear(img.At(p.x, p.y), p.expected, 0)) << "at " << p.x << "," << p.y;
    }

    // At 0.5x the 15 pixels cannot hold both 10-pixel corners: they shrink to 3/4 and the centre
    // vanishes; twips map to 100 + 0.75 v, or 100 + 0.75 (v - 200) + 150 past the grid.
    render(1);
    const Probe shrunk[] = {
        {5, 5, kRed},   {7, 7, kBlue},    {10, 10, kBlue}, {11, 11, kRed},  // corner: 6.5..11
        {19, 19, kRed}, {21, 21, kWhite},                                   // sprite: 5..20
    };
    for (const Probe& p : shrunk) {
        EXPECT_TRUE(ColorNear(img.At(p.x, p.y), p.expected, 0)) << "at " << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace tesmarin::test
