// The drawing API and createEmptyMovieClip: scripts draw into the root and into clips they make,
// and the pixels are worked out from the path's geometry.
#include <gtest/gtest.h>

#include <sstream>

#include "../render/ScriptedFrame.h"
#include "swf/DrawingShape.h"

namespace {

using namespace tesmarin::test;

Image Draw(const std::string& listing) {
    return FirstFrame(ScriptMovie(8, {listing}), swf::RenderQuality::High);
}

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kRed{255, 0, 0, 255};

TEST(DrawingApi, FillClosesItselfAndInnerContourCutsAHole) {
    // A square 10..50 whose outline stops short of its start, and a square 20..40 inside it
    // begun with moveTo: the fill closes each contour and the inner one cancels (even-odd).
    const Image img = Draw(
        Call("_root", "beginFill", {"16711680", "100"}) + Call("_root", "moveTo", {"10", "10"}) +
        Call("_root", "lineTo", {"50", "10"}) + Call("_root", "lineTo", {"50", "50"}) +
        Call("_root", "lineTo", {"10", "50"}) + Call("_root", "moveTo", {"20", "20"}) +
        Call("_root", "lineTo", {"40", "20"}) + Call("_root", "lineTo", {"40", "40"}) +
        Call("_root", "lineTo", {"20", "40"}) + Call("_root", "endFill"));
    EXPECT_TRUE(ColorNear(img.At(12, 12), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(45, 45), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(10, 30), kRed, 0));  // the closing edge runs along x = 10
    EXPECT_TRUE(ColorNear(img.At(30, 30), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(9, 30), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 30), kWhite, 0));
}

TEST(DrawingApi, RootPositionAndAlphaApplyToWhatItDrew) {
    // A red square 0..20 drawn into the root, then the root moved 30 pixels right and down 10
    // and made half transparent: the square covers 30..50 x 10..30, half red over white.
    const Image img =
        Draw(Call("_root", "beginFill", {"16711680", "100"}) + Call("_root", "moveTo", {"0", "0"}) +
             Call("_root", "lineTo", {"20", "0"}) + Call("_root", "lineTo", {"20", "20"}) +
             Call("_root", "lineTo", {"0", "20"}) + Call("_root", "endFill") +
             "push \"_root\"; getVariable; push \"_x\", 30; setMember; "
             "push \"_root\"; getVariable; push \"_y\", 10; setMember; "
             "push \"_root\"; getVariable; push \"_alpha\", 50; setMember; ");
    EXPECT_TRUE(ColorNear(img.At(10, 5), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(29, 20), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(30, 10), {255, 128, 128, 255}, 2));
    EXPECT_TRUE(ColorNear(img.At(49, 29), {255, 128, 128, 255}, 2));
    EXPECT_TRUE(ColorNear(img.At(50, 20), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(40, 30), kWhite, 0));
}

TEST(DrawingApi, HalfTransparentFillAndHairline) {
    // alpha 50 blends half of green into white; a hairline along y = 70.5 covers row 70 only.
    const Image img =
        Draw(Call("_root", "beginFill", {"65280", "50"}) + Call("_root", "moveTo", {"0", "0"}) +
             Call("_root", "lineTo", {"20", "0"}) + Call("_root", "lineTo", {"20", "20"}) +
             Call("_root", "lineTo", {"0", "20"}) + Call("_root", "endFill") +
             Call("_root", "lineStyle", {"0", "255", "100"}) +
             Call("_root", "moveTo", {"10", "70.5"}) + Call("_root", "lineTo", {"90", "70.5"}));
    EXPECT_TRUE(ColorNear(img.At(10, 10), {128, 255, 128, 255}, 2));
    EXPECT_TRUE(ColorNear(img.At(50, 70), {0, 0, 255, 255}, 2));
    EXPECT_TRUE(ColorNear(img.At(50, 69), kWhite, 2));
    EXPECT_TRUE(ColorNear(img.At(50, 71), kWhite, 2));
}

