// How the reference player turns what a script asks of a gradient into pixels. Each movie fills
// the 100 x 100 stage with a gradient from the drawing API, rendered without anti-aliasing so
// that every pixel is sampled at its centre.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedFrame.h"

namespace {

using namespace tesmarin::test;

// Black at ratio 0 to white at 255 over a box filling the stage, as `type` with `spread`, and
// `extra` arguments after the spread.
Image BlackToWhiteSquare(const std::string& type, const std::string& spread,
                         const std::string& extra = "", int extraCount = 0) {
    const std::string arrays =
        "push 16777215, 0, 2; initArray; storeRegister 1; pop; "
        "push 100, 100, 2; initArray; storeRegister 2; pop; "
        "push 255, 0, 2; initArray; storeRegister 3; pop; "
        "push \"r\", 0, \"h\", 100, \"w\", 100, \"y\", 0, \"x\", 0, \"matrixType\", \"box\", 6; "
        "initObject; storeRegister 0; pop; ";
    const std::string fill = extra + "push \"" + spread + "\", r:0, r:3, r:2, r:1, \"" + type +
                             "\", " + std::to_string(6 + extraCount) +
                             ", \"_root\"; getVariable; push \"beginGradientFill\"; "
                             "callMethod; pop; ";
    const std::string square = Call("_root", "lineTo", {"100", "0"}) +
                               Call("_root", "lineTo", {"100", "100"}) +
                               Call("_root", "lineTo", {"0", "100"}) + Call("_root", "endFill");
    return FirstFrame(ScriptMovie(8, {arrays + fill + square}), swf::RenderQuality::Low);
}

swf::Rgba Grey(int v) {
    const auto c = static_cast<std::uint8_t>(v);
    return {c, c, c, 255};
}

// The circle has radius 50 around (50, 50). A focal point ratio of 0.9 is kept as 230 / 256,
// at (50 + 50 * 0.8984, 50). Outside the circle the reflected ramp repeats every circle's
// worth: at pixel (97, 2), the point (0.95, -0.95) in radii lies 2.4202 times as far from the
// focal point as the rim along the same ray, reflected to 0.4202; black to white is grey i at
// entry i, read at 256 t - 0.5 = 107.08 -> 107. With 0.9 itself it would be 2.4321 -> 110.
// At (99, 10): 2.2874 -> 0.2874 -> 73.07 -> 73 (76 with 0.9).
TEST(GradientRules, ScriptFocalPointIsKeptInEightBitFixedPoint) {
    const Image img = BlackToWhiteSquare("radial", "reflect", "push 0.9, \"RGB\"; ", 2);
    EXPECT_TRUE(ColorNear(img.At(97, 2), Grey(107), 0));
    EXPECT_TRUE(ColorNear(img.At(99, 10), Grey(73), 0));
}

}  // namespace
