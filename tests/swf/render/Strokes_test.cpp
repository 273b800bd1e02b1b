// Line styles: widths in twips scaled with the object, the one-pixel hairline, caps, the
// no-scale flags and filled lines. Stage 100 x 100 pixels (2000 twips).
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const swf::Rect kStage{0, 2000, 0, 2000};
const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kBlack{0, 0, 0, 255};

// A path in line style 1 from (x0, y0): a straight line to (x, y), or a curve through (cx, cy).
std::vector<ShapeOp> Segment(std::int32_t x0, std::int32_t y0, std::int32_t x, std::int32_t y) {
    ShapeOp move;
    move.type = ShapeOp::Type::Move;
    move.x = x0;
    move.y = y0;
    move.line = 1;
    ShapeOp line;
    line.type = ShapeOp::Type::Line;
    line.x = x;
    line.y = y;
    return {move, line};
}

std::vector<ShapeOp> CurvedSegment(std::int32_t cx, std::int32_t cy, std::int32_t x,
                                   std::int32_t y) {
    std::vector<ShapeOp> path = Segment(0, 0, x, y);
    path[1].type = ShapeOp::Type::Curve;
    path[1].cx = cx;
    path[1].cy = cy;
    return path;
}

// A horizontal line at y = 1010 twips (pixel row 50's centre) from x = 500 to 1500.
std::vector<ShapeOp> HorizontalLine() {
    return Segment(500, 1010, 1500, 1010);
}

// One aliased frame of a stage 100 x 100 pixels holding a shape (DefineShape3, or 4 for a
// LineStyle2) with one line style, placed with m.
Image RenderAliased(int version, const TwipsRect& bounds, const Bytes& lineStyle,
                    const std::vector<ShapeOp>& path, const swf::Matrix& m = {}) {
    Scene scene;
    scene.Define(version == 4 ? 83 : 32,
                 DefineShapeRawBody(1, version, bounds, {}, {lineStyle}, path));
    scene.Place(1, 1, m);
    return scene.Render(100, 100, kStage, kWhite, swf::ScaleMode::ExactFit,
                        swf::RenderQuality::Low);
}

// Pixels x0..x1-1 of row y: '#' where black, '.' elsewhere.
std::string InkRow(const Image& img, int y, int x0, int x1) {
    std::string row;
    for (int x = x0; x < x1; ++x) row += img.At(x, y).r == 0 ? '#' : '.';
    return row;
}

Image RenderLine(int version, const Bytes& lineStyle, swf::Matrix m = {}) {
    Scene scene;
    scene.Define(version == 4 ? 83 : 32, DefineShapeRawBody(1, version, {0, 2000, 0, 2000}, {},
                                                            {lineStyle}, HorizontalLine()));
    scene.Place(1, 1, m);
    return scene.Render(100, 100, kStage);
}

// Rows of column 50 covered by more than a quarter.
std::pair<int, int> DarkRows(const Image& img, int column = 50) {
    int first = -1, last = -1;
    for (int y = 0; y < img.height; ++y) {
        if (img.At(column, y).r < 192) {
            if (first < 0) first = y;
            last = y;
        }
    }
    return {first, last};
}

TEST(Strokes, WidthIsInTwipsAndScalesWithTheObject) {
    // 10 pixels around 50.5: rows 46..54 and half of 45 and 55.
    EXPECT_EQ(DarkRows(RenderLine(3, LineStyleBytes(200, {0, 0, 0}, 3))), std::make_pair(45, 55));
    // Scaled by a half about the line's centre (1000, 1010): 5 pixels, 48.0 to 53.0.
    const swf::Matrix half{0.5, 0, 0, 0.5, 500, 505};
    EXPECT_EQ(DarkRows(RenderLine(3, LineStyleBytes(200, {0, 0, 0}, 3), half)),
              std::make_pair(48, 52));
}