TEST(DrawingApi, CurveInAnEmptyClipFollowsTheClip) {
    // A 2-pixel line along the curve (10,90) (50,10) (90,90): its midpoint is (50, 50), moved
    // down 5 pixels with the clip, so it covers rows 54 and 55 at x = 50. Curves are drawn as
    // straight steps within 0.1 pixel of the true curve, which may take up to a tenth of a
    // pixel's coverage off the row at the edge of the line.
    const std::string make =
        "push 1, \"c\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; "
        "callMethod; pop; push \"c\"; getVariable; push \"_y\", 5; setMember; ";
    const Image img =
        Draw(make + Call("c", "lineStyle", {"2", "65280", "100"}) +
             Call("c", "moveTo", {"10", "90"}) + Call("c", "curveTo", {"50", "10", "90", "90"}));
    EXPECT_TRUE(ColorNear(img.At(50, 54), {0, 255, 0, 255}, 26));
    EXPECT_TRUE(ColorNear(img.At(50, 55), {0, 255, 0, 255}, 26));
    EXPECT_TRUE(ColorNear(img.At(50, 52), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 57), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 30), kWhite, 0));  // the control point is not on the line
}

TEST(DrawingApi, ClearForgetsTheDrawing) {
    const Image img =
        Draw(Call("_root", "beginFill", {"16711680"}) + Call("_root", "lineTo", {"100", "0"}) +
             Call("_root", "lineTo", {"100", "100"}) + Call("_root", "endFill") +
             Call("_root", "clear") + Call("_root", "lineTo", {"0", "100"}));
    EXPECT_TRUE(ColorNear(img.At(90, 10), kWhite, 0));
}

TEST(DrawingApi, LinearGradientAcrossABox) {
    // Red to blue over a box 0..100 wide: the colour at pixel centre x is red * (1 - t) +
    // blue * t with t = x / 100.
    const std::string arrays =
        "push 255, 16711680, 2; initArray; storeRegister 1; pop; "
        "push 100, 100, 2; initArray; storeRegister 2; pop; "
        "push 255, 0, 2; initArray; storeRegister 3; pop; "
        "push \"r\", 0, \"h\", 100, \"w\", 100, \"y\", 0, \"x\", 0, \"matrixType\", \"box\", 6; "
        "initObject; storeRegister 0; pop; ";
    const std::string fill =
        "push r:0, r:3, r:2, r:1, \"linear\", 5, \"_root\"; getVariable; "
        "push \"beginGradientFill\"; callMethod; pop; ";
    const Image img = Draw(arrays + fill + Call("_root", "lineTo", {"100", "0"}) +
                           Call("_root", "lineTo", {"100", "100"}) +
                           Call("_root", "lineTo", {"0", "100"}) + Call("_root", "endFill"));
    for (int x : {0, 25, 50, 99}) {
        const double t = (x + 0.5) / 100;
        const auto r = static_cast<std::uint8_t>(255 * (1 - t) + 0.5);
        const auto b = static_cast<std::uint8_t>(255 * t + 0.5);
        EXPECT_TRUE(ColorNear(img.At(x, 50), {r, 0, b, 255}, 4)) << "x = " << x;
    }
}

