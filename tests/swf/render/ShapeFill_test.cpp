// Fills of DefineShape: edge assembly, seams, holes, styles, quality and scale modes. The stage
// is 100 x 100 pixels (2000 twips) unless a test says otherwise, so one pixel is 20 twips.
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const swf::Rect kStage{0, 2000, 0, 2000};
const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};

TEST(ShapeFill, SolidRectangleCoversExactlyItsPixels) {
    Scene scene;
    scene.Define(32, DefineShapeRawBody(
                         1, 3, {200, 1200, 400, 1000}, {SolidFill({255, 0, 0})}, {},
                         Polygon({{200, 400}, {1200, 400}, {1200, 1000}, {200, 1000}}, -1, 1)));
    scene.Place(1, 1);
    for (auto quality : {swf::RenderQuality::Low, swf::RenderQuality::Medium,
                         swf::RenderQuality::High, swf::RenderQuality::Best}) {
        const Image img = scene.Render(100, 100, kStage, kWhite, swf::ScaleMode::ExactFit, quality);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const bool inside = x >= 10 && x < 60 && y >= 20 && y < 50;
                ASSERT_TRUE(ColorNear(img.At(x, y), inside ? kRed : kWhite, 0))
                    << x << "," << y << " quality " << static_cast<int>(quality);
            }
        }
    }
}

TEST(ShapeFill, HalfCoveredPixelIsBlendedAtHighAndSnappedAtLow) {
    Scene scene;
    // Left edge at x = 10.5 pixels.
    scene.Define(
        32, DefineShapeRawBody(1, 3, {210, 1000, 0, 2000}, {SolidFill({0, 0, 0})}, {},
                               Polygon({{210, 0}, {1000, 0}, {1000, 2000}, {210, 2000}}, -1, 1)));
    scene.Place(1, 1);
    const Image high = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(high.At(10, 50), {128, 128, 128, 255}, 1));
    EXPECT_TRUE(ColorNear(high.At(11, 50), {0, 0, 0, 255}, 0));
    const Image low =
        scene.Render(100, 100, kStage, kWhite, swf::ScaleMode::ExactFit, swf::RenderQuality::Low);
    // The pixel centre at 10.5 lies on the edge and counts as inside.
    EXPECT_TRUE(ColorNear(low.At(10, 50), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(low.At(9, 50), kWhite, 0));
}