TEST(Strokes, ThinLinesAreDrawnOnePixelWide) {
    for (std::uint16_t width : {0, 1, 10}) {
        const Image img = RenderLine(3, LineStyleBytes(width, {0, 0, 0}, 3));
        EXPECT_TRUE(ColorNear(img.At(50, 50), kBlack, 0)) << width;
        EXPECT_TRUE(ColorNear(img.At(50, 49), kWhite, 0)) << width;
        EXPECT_TRUE(ColorNear(img.At(50, 51), kWhite, 0)) << width;
    }
    // Shrunk tenfold, a one-pixel line would be a tenth of a pixel: still one pixel.
    const swf::Matrix tenth{0.1, 0, 0, 0.1, 900, 909};
    const Image img = RenderLine(3, LineStyleBytes(20, {0, 0, 0}, 3), tenth);
    EXPECT_TRUE(ColorNear(img.At(50, 50), kBlack, 0));
}

struct CapCase {
    std::uint8_t cap;
    swf::Rgba beyondEnd;  // pixel 22, three pixels past the end at 25
};

TEST(Strokes, CapsOfLineStyle2) {
    const CapCase cases[] = {{1, kWhite}, {2, kBlack}, {0, kBlack}};
    for (const auto& c : cases) {
        LineStyle2 style;
        style.width = 200;
        style.startCap = style.endCap = c.cap;
        const Image img = RenderLine(4, LineStyle2Bytes(style));
        EXPECT_TRUE(ColorNear(img.At(22, 50), c.beyondEnd, 0)) << int(c.cap);
        // Near the corner of the square cap, outside the round one.
        EXPECT_TRUE(ColorNear(img.At(20, 46), c.cap == 2 ? kBlack : kWhite, 0)) << int(c.cap);
    }
}

// Different caps at the two ends, with a translucent colour: the cap and the body are one
// shape, so where they meet nothing is blended twice.
TEST(Strokes, StartAndEndCapsDiffer) {
    LineStyle2 style;
    style.width = 200;
    style.startCap = 1;  // none at x = 25
    style.endCap = 2;    // square beyond x = 75
    style.color = {0, 0, 0, 128};
    const Image img = RenderLine(4, LineStyle2Bytes(style));
    const swf::Rgba half{127, 127, 127, 255};
    EXPECT_TRUE(ColorNear(img.At(22, 50), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(25, 50), half, 1));
    EXPECT_TRUE(ColorNear(img.At(74, 50), half, 1));
    EXPECT_TRUE(ColorNear(img.At(75, 50), half, 1));
    EXPECT_TRUE(ColorNear(img.At(79, 46), half, 1));
    EXPECT_TRUE(ColorNear(img.At(81, 50), kWhite, 0));
}

TEST(Strokes, NoScaleLinesKeepTheirWidth) {
    const swf::Matrix quadruple{4, 0, 0, 4, -3000, -3030};
    LineStyle2 style;
    style.width = 40;  // two pixels, eight when scaled: 46.5 to 54.5
    EXPECT_EQ(DarkRows(RenderLine(4, LineStyle2Bytes(style), quadruple)), std::make_pair(46, 54));
    style.noHScale = true;  // 49.5 to 51.5
    EXPECT_EQ(DarkRows(RenderLine(4, LineStyle2Bytes(style), quadruple)), std::make_pair(49, 51));
}

// The pen is in the shape's space: stretched three times across, the outline of a square has
// sides three times as wide as its top and bottom. Drawn aliased, a pixel is in when its centre
// is: 2 pixels of stroke at rows 24..25 and 74..75, 6 at columns 27..32 and 87..92.
TEST(Strokes, PenScalesWithTheObjectPerAxis) {
    LineStyle2 style;
    style.width = 40;
    const Image img = RenderAliased(
        4, {0, 2000, 0, 2000}, LineStyle2Bytes(style),
        Polygon({{200, 500}, {600, 500}, {600, 1500}, {200, 1500}}, 0, 0, 1), {3, 0, 0, 1, 0, 0});
    std::string column;
    for (int y = 20; y < 80; ++y) column += img.At(60, y).r == 0 ? '#' : '.';
    EXPECT_EQ(InkRow(img, 50, 20, 100), std::string(7, '.') + std::string(6, '#') +
                                            std::string(54, '.') + std::string(6, '#') +
                                            std::string(7, '.'));
    EXPECT_EQ(column,
              std::string(4, '.') + "##" + std::string(48, '.') + "##" + std::string(4, '.'));
}

