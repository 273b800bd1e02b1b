// Static text whose font carries no outlines is drawn with the system face of the font's name.
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

TEST(DeviceStaticText, OutlineLessFontsDrawWithTheSystemFace) {
    Scene scene;
    scene.Define(10, DefineFontBody(5, {{}, {}}));  // two glyphs without outlines
    scene.Define(13, DefineFontInfoBody(5, "_sans", {'I', ' '}));
    TextRunDef run;
    run.fontId = 5;
    run.height = 400;  // 20 px
    run.color = Color{0, 0, 0};
    run.x = 40;
    run.y = 400;
    run.glyphs = {{0, 200}};
    scene.Define(11, DefineTextBody(6, {0, 2000, 0, 2000}, {1, 0, 0, 1, 0, 0}, {run}, false));
    scene.Place(1, 6);
    const Image img = scene.Render(100, 100, {0, 2000, 0, 2000});
    // Arial's 'I' (191 .. 385 units of 2048 from the pen, 1466 tall): x 3.9 .. 5.8, y 5.7 .. 20.
    const swf::Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    EXPECT_TRUE(ColorNear(img.At(4, 19), black, 60));
    EXPECT_TRUE(ColorNear(img.At(4, 8), black, 60));
    EXPECT_TRUE(ColorNear(img.At(4, 20), white, 0));
    EXPECT_TRUE(ColorNear(img.At(4, 4), white, 0));
    EXPECT_TRUE(ColorNear(img.At(2, 12), white, 0));
    EXPECT_TRUE(ColorNear(img.At(7, 12), white, 0));
}

}  // namespace
}  // namespace tesmarin::test