// Smoothed, a pixel's coverage counts sample points on a square grid, across as well as down:
// 4 x 4 at high quality, 2 x 2 at medium, each at the centre of its cell. A black band spans
// 10.3..20.2 pixels across (206 and 404 twips) and the whole height. At high quality column 10
// holds the samples at 10.375, 10.625 and 10.875 (3/4, white drops to 64) and column 20 the one
// at 20.125 (1/4, 191), where the covered area (0.7 and 0.2) would give 77 and 204. At medium
// column 10 holds 10.75 alone (1/2, 128) and column 20 none.
TEST(ShapeFill, SmoothedCoverageCountsSamplesAcrossAsWellAsDown) {
    Scene scene;
    scene.Define(
        32, DefineShapeRawBody(1, 3, {206, 404, 0, 2000}, {SolidFill({0, 0, 0})}, {},
                               Polygon({{206, 0}, {404, 0}, {404, 2000}, {206, 2000}}, -1, 1)));
    scene.Place(1, 1);
    const struct {
        swf::RenderQuality quality;
        int column10, column20;
    } cases[] = {{swf::RenderQuality::High, 64, 191}, {swf::RenderQuality::Medium, 128, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        const Image img =
            scene.Render(100, 100, kStage, kWhite, swf::ScaleMode::ExactFit, c.quality);
        for (int y : {0, 50, 99}) {
            EXPECT_TRUE(ColorNear(img.At(9, y), kWhite, 0)) << y;
            EXPECT_TRUE(ColorNear(img.At(10, y), Grey(c.column10), 1)) << y;
            EXPECT_TRUE(ColorNear(img.At(11, y), Grey(0), 0)) << y;
            EXPECT_TRUE(ColorNear(img.At(19, y), Grey(0), 0)) << y;
            EXPECT_TRUE(ColorNear(img.At(20, y), Grey(c.column20), 1)) << y;
            EXPECT_TRUE(ColorNear(img.At(21, y), kWhite, 0)) << y;
        }
    }
}

// Aliased, a pixel is in when its centre is; a centre exactly on an edge belongs to the fill on
// the edge's right (or below it). A black square spans 10.5..20.5 across and 30.5..40.5 down,
// and a red one shares its right edge and spans to 30.5: black covers columns 10..19 and rows
// 30..39, red starts at column 20.
TEST(ShapeFill, AliasedCentresOnEdgesGoRightAndDown) {
    Scene scene;
    auto ops = Polygon({{210, 610}, {410, 610}, {410, 810}, {210, 810}}, -1, 1);
    const auto red = Polygon({{410, 610}, {610, 610}, {610, 810}, {410, 810}}, -1, 2);
    ops.insert(ops.end(), red.begin(), red.end());
    scene.Define(32, DefineShapeRawBody(1, 3, {210, 610, 610, 810},
                                        {SolidFill({0, 0, 0}), SolidFill({255, 0, 0})}, {}, ops));
    scene.Place(1, 1);
    const Image low =
        scene.Render(100, 100, kStage, kWhite, swf::ScaleMode::ExactFit, swf::RenderQuality::Low);
    const swf::Rgba black{0, 0, 0, 255}, redColour{255, 0, 0, 255};
    const struct {
        int x, y;
        swf::Rgba expected;
    } cases[] = {{9, 35, kWhite},  {10, 35, black},     {19, 35, black}, {20, 35, redColour},
                 {30, 35, kWhite}, {15, 29, kWhite},    {15, 30, black}, {15, 39, black},
                 {15, 40, kWhite}, {29, 30, redColour}, {20, 40, kWhite}};
    for (const auto& c : cases) {
        EXPECT_TRUE(ColorNear(low.At(c.x, c.y), c.expected, 0)) << c.x << "," << c.y;
    }
}

// Two fills meeting on a diagonal, as drawing tools store them: one edge with fill0 on one side
// and fill1 on the other. Along the shared edge every pixel is made of the two colours only; no
// background shows through.
TEST(ShapeFill, NeighbouringFillsLeaveNoSeam) {
    Scene scene;
    std::vector<ShapeOp> ops;
    auto move = [&](int x, int y, int f0, int f1) {
        ShapeOp op;
        op.type = ShapeOp::Type::Move;
        op.x = x;
        op.y = y;
        op.fill0 = f0;
        op.fill1 = f1;
        ops.push_back(op);
    };
    auto line = [&](int x, int y) {
        ShapeOp op;
        op.type = ShapeOp::Type::Line;
        op.x = x;
        op.y = y;
        ops.push_back(op);
    };
    // Outline of the square with fill 1 inside... the diagonal splits it into 1 and 2.
    move(0, 0, 0, 1);
    line(2000, 0);
    line(2000, 2000);
    move(2000, 2000, 0, 2);
    line(0, 2000);
    line(0, 0);
    move(0, 0, 2, 1);  // the diagonal: fill 2 on the left, fill 1 on the right
    line(2000, 2000);
    for (auto quality :
         {swf::RenderQuality::Medium, swf::RenderQuality::High, swf::RenderQuality::Best}) {
        scene.Define(32,
                     DefineShapeRawBody(1, 3, {0, 2000, 0, 2000},
                                        {SolidFill({255, 0, 0}), SolidFill({0, 0, 255})}, {}, ops));
        scene.Place(1, 1);
        const Image img =
            scene.Render(100, 100, kStage, {0, 255, 0, 255}, swf::ScaleMode::ExactFit, quality);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const swf::Rgba p = img.At(x, y);
                ASSERT_LE(p.g, 1) << "background shows at " << x << "," << y;
                ASSERT_NEAR(p.r + p.b, 255, 2) << x << "," << y;
            }
        }
        EXPECT_TRUE(ColorNear(img.At(80, 20), kRed, 0));
        EXPECT_TRUE(ColorNear(img.At(20, 80), kBlue, 0));
    }
}