// With the no-close flag a path that ends where it began gets caps, not a join: a square cap
// reaches half the width past the corner where a round join would not.
// A curved line goes through the same straight steps as a curved fill edge. The curve from
// (0, 0) through (1600, 4) to (3200, 0) strays 2 twips (0.1 pixel) from its chord: within
// tolerance, one step. A 40-twip line with butt ends, moved down 189 twips, spans 169..209: rows
// 8 and 9 (centres 170, 190) across columns 0..159. Drawn along the true curve it would dip to
// 171..211 at the middle, leaving row 8 and taking row 10 there.
TEST(Strokes, CurvedLinesFollowTheFlattenedCurve) {
    LineStyle2 style;
    style.width = 40;
    style.startCap = 1;
    style.endCap = 1;
    style.color = {0, 0, 0, 255};
    ShapeOp move;
    move.type = ShapeOp::Type::Move;
    move.line = 1;
    ShapeOp curve;
    curve.type = ShapeOp::Type::Curve;
    curve.cx = 1600;
    curve.cy = 4;
    curve.x = 3200;
    Scene scene;
    scene.Define(83, DefineShapeRawBody(1, 4, {0, 3200, -20, 22}, {}, {LineStyle2Bytes(style)},
                                        {move, curve}));
    scene.Place(1, 1, swf::Matrix{1, 0, 0, 1, 0, 189});
    const Image img = scene.Render(170, 20, {0, 3400, 0, 400}, kWhite, swf::ScaleMode::ExactFit,
                                   swf::RenderQuality::Low);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 170; ++x) {
            const bool inside = x < 160 && (y == 8 || y == 9);
            ASSERT_TRUE(ColorNear(img.At(x, y), inside ? kBlack : kWhite, 0)) << x << "," << y;
        }
    }
}

TEST(Strokes, NoCloseCapsAClosedPath) {
    for (bool noClose : {false, true}) {
        LineStyle2 style;
        style.width = 200;
        style.join = 1;  // bevel: a joined corner leaves its outer tip empty
        style.startCap = style.endCap = 2;
        style.noClose = noClose;
        const Image img =
            RenderAliased(4, {0, 2000, 0, 2000}, LineStyle2Bytes(style),
                          Polygon({{600, 600}, {1400, 600}, {1400, 1400}, {600, 1400}}, 0, 0, 1));
        // The start corner (30, 30): its outer tip, pixel (25, 25), lies in both square caps.
        EXPECT_TRUE(ColorNear(img.At(25, 25), noClose ? kBlack : kWhite, 0)) << noClose;
        // Another corner is joined either way.
        EXPECT_TRUE(ColorNear(img.At(74, 25), kWhite, 0)) << noClose;
    }
}

struct MiterCase {
    std::int32_t baseHalf;  // half the base of the triangle, in twips
    double limit;
    swf::Rgba probe;  // pixel (50, probeRow) above the apex
    int probeRow;
};

// The miter limit counts line widths from the corner to the miter's tip. A triangle with its
// apex at (50, 30) pixels and its base 20 pixels lower, stroked 10 pixels wide (half-width 5):
// - base 40 pixels wide, a right angle: the tip reaches 5 / sin 45° = 7.07 pixels above the
//   apex, to y = 22.93, within one line width. At a limit of 1 it is drawn in full: at pixel
//   row 24's centre the miter is 1.57 pixels to either side of x = 50, while a bevel would
//   stop at y = 30 - 5 cos 45° = 26.46.
// - base 20 pixels wide, half-angle atan(1/2): the tip reaches 5 / sin 26.57° = 11.18 pixels
//   above, to y = 18.82, more than one width (10) but within two. At a limit of 1 the miter is
//   cut short of row 22 (7.5 pixels above the apex); at a limit of 2 it covers x = 50 +- 1.84
//   there.
TEST(Strokes, MiterLimitIsInLineWidthsPastTheCorner) {
    const MiterCase cases[] = {{400, 1, kBlack, 24}, {200, 1, kWhite, 22}, {200, 2, kBlack, 22}};
    for (const auto& c : cases) {
        LineStyle2 style;
        style.width = 200;
        style.join = 2;
        style.miterLimit = c.limit;
        const Image img = RenderAliased(
            4, {0, 2000, 0, 2000}, LineStyle2Bytes(style),
            Polygon({{1000, 600}, {1000 + c.baseHalf, 1000}, {1000 - c.baseHalf, 1000}}, 0, 0, 1));
        EXPECT_TRUE(ColorNear(img.At(50, c.probeRow), c.probe, 0)) << c.baseHalf << " " << c.limit;
        EXPECT_TRUE(ColorNear(img.At(49, c.probeRow), c.probe, 0)) << c.baseHalf << " " << c.limit;
        // Beyond every tip.
        EXPECT_TRUE(ColorNear(img.At(50, 17), kWhite, 0)) << c.baseHalf << " " << c.limit;
    }
}

