// How the reference player turns a gradient into pixels. Each movie fills the 100 x 100 stage
// with a gradient, most from the drawing API rendered without anti-aliasing so that every pixel
// is sampled at its centre.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedFrame.h"
#include "support/SwfVectorBuilder.h"

namespace {

using namespace tesmarin::test;

// Two colours (`colors` pushes the second, then the first, as `alphas` and `ratios` do) over a
// box at the stage's corner, 100 pixels high and `width` wide, as `type` with `spread`, and
// `extra` arguments after the spread; the stage is filled.
Image GradientSquare(const std::string& type, const std::string& colors, const std::string& spread,
                     const std::string& extra = "", int extraCount = 0,
                     const std::string& alphas = "100, 100", const std::string& width = "100",
                     const std::string& ratios = "255, 0") {
    auto array = [](const std::string& items, int reg) {
        return "push " + items + ", 2; initArray; storeRegister " + std::to_string(reg) + "; pop; ";
    };
    const std::string box = "push \"r\", 0, \"h\", 100, \"w\", " + width +
                            ", \"y\", 0, \"x\", 0, \"matrixType\", \"box\", 6; initObject; "
                            "storeRegister 0; pop; ";
    const std::string arrays = array(colors, 1) + array(alphas, 2) + array(ratios, 3) + box;
    const std::string fill = extra + "push \"" + spread + "\", r:0, r:3, r:2, r:1, \"" + type +
                             "\", " + std::to_string(6 + extraCount) +
                             ", \"_root\"; getVariable; push \"beginGradientFill\"; "
                             "callMethod; pop; ";
    const std::string square = Call("_root", "lineTo", {"100", "0"}) +
                               Call("_root", "lineTo", {"100", "100"}) +
                               Call("_root", "lineTo", {"0", "100"}) + Call("_root", "endFill");
    return FirstFrame(ScriptMovie(8, {arrays + fill + square}), swf::RenderQuality::Low);
}

const std::string kBlackToWhite = "16777215, 0";

// The circle has radius 50 around (50, 50). A focal point ratio of 0.9 is kept as 230 / 256,
// at (50 + 50 * 0.8984, 50). Outside the circle the reflected ramp repeats every circle's
// worth: at pixel (97, 2), the point (0.95, -0.95) in radii lies 2.4202 times as far from the
// focal point as the rim along the same ray, reflected to 0.4202; black to white is grey i at
// entry i, read at 256 t - 0.5 = 107.08 -> 107. With 0.9 itself it would be 2.4321 -> 110.
// At (99, 10): 2.2874 -> 0.2874 -> 73.07 -> 73 (76 with 0.9).
TEST(GradientRules, ScriptFocalPointIsKeptInEightBitFixedPoint) {
    const Image img = GradientSquare("radial", kBlackToWhite, "reflect", "push 0.9, \"RGB\"; ", 2);
    EXPECT_TRUE(ColorNear(img.At(97, 2), Grey(107), 0));
    EXPECT_TRUE(ColorNear(img.At(99, 10), Grey(73), 0));
}

// The box's matrix is kept in 16.16 fixed point, cut toward zero. A box 0.5125 pixels wide
// scales the gradient square by 0.5125 * 20 / 32768 = 20.5 / 65536, kept as 20 / 65536: one
// repeat is 10 twips instead of 10.25, and every pixel centre (20 x + 10 twips) lies two whole
// repeats from the previous one. From the box's centre at 5.125 twips, t = (20 x + 4.875) / 10
// + 0.5, whose fraction is 0.9875 at every pixel: 256 t - 0.5 = 252.3, between entries 252 and
// 253 -> (252 * 180 + 253 * 76 + 128) >> 8 = 252. Unrounded, pixel 0 would be 0.9756 (249) and
// pixel 10 0.4878 (124).
TEST(GradientRules, ScriptGradientMatrixIsKeptInFixedPoint) {
    const Image img =
        GradientSquare("linear", kBlackToWhite, "repeat", "", 0, "100, 100", "0.5125");
    for (int x : {0, 10, 50, 99}) EXPECT_TRUE(ColorNear(img.At(x, 50), Grey(252), 0)) << x;
}

// Linear light: a stop's channels go to linear light in 8 bits cut down (a stop of
// (14, 20, 255) is linear (1, 1, 255), so a ramp of it alone is (13, 13, 255) throughout), the
// ramp's entries are mixed there unrounded, pixels mix two entries there too, and the mixture
// comes back to sRGB rounded. Black to white makes entry i linear i; at pixel 0, t = 0.005 is
// 0.78 (199 / 256) from entry 0 to 1: linear 0.777 is sRGB 10.04 -> 10; at pixel 1, 3 + 87 / 256
// is 30.16 -> 30; at pixel 50, 128 + 199 / 256 is 188.36 -> 188. With both stops at ratio 128
// the edge falls between entries 128 (black) and 129 (white), and pixel 50 is linear
// 255 * 199 / 256 = 198.2, sRGB 228.19 -> 228, where mixing the sRGB entries would give 198;
// pixels 49 (126.2) and 51 (131.3) are black and white.
TEST(GradientRules, AliasedLinearLightRampsMixInLinearLight) {
    const std::string linearRgb = "push \"linearRGB\"; ";
    const Image ramp = GradientSquare("linear", kBlackToWhite, "pad", linearRgb, 1);
    EXPECT_TRUE(ColorNear(ramp.At(0, 50), Grey(10), 0));
    EXPECT_TRUE(ColorNear(ramp.At(1, 50), Grey(30), 0));
    EXPECT_TRUE(ColorNear(ramp.At(50, 50), Grey(188), 0));
    const Image edge =
        GradientSquare("linear", kBlackToWhite, "pad", linearRgb, 1, "100, 100", "100", "128, 128");
    EXPECT_TRUE(ColorNear(edge.At(49, 50), Grey(0), 0));
    EXPECT_TRUE(ColorNear(edge.At(50, 50), Grey(228), 0));
    EXPECT_TRUE(ColorNear(edge.At(51, 50), Grey(255), 0));
    const Image flat = GradientSquare("linear", "922879, 922879", "pad", linearRgb, 1);
    EXPECT_TRUE(ColorNear(flat.At(30, 30), {13, 13, 255, 255}, 0));
}

// Half-transparent white (alpha 50% is 128) in linear light: the entry is weighted by its
// alpha there, 255 * 128 / 255 = 128, which is sRGB 187.85 -> 188, premultiplied again to
// (188 * 128 + 127) / 255 = 94; over the white stage that is 94 + 127 = 221, where an sRGB
// ramp gives white.
TEST(GradientRules, LinearLightWeighsTranslucentEntriesTwice) {
    const Image img =
        GradientSquare("linear", "16777215, 16777215", "pad", "push \"linearRGB\"; ", 1, "50, 50");
    EXPECT_TRUE(ColorNear(img.At(40, 40), Grey(221), 0));
    const Image srgb = GradientSquare("linear", "16777215, 16777215", "pad", "", 0, "50, 50");
    EXPECT_TRUE(ColorNear(srgb.At(40, 40), Grey(255), 0));
}

// A radial gradient of radius 50 pixels centred on (64, 64) fills the stage as a shape. Smoothed
// (sampled at pixel corners), a repeating one is centred on 64 * 255 / 256 = 63.75: pixel
// (14, 64) is 49.7506 from it, t = 0.99501, 256 t - 0.5 = 254.22 between entries 254 and 255
// -> 254, where the true centre would give t = 1, which repeats to black. Padded, the centre
// stays and t = 1 is white. Aliased (sampled at pixel centres), the repeating one keeps its
// centre too: (14.5, 64.5) is 49.5025 away, t = 0.99005, 252.95 between 252 and 253 -> 253.
TEST(GradientRules, SmoothedRepeatingGradientsShortenTheirOffset) {
    auto render = [](Spread spread, swf::RenderQuality quality) {
        const Transform m{1000.0 / 16384, 0, 0, 1000.0 / 16384, 1280, 1280};
        const std::vector<GradientStop> stops{{0, {0, 0, 0}}, {255, {255, 255, 255}}};
        Scene scene;
        scene.Define(32, DefineShapeRawBody(
                             1, 3, {0, 2000, 0, 2000}, {GradientFill(0x12, m, stops, spread)}, {},
                             Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 1)));
        scene.Place(1, 1);
        return scene.Render(100, 100, {0, 2000, 0, 2000}, {255, 255, 255, 255},
                            swf::ScaleMode::ExactFit, quality);
    };
    EXPECT_TRUE(
        ColorNear(render(Spread::Repeat, swf::RenderQuality::High).At(14, 64), Grey(254), 0));
    EXPECT_TRUE(ColorNear(render(Spread::Pad, swf::RenderQuality::High).At(14, 64), Grey(255), 0));
    EXPECT_TRUE(
        ColorNear(render(Spread::Repeat, swf::RenderQuality::Low).At(14, 64), Grey(253), 0));
}

}  // namespace