// A mosaic of 1600 fill styles (as traced bitmaps have) in cells of 2.25 pixels, each cell its
// own contour: neighbours meet off the pixel grid and still leave no gap.
TEST(ShapeFill, MosaicOfManyStylesLeavesNoGap) {
    constexpr int kCells = 40, kCell = 45, kOrigin = 100;
    std::vector<Bytes> fills;
    std::vector<ShapeOp> ops;
    for (int row = 0; row < kCells; ++row) {
        for (int col = 0; col < kCells; ++col) {
            fills.push_back(SolidFill(
                {static_cast<std::uint8_t>(255 - row * 5), 0, static_cast<std::uint8_t>(col * 5)}));
            const int x = kOrigin + col * kCell, y = kOrigin + row * kCell;
            const auto cell =
                Polygon({{x, y}, {x + kCell, y}, {x + kCell, y + kCell}, {x, y + kCell}}, 0,
                        static_cast<int>(fills.size()));
            ops.insert(ops.end(), cell.begin(), cell.end());
        }
    }
    Scene scene;
    scene.Define(32, DefineShapeRawBody(1, 3, {0, 2000, 0, 2000}, fills, {}, ops));
    scene.Place(1, 1);
    const Image img = scene.Render(100, 100, kStage, {0, 255, 0, 255});
    for (int y = 6; y < 94; ++y) {
        for (int x = 6; x < 94; ++x) {
            ASSERT_LE(img.At(x, y).g, 1) << x << "," << y;
        }
    }
    // Cell (row 10, column 20) covers pixels 50.0 .. 52.25 and 27.5 .. 29.75.
    EXPECT_TRUE(ColorNear(img.At(50, 28), {205, 0, 100, 255}, 0));
}

TEST(ShapeFill, InnerContourOfTheSameFillCutsAHole) {
    Scene scene;
    std::vector<ShapeOp> ops = Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 1);
    const auto inner = Polygon({{500, 500}, {1500, 500}, {1500, 1500}, {500, 1500}}, -1, 1);
    ops.insert(ops.end(), inner.begin(), inner.end());
    scene.Define(32,
                 DefineShapeRawBody(1, 3, {0, 2000, 0, 2000}, {SolidFill({255, 0, 0})}, {}, ops));
    scene.Place(1, 1);
    const Image img = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(img.At(10, 10), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 50), kWhite, 0));
}

// DefineShape4 with the non-zero winding flag: a second clockwise contour with the fill on its
// right adds to the first and stays filled; a clockwise contour with the fill on its left
// cancels the first and cuts a hole. Even-odd cuts both.
TEST(ShapeFill, NonZeroWindingRuleOfDefineShape4) {
    std::vector<ShapeOp> ops = Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 1);
    const auto same = Polygon({{200, 200}, {800, 200}, {800, 800}, {200, 800}}, 0, 1);
    const auto opposite = Polygon({{1200, 1200}, {1800, 1200}, {1800, 1800}, {1200, 1800}}, 1, 0);
    ops.insert(ops.end(), same.begin(), same.end());
    ops.insert(ops.end(), opposite.begin(), opposite.end());
    for (bool nonZero : {false, true}) {
        Bytes body =
            DefineShapeRawBody(1, 4, {0, 2000, 0, 2000}, {SolidFill({255, 0, 0})}, {}, ops);
        // After the id and two 7-byte rectangles: the flags byte, bit 2 the winding rule.
        ASSERT_EQ(body[16], 0);
        body[16] = nonZero ? 0x04 : 0x00;
        Scene scene;
        scene.Define(83, body);
        scene.Place(1, 1);
        const Image img = scene.Render(100, 100, kStage);
        EXPECT_TRUE(ColorNear(img.At(50, 10), kRed, 0));
        EXPECT_TRUE(ColorNear(img.At(25, 25), nonZero ? kRed : kWhite, 0)) << nonZero;
        EXPECT_TRUE(ColorNear(img.At(75, 75), kWhite, 0)) << nonZero;
    }
}

