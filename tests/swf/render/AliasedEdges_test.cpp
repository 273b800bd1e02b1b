// Where aliased fills put their edges: curves flattened through points on whole twips (a thin
// spike in at most two steps), all points on a grid of 256ths of a pixel, and centres lying
// exactly on an edge given to the fill right of it however the edge slants. The stage is 100 x 100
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

// The left side of a fill is one curve from (420, 1010) through the control point (405, 610) to
// (411, 210) twips, bowing 1.05 pixels: two steps. Its midpoint (p0 + 2c + p1) / 4 is
// (410.25, 610), rounded to (410, 610): pixel (20.5, 30.5), the centre of column 20 in row 30,
// which the fill right of the edge takes. Unrounded the midpoint would lie at 20.5125, right of
// that centre. Rows 29 and 31 cross the column at 20.5025 and 20.525, right of it; column 21 is
// filled on every row from 10 (the top at 10.5) to 49.
TEST(AliasedEdges, CurvePointsAreRoundedToWholeTwips) {
    std::vector<ShapeOp> ops;
    ShapeOp move;
    move.type = ShapeOp::Type::Move;
    move.x = 420;
    move.y = 1010;
    move.fill1 = 1;
    ops.push_back(move);
    ShapeOp curve;
    curve.type = ShapeOp::Type::Curve;
    curve.cx = 405;
    curve.cy = 610;
    curve.x = 411;
    curve.y = 210;
    ops.push_back(curve);
    for (const auto& [x, y] : {std::pair{1000, 210}, {1000, 1010}, {420, 1010}}) {
        ShapeOp line;
        line.type = ShapeOp::Type::Line;
        line.x = x;
        line.y = y;
        ops.push_back(line);
    }
    Scene scene;
    scene.Define(
        32, DefineShapeRawBody(1, 3, {405, 1000, 210, 1010}, {SolidFill({255, 0, 0})}, {}, ops));
    scene.Place(1, 1);
    const Image img = RenderLow(scene);
    EXPECT_TRUE(ColorNear(img.At(20, 30), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(20, 29), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(20, 31), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(19, 30), kWhite, 0));
    for (int y = 10; y < 50; ++y) ASSERT_TRUE(ColorNear(img.At(21, y), kRed, 0)) << y;
    EXPECT_TRUE(ColorNear(img.At(21, 9), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(21, 50), kWhite, 0));
}

// Two thin spikes 40 pixels tall, each one curve out and back closed by a line along its base at
// y = 1000 twips (row 50): control point (x0 + w / 2, 200), so the curve's x runs evenly from x0
// to x0 + w while y = 1000 - 1600 t (1 - t), reaching 600 (pixel 30) at its middle.
// The left spike's base is 18 twips, under a pixel: it is cut into two steps, a triangle with
// its tip at (1009, 600). Its right side crosses the centre of column 50 (1010 twips) where
// 9 * (y - 600) / 400 = 1, at y = 644.4 (pixel 32.2): rows 32 to 49 are filled, 30 and 31 not.
// The right spike's base is 22 twips, over a pixel: it follows the curve finely, and the curve
// crosses column 70 (1410 twips) at t = 10 / 22, y = 603.3 (pixel 30.17): rows 30 to 49.
TEST(AliasedEdges, SpikesWithEndsWithinAPixelGetTwoSteps) {
    std::vector<ShapeOp> ops;
    for (const auto& [x0, w] : {std::pair{1000, 18}, {1400, 22}}) {
        ShapeOp move;
        move.type = ShapeOp::Type::Move;
        move.x = x0;
        move.y = 1000;
        move.fill1 = 1;
        ops.push_back(move);
        ShapeOp curve;
        curve.type = ShapeOp::Type::Curve;
        curve.cx = x0 + w / 2;
        curve.cy = 200;
        curve.x = x0 + w;
        curve.y = 1000;
        ops.push_back(curve);
        ShapeOp line;
        line.type = ShapeOp::Type::Line;
        line.x = x0;
        line.y = 1000;
        ops.push_back(line);
    }
    Scene scene;
    scene.Define(
        32, DefineShapeRawBody(1, 3, {1000, 1422, 600, 1000}, {SolidFill({255, 0, 0})}, {}, ops));
    scene.Place(1, 1);
    const Image img = RenderLow(scene);
    for (int y = 25; y < 55; ++y) {
        EXPECT_TRUE(ColorNear(img.At(50, y), y >= 32 && y < 50 ? kRed : kWhite, 0)) << "50," << y;
        EXPECT_TRUE(ColorNear(img.At(70, y), y >= 30 && y < 50 ? kRed : kWhite, 0)) << "70," << y;
        EXPECT_TRUE(ColorNear(img.At(49, y), kWhite, 0)) << "49," << y;
        EXPECT_TRUE(ColorNear(img.At(71, y), kWhite, 0)) << "71," << y;
    }
}

}  // namespace
}  // namespace tesmarin::test
