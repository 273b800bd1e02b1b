// Script bitmaps on screen: beginBitmapFill and attachBitmap, with the pixels worked out from
// the bitmap's colours and where the matrix puts them.
#include <gtest/gtest.h>

#include "../render/RenderHarness.h"
#include "ScriptTestMovie.h"
#include "swf/render/Renderer.h"

namespace {

using namespace tesmarin::test;

// Plays the first frame of a 100 x 100 pixel movie with this script and renders it over white.
Image Draw(const std::string& listing) {
    swf::TimelinePlayer player(swf::LoadMovie(ScriptMovie(8, {listing})));
    player.Reset();
    Image image;
    image.width = image.height = 100;
    image.bgra.assign(100 * 100 * 4, 0);
    swf::RenderTarget target{image.bgra.data(), 100, 100, 400, swf::PixelLayout::Bgra32};
    swf::Renderer renderer;
    renderer.Render(player.Stage(), {0, 2000, 0, 2000}, {255, 255, 255, 255}, target,
                    swf::ScaleMode::ExactFit, swf::RenderQuality::High, player.stageDrawing.get());
    return image;
}

// `variable.method(args...)`, the arguments being listings that each push one value.
std::string Call(const std::string& variable, const std::string& method,
                 const std::vector<std::string>& args) {
    std::string s;
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += *it + ";";
    return s + "push " + std::to_string(args.size()) + ", \"" + variable +
           "\"; getVariable; push \"" + method + "\"; callMethod; pop;";
}

std::string Var(const std::string& name) {
    return "push \"" + name + "\"; getVariable";
}

// `name = new flash.<package>.<cls>(args)`, the arguments pushed last first.
std::string New(const std::string& name, const std::string& cls, const std::string& reversedArgs,
                int count) {
    const std::string package = cls == "BitmapData" ? "display" : "geom";
    return "push \"" + name + "\", " + reversedArgs + ", " + std::to_string(count) +
           "; push \"flash\"; getVariable; push \"" + package + "\"; getMember; push \"" + cls +
           "\"; newMethod; setVariable;";
}

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kGreen{0, 255, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};

TEST(BitmapDrawing, BitmapFillTilesThroughTheMatrix) {
    // A 2x2 bitmap, red and green over blue and white, scaled 10 times and tiled over a 40
    // pixel square: the screen pixel (x, y) shows bitmap pixel (x / 10 mod 2, y / 10 mod 2).
    const Image img =
        Draw(New("b", "BitmapData", "4294967295, false, 2, 2", 4) +
             Call("b", "setPixel32", {"push 0", "push 0", "push 4294901760"}) +
             Call("b", "setPixel32", {"push 1", "push 0", "push 4278255360"}) +
             Call("b", "setPixel32", {"push 0", "push 1", "push 4278190335"}) +
             New("m", "Matrix", "0, 0, 10, 0, 0, 10", 6) +
             Call("_root", "beginBitmapFill", {Var("b"), Var("m"), "push true", "push false"}) +
             Call("_root", "moveTo", {"push 0", "push 0"}) +
             Call("_root", "lineTo", {"push 40", "push 0"}) +
             Call("_root", "lineTo", {"push 40", "push 40"}) +
             Call("_root", "lineTo", {"push 0", "push 40"}) + Call("_root", "endFill", {}));
    EXPECT_TRUE(ColorNear(img.At(5, 5), kRed, 1));
    EXPECT_TRUE(ColorNear(img.At(15, 5), kGreen, 1));
    EXPECT_TRUE(ColorNear(img.At(5, 15), kBlue, 1));
    EXPECT_TRUE(ColorNear(img.At(15, 15), kWhite, 1));
    EXPECT_TRUE(ColorNear(img.At(25, 35), kBlue, 1));  // tiled: (2, 3) -> (0, 1)
    EXPECT_TRUE(ColorNear(img.At(35, 25), kGreen, 1));
}

TEST(BitmapDrawing, AttachedBitmapShowsOnePixelPerPixel) {
    // Red, then blue at alpha 0x80: premultiplied blue 128 over white gives 128 + 127 = 255
    // blue and 127 red and green.
    const Image img = Draw(New("b", "BitmapData", "0, true, 1, 2", 4) +
                           Call("b", "setPixel32", {"push 0", "push 0", "push 4294901760"}) +
                           Call("b", "setPixel32", {"push 1", "push 0", "push 2147483903"}) +
                           Call("_root", "attachBitmap", {Var("b"), "push 1"}));
    EXPECT_TRUE(ColorNear(img.At(0, 0), kRed, 1));
    EXPECT_TRUE(ColorNear(img.At(1, 0), swf::Rgba{127, 127, 255, 255}, 1));
    EXPECT_TRUE(ColorNear(img.At(2, 0), kWhite, 1));
    EXPECT_TRUE(ColorNear(img.At(0, 1), kWhite, 1));
}

}  // namespace