TEST(ShapeFill, StyleIndexBeyondTheListDrawsNothing) {
    Scene scene;
    // Two fill styles give two index bits, room for the index 3 that names none.
    const auto ops = Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 3);
    scene.Define(32, DefineShapeRawBody(1, 3, {0, 2000, 0, 2000},
                                        {SolidFill({255, 0, 0}), SolidFill({0, 0, 255})}, {}, ops));
    scene.Place(1, 1);
    const Image img = scene.Render(20, 20, kStage);
    EXPECT_TRUE(ColorNear(img.At(10, 10), kWhite, 0));
}

TEST(ShapeFill, CurvedEdgesBoundTheFill) {
    Scene scene;
    // A rounded square around (1000, 1000) from four quadratic arcs whose control points are
    // the corners of the square 200..1800; each arc passes its midpoint at a quarter of the
    // way to the corner: (1600, 1600) twips, pixel (80, 80).
    std::vector<ShapeOp> ops;
    ShapeOp m;
    m.type = ShapeOp::Type::Move;
    m.x = 1800;
    m.y = 1000;
    m.fill1 = 1;
    ops.push_back(m);
    const int pts[4][4] = {{1800, 1800, 1000, 1800},
                           {200, 1800, 200, 1000},
                           {200, 200, 1000, 200},
                           {1800, 200, 1800, 1000}};
    for (auto& p : pts) {
        ShapeOp c;
        c.type = ShapeOp::Type::Curve;
        c.cx = p[0];
        c.cy = p[1];
        c.x = p[2];
        c.y = p[3];
        ops.push_back(c);
    }
    scene.Define(32,
                 DefineShapeRawBody(1, 3, {0, 2000, 0, 2000}, {SolidFill({0, 0, 255})}, {}, ops));
    scene.Place(1, 1);
    const Image img = scene.Render(100, 100, kStage);
    EXPECT_TRUE(ColorNear(img.At(50, 50), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(88, 50), kBlue, 0));   // on the axis, inside the rim at 90
    EXPECT_TRUE(ColorNear(img.At(91, 50), kWhite, 0));  // just outside
    EXPECT_TRUE(ColorNear(img.At(78, 78), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(81, 81), kWhite, 0));
}

// Curves are flattened finely enough in the shape's own units too, as the reference player does
// for glyphs and shapes scaled down. A lens under the chord (0, 0)-(3200, 0), bounded by the
// curve through (1600, 480) (depth 960 t (1 - t)), is scaled by 1/20 and moved to (10, 199)
// twips: 0.6 pixels deep. Row 10's centres sit 220 shape twips down, inside the curve where
// t (1 - t) > 0.229: columns 3, 4, 5 (t = 0.375, 0.5, 0.625; the curve is 225, 240, 225 deep
// there). Three steps of the curve, enough on screen alone, would cut that row away (213).
TEST(ShapeFill, CurvesOfShapesScaledDownKeepTheirShape) {
    Scene scene;
    ShapeOp start;
    start.x = 0;
    start.y = 0;
    start.fill0 = 1;
    ShapeOp curve;
    curve.type = ShapeOp::Type::Curve;
    curve.cx = 1600;
    curve.cy = 480;
    curve.x = 3200;
    curve.y = 0;
    ShapeOp back;
    back.type = ShapeOp::Type::Line;
    scene.Define(32, DefineShapeRawBody(1, 3, {0, 3200, 0, 240}, {SolidFill({0, 0, 255})}, {},
                                        {start, curve, back}));
    scene.Place(1, 1, swf::Matrix{0.05, 0, 0, 0.05, 10, 199});
    const Image img = scene.Render(10, 20, {0, 200, 0, 400}, kWhite, swf::ScaleMode::ExactFit,
                                   swf::RenderQuality::Low);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = y == 10 && x >= 3 && x <= 5;
            ASSERT_TRUE(ColorNear(img.At(x, y), inside ? kBlue : kWhite, 0)) << x << "," << y;
        }
    }
}