TEST(Strokes, GradientFilledLine) {
    LineStyle2 style;
    style.width = 200;
    style.startCap = style.endCap = 1;
    // Red at the left end of the line, blue at the right: the square spans 500..1500 twips.
    style.fill = GradientFill(0x10, {1000.0 / 32768, 0, 0, 1000.0 / 32768, 1000, 1000},
                              {{0, {255, 0, 0}}, {255, {0, 0, 255}}});
    const Image img = RenderLine(4, LineStyle2Bytes(style));
    EXPECT_TRUE(ColorNear(img.At(26, 50), {250, 0, 5, 255}, 6));
    EXPECT_TRUE(ColorNear(img.At(73, 50), {5, 0, 250, 255}, 6));
    EXPECT_TRUE(ColorNear(img.At(50, 40), kWhite, 0));
}

TEST(Strokes, LineColourTakesTheColorTransform) {
    Scene scene;
    scene.Define(32, DefineShapeRawBody(1, 3, {0, 2000, 0, 2000}, {},
                                        {LineStyleBytes(200, {0, 0, 0}, 3)}, HorizontalLine()));
    scene.Place(1, 1).colorTransform = {256, 256, 256, 256, 0, 0, 255, 0};
    const Image img = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(img.At(50, 50), {0, 0, 255, 255}, 0));
}

// An aliased round cap is a pen tip of eight quadratic arcs ending at 22.5° + k 45°, each
// bulging out to 1 / cos(22.5°) / 2 + cos(22.5°) / 2 = 1.00314 of the radius halfway, on the
// axes. A line 2000 twips wide (radius 50 pixels) ending at (2009, 2010) twips = (100.45, 100.5)
// pixels: pixel (150, 100)'s centre lies 50.05 pixels out along the axis, past the true circle
// but within the tip (50.157 there: the arc's middle ends one of its 40 steps of a pixel).
// Pixel (151, 100), 51.05 out, is beyond both; pixel (149, 100), 49.05 out, inside both.
TEST(Strokes, AliasedRoundCapBulgesAsQuadraticArcs) {
    ShapeOp move;
    move.type = ShapeOp::Type::Move;
    move.x = 1009;
    move.y = 2010;
    move.line = 1;
    ShapeOp line;
    line.type = ShapeOp::Type::Line;
    line.x = 2009;
    line.y = 2010;
    Scene scene;
    scene.Define(32, DefineShapeRawBody(1, 3, {0, 4000, 0, 4000}, {},
                                        {LineStyleBytes(2000, {0, 0, 0}, 3)}, {move, line}));
    scene.Place(1, 1);
    const Image img = scene.Render(200, 200, {0, 4000, 0, 4000}, kWhite, swf::ScaleMode::ExactFit,
                                   swf::RenderQuality::Low);
    EXPECT_TRUE(ColorNear(img.At(149, 100), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(150, 100), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(151, 100), kWhite, 0));
}