// beginGradientFill calls the reference ignores, each made before the square is drawn: the
// square stays white. Registers hold colours red and blue (r1), alphas (r2), ratios 0 and 255
// (r3) and a box (r0); r4 holds a single ratio, r5 ratios -1 and 255, r6 ratios 0 and 256.
TEST(DrawingApi, GradientCallsThatDescribeNoGradientDrawNothing) {
    const std::string registers =
        "push 255, 16711680, 2; initArray; storeRegister 1; pop; "
        "push 100, 100, 2; initArray; storeRegister 2; pop; "
        "push 255, 0, 2; initArray; storeRegister 3; pop; "
        "push 255, 1; initArray; storeRegister 4; pop; "
        "push 255, -1, 2; initArray; storeRegister 5; pop; "
        "push 256, 0, 2; initArray; storeRegister 6; pop; "
        "push \"r\", 0, \"h\", 100, \"w\", 100, \"y\", 0, \"x\", 0, \"matrixType\", \"box\", 6; "
        "initObject; storeRegister 0; pop; ";
    auto call = [](const std::string& pushes, int count) {
        return pushes + ", " + std::to_string(count) +
               ", \"_root\"; getVariable; push \"beginGradientFill\"; callMethod; pop; ";
    };
    const std::string square = Call("_root", "lineTo", {"100", "0"}) +
                               Call("_root", "lineTo", {"100", "100"}) +
                               Call("_root", "lineTo", {"0", "100"}) + Call("_root", "endFill");
    const struct {
        const char* why;
        std::string call;
    } cases[] = {
        {"type in capitals", call("push r:0, r:3, r:2, r:1, \"LINEAR\"", 5)},
        {"fewer ratios than colours", call("push r:0, r:4, r:2, r:1, \"linear\"", 5)},
        {"ratio below 0", call("push r:0, r:5, r:2, r:1, \"linear\"", 5)},
        {"ratio above 255", call("push r:0, r:6, r:2, r:1, \"linear\"", 5)},
        {"nine arguments",
         call("push \"x\", 0, \"RGB\", \"pad\", r:0, r:3, r:2, r:1, \"linear\"", 9)},
    };
    for (const auto& c : cases) {
        const Image img = Draw(registers + c.call + square);
        EXPECT_TRUE(ColorNear(img.At(50, 50), kWhite, 0)) << c.why;
    }
    // A call naming no known type leaves the gradient in force; one without a type ends it.
    const std::string red = call("push r:0, r:3, r:2, r:1, \"radial\"", 5);
    const Image kept = Draw(registers + red + call("push 0, null", 2) + square);
    EXPECT_TRUE(ColorNear(kept.At(50, 50), kRed, 0));
    const Image ended = Draw(registers + red + call("push 0, undefined", 2) + square);
    EXPECT_TRUE(ColorNear(ended.At(50, 50), kWhite, 0));
}

TEST(DrawingShape, BoundsCoverCurvesAndLineWidths) {
    swf::DrawingShape d;
    EXPECT_EQ(d.Bounds(), (swf::Rect{}));
    swf::LineStyle line;
    line.width = 40;
    d.SetLineStyle(line);
    d.MoveTo(0, 0);
    d.CurveTo(100, 200, 200, 0);  // peaks at y = 100
    EXPECT_EQ(d.Bounds(), (swf::Rect{-20, 220, -20, 120}));
}

TEST(DrawingShape, OpenFillIsClosedByAStrokedEdgeThatMovesWithThePen) {
    swf::DrawingShape d;
    d.SetLineStyle(swf::LineStyle{});
    d.BeginFill(swf::FillStyle{});
    d.LineTo(100, 0);
    d.LineTo(100, 100);
    auto edges = [&] { return d.Geometry().layers.back().edges; };
    ASSERT_EQ(edges().size(), 3u);
    EXPECT_EQ(edges()[2].x0, 100);
    EXPECT_EQ(edges()[2].y0, 100);
    EXPECT_EQ(edges()[2].x1, 0);
    EXPECT_EQ(edges()[2].line, 1);  // the reference strokes the closing edge too
    d.LineTo(0, 100);
    ASSERT_EQ(edges().size(), 4u);  // the old closing edge gave way to the new one
    EXPECT_EQ(edges()[3].y0, 100);
    d.EndFill();
    d.LineTo(50, 50);  // no fill now: a line alone, from where the fill closed
    ASSERT_EQ(edges().size(), 5u);
    EXPECT_EQ(edges()[4].x0, 0);
    EXPECT_EQ(edges()[4].y0, 0);
    EXPECT_EQ(edges()[4].fill0, 0);
}

}  // namespace