struct ScaleCase {
    swf::ScaleMode mode;
    int insideX, insideY;    // a pixel inside the stage's filled rectangle
    int outsideX, outsideY;  // a pixel of the border (background)
};

// The stage is 2000 x 1000 twips, fully covered by a red rectangle, shown in 100 x 100 pixels.
TEST(ShapeFill, ScaleModesPlaceTheStage) {
    const ScaleCase cases[] = {
        {swf::ScaleMode::ExactFit, 50, 1, -1, -1},  // stretched over everything
        {swf::ScaleMode::ShowAll, 50, 50, 50, 10},  // 100 x 50 band in the middle
        {swf::ScaleMode::NoBorder, 1, 50, -1, -1},  // 200 x 100, cut at the sides
        {swf::ScaleMode::NoScale, 50, 50, 50, 10},  // 100 x 50 pixels, centred
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.Define(
            32, DefineShapeRawBody(1, 3, {0, 2000, 0, 1000}, {SolidFill({255, 0, 0})}, {},
                                   Polygon({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}, -1, 1)));
        scene.Place(1, 1);
        const Image img = scene.Render(100, 100, {0, 2000, 0, 1000}, kWhite, c.mode);
        EXPECT_TRUE(ColorNear(img.At(c.insideX, c.insideY), kRed, 0)) << static_cast<int>(c.mode);
        if (c.outsideX >= 0) {
            EXPECT_TRUE(ColorNear(img.At(c.outsideX, c.outsideY), kWhite, 0))
                << static_cast<int>(c.mode);
        } else {
            EXPECT_TRUE(ColorNear(img.At(0, 0), kRed, 0)) << static_cast<int>(c.mode);
        }
    }
}

TEST(ShapeFill, BackgroundFillsA24BitBottomUpTarget) {
    Scene scene;
    scene.Define(32,
                 DefineShapeRawBody(1, 3, {0, 1000, 0, 1000}, {SolidFill({255, 0, 0})}, {},
                                    Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, -1, 1)));
    scene.Place(1, 1);
    // 20 x 20 pixels, rows stored bottom-up with a padded stride.
    const int stride = 64;
    std::vector<std::uint8_t> memory(stride * 20, 0xEE);
    swf::RenderTarget target{memory.data() + stride * 19, 20, 20, -stride, swf::PixelLayout::Bgr24};
    swf::Renderer renderer;
    renderer.Render(scene.root, kStage, {10, 20, 30, 255}, target, swf::ScaleMode::ExactFit,
                    swf::RenderQuality::High);
    auto pixel = [&](int x, int y) { return &memory[(19 - y) * stride + x * 3]; };
    EXPECT_EQ(pixel(2, 2)[2], 255);  // top-left: red shape (R is the third byte)
    EXPECT_EQ(pixel(2, 2)[0], 0);
    EXPECT_EQ(pixel(15, 15)[0], 30);  // background B, G, R
    EXPECT_EQ(pixel(15, 15)[1], 20);
    EXPECT_EQ(pixel(15, 15)[2], 10);
    EXPECT_EQ(memory[19 * stride + 60], 0xEE);  // padding untouched
}

}  // namespace
}  // namespace tesmarin::test
