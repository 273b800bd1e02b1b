// Where aliased fills put their edges: on a grid of 256ths of a pixel, with centres lying exactly
// on an edge given to the fill right of it however the edge slants. The stage is 100 x 100
// pixels (2000 twips), so one pixel is 20 twips.
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const swf::Rect kStage{0, 2000, 0, 2000};
const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};

Image RenderLow(Scene& scene) {
    return scene.Render(100, 100, kStage, kWhite, swf::ScaleMode::ExactFit,
                        swf::RenderQuality::Low);
}

// A square from 10.5 to 50.5 pixels both ways, scaled by 1.0001: its edges land at 10.50105 and
// 50.50505 across, 20.50205 and 50.50505 down. On the grid of 256ths the left edge rounds to
// 10.5 (2688.27 / 256), so the centre of column 10 lies on it and the column is filled; the top
// rounds to 20.50390625 (5248.52 / 256), below the centre of row 20, which stays empty. Right and
// bottom round to 50.50390625, past the centres of column and row 50.
TEST(AliasedEdges, PointsLieOnAGridOf256thsOfAPixel) {
    Scene scene;
    scene.Define(32, DefineShapeRawBody(
                         1, 3, {210, 1010, 410, 1010}, {SolidFill({255, 0, 0})}, {},
                         Polygon({{210, 410}, {1010, 410}, {1010, 1010}, {210, 1010}}, -1, 1)));
    scene.Place(1, 1, {1.0001, 0, 0, 1.0001, 0, 0});
    const Image img = RenderLow(scene);
    const struct {
        int x, y;
        swf::Rgba expected;
    } cases[] = {{9, 30, kWhite},  {10, 30, kRed},   {50, 30, kRed}, {51, 30, kWhite},
                 {30, 20, kWhite}, {30, 21, kRed},   {30, 50, kRed}, {30, 51, kWhite},
                 {10, 21, kRed},   {10, 20, kWhite}, {50, 50, kRed}};
    for (const auto& c : cases) {
        EXPECT_TRUE(ColorNear(img.At(c.x, c.y), c.expected, 0)) << c.x << "," << c.y;
    }
}

// Blue left and red right of a shared edge from (13.5, 2) to (49.5, 37) pixels. Down the edge
// the crossing is at 13.5 + (y + 0.5 - 2) * 36 / 35, so red starts at column
// ceil(13 + 18 * (2y - 3) / 35); on row 19 the crossing is 31.5 exactly, the centre of column 31,
// which goes to red. Worked out in whole numbers, row by row.
TEST(AliasedEdges, CentreOnASlantedEdgeGoesToTheFillRightOfIt) {
    auto ops = Polygon({{0, 40}, {270, 40}, {990, 740}, {0, 740}}, -1, 1);
    const auto red = Polygon({{270, 40}, {1990, 40}, {1990, 740}, {990, 740}}, -1, 2);
    ops.insert(ops.end(), red.begin(), red.end());
    Scene scene;
    scene.Define(32, DefineShapeRawBody(1, 3, {0, 1990, 40, 740},
                                        {SolidFill({0, 0, 255}), SolidFill({255, 0, 0})}, {}, ops));
    scene.Place(1, 1);
    const Image img = RenderLow(scene);
    for (int y = 2; y < 37; ++y) {
        const int numerator = 13 * 35 + 18 * (2 * y - 3);
        const int firstRed = (numerator + 34) / 35;
        ASSERT_TRUE(ColorNear(img.At(firstRed - 1, y), kBlue, 0)) << "row " << y;
        ASSERT_TRUE(ColorNear(img.At(firstRed, y), kRed, 0)) << "row " << y;
    }
    EXPECT_TRUE(ColorNear(img.At(31, 19), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(30, 19), kBlue, 0));
}

}  // namespace
}  // namespace tesmarin::test