// A pen stretched by the object's matrix keeps the steps of the round pen at its narrowest, and
// each of a tip's arcs is cut into steps about a pixel of arc long. A line 80 twips wide from
// (0, 0) to (50, 0), placed with x scaled 8 times, (213, 1014) on: the pen's radius is 2 pixels
// up and 16 along, and the line ends at (30.65, 50.7) pixels. At the narrowest radius the arc from
// -22.5° to 22.5° is 1.57 pixels long: 2 steps, whose ends are on the circle at -22.5°
// (36.955, -15.307) twips from the end and at 0° (40, 0). Pixel (46, 50)'s centre is
// (15.85, -0.2) pixels, (39.625, -4) twips from the end: within the true circle (39.80 at that
// height) but past that step, which crosses y = -4 at x = 39.204. Steps counted along the
// stretched side (13 of them), or to within a fiftieth of a pixel (3), would take it.
TEST(Strokes, StretchedPenTipsAreFlattenedAtTheirNarrowest) {
    const Image img = RenderAliased(3, {-40, 90, -40, 40}, LineStyleBytes(80, {0, 0, 0}, 3),
                                    Segment(0, 0, 50, 0), swf::Matrix{8, 0, 0, 1, 213, 1014});
    EXPECT_EQ(InkRow(img, 50, 0, 50), std::string(46, '#') + std::string(4, '.'));
}

// A curved line drawn with a pen the object's matrix stretches unevenly is drawn as its chords:
// straight bodies joined by pen tips, not the curve moved along its normals. The curve from
// (0, 0) through (16, 40) to (0, 80) twips strays 8 twips from its chord: two steps, chords to
// (8, 40) and back. A line 120 twips wide with butt ends, x scaled 8 times and moved to
// (40.6, 19.5) pixels. At shape y = 20 (row 20), the first chord's right side, 60 twips along
// its normal (0.9806, -0.1961), is at x = 4 + 1.0198 * 60 = 65.19 twips, 66.676 pixels: column
// 66 is taken. The curve moved 60 twips along its normals reaches (55.71, -22.28) at the start
// and (68.17, 40) halfway (the moved curve's middle), crossing row 20 at 64.17 twips, 66.27
// pixels; the tip at (8, 40) reaches 8 + sqrt(60² - 20²) = 64.57 twips, 66.43 pixels: both
// would leave column 66 empty.
TEST(Strokes, UnevenlyStretchedCurvesAreDrawnAsChords) {
    LineStyle2 style;
    style.width = 120;
    style.startCap = style.endCap = 1;
    style.color = {0, 0, 0, 255};
    const Image img =
        RenderAliased(4, {-60, 80, -60, 140}, LineStyle2Bytes(style), CurvedSegment(16, 40, 0, 80),
                      swf::Matrix{8, 0, 0, 1, 812, 390});
    EXPECT_EQ(InkRow(img, 20, 60, 71), std::string(7, '#') + std::string(4, '.'));
}
// A small tip's steps end on the circle itself, not on the quadratic arcs' bulge. A line 100
// twips wide from (0, 0) to (50, 0), x scaled 16 times and moved to (10.45, 50.5) pixels: the
// end is at x = 50.45 pixels and the narrowest radius is 2.5 pixels, two steps per arc, the
// middle one on the axis, 50 twips (40 pixels) past the end: at 90.45 pixels, which leaves
// pixel 90's centre out. The arc's bulge there, 50.157 twips, would reach 90.576 and take it.
TEST(Strokes, SmallPenTipsEndTheirStepsOnTheCircle) {
    const Image img = RenderAliased(3, {-50, 100, -50, 50}, LineStyleBytes(100, {0, 0, 0}, 3),
                                    Segment(0, 0, 50, 0), swf::Matrix{16, 0, 0, 1, 209, 1010});
    EXPECT_EQ(InkRow(img, 50, 0, 100), std::string(90, '#') + std::string(10, '.'));
}

// A straight body's corners go to the rasteriser as a fill's edges do, not first to a coarser
// grid of 32nds that would move an edge lying 1/80 pixel from a pixel centre onto it. A
// line 318 twips wide along y = 0, y scaled by a quarter and moved down 970 twips: its sides
// are at (970 ∓ 39.75) / 20 = 46.5125 and 50.4875 pixels, so rows 47..49 are taken and the
// centres of rows 46 and 50 lie 0.0125 pixels outside.
TEST(Strokes, StraightBodiesKeepTheirEdgesNearPixelCentres) {
    const Image img = RenderAliased(3, {0, 2000, -160, 160}, LineStyleBytes(318, {0, 0, 0}, 3),
                                    Segment(500, 0, 1500, 0), swf::Matrix{1, 0, 0, 0.25, 0, 970});
    EXPECT_EQ(DarkRows(img), std::make_pair(47, 49));
}

}  // namespace
}  // namespace tesmarin::test
