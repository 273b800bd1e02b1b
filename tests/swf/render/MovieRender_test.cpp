// A whole movie written by the tiny SWF writer, read by the movie reader, played by the
// timeline player and drawn: the hand-over between reading and drawing.
#include <gtest/gtest.h>

#include "support/SwfVectorBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

TEST(MovieRender, FramesOfAGeneratedMovie) {
    // 100 x 100 pixels; frame 0: a red square masked to the left half, inside a sprite moved
    // right by 10 pixels, text in blue; frame 1: the square's colour transformed to green.
    SwfBuilder swf(8, {0, 2000, 0, 2000}, 12, 2);
    swf.SetBackgroundColor({10, 20, 30});
    const auto square = Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, -1, 1);
    swf.Tag(32, DefineShapeRawBody(1, 3, {0, 1000, 0, 1000}, {SolidFill({255, 0, 0})}, {}, square));
    swf.Tag(32, DefineShapeRawBody(2, 3, {0, 1000, 0, 1000}, {SolidFill({0, 0, 0})}, {},
                                   Polygon({{0, 0}, {500, 0}, {500, 1000}, {0, 1000}}, -1, 1)));
    TagList sprite;
    Placement mask;
    mask.depth = 1;
    mask.character = 2;
    mask.clipDepth = 2;
    sprite.PlaceObject2(mask);
    Placement content;
    content.depth = 2;
    content.character = 1;
    sprite.PlaceObject2(content);
    sprite.ShowFrame();
    sprite.End();
    swf.DefineSprite(3, 1, sprite);
    swf.Tag(10,
            DefineFontBody(4, {Polygon({{0, -1024}, {1024, -1024}, {1024, 0}, {0, 0}}, 1, -1)}));
    TextRunDef run;
    run.fontId = 4;
    run.height = 200;
    run.color = Color{0, 0, 255};
    run.x = 0;
    run.y = 1800;
    run.glyphs = {{0, 200}};
    swf.Tag(11, DefineTextBody(5, {0, 200, 1600, 1800}, {1, 0, 0, 1, 0, 0}, {run}, false));

    Placement placeSprite;
    placeSprite.depth = 1;
    placeSprite.character = 3;
    placeSprite.matrix = Transform{1, 0, 0, 1, 200, 0};
    swf.PlaceObject2(placeSprite);
    Placement placeText;
    placeText.depth = 2;
    placeText.character = 5;
    swf.PlaceObject2(placeText);
    swf.ShowFrame();
    Placement recolour;
    recolour.depth = 1;
    recolour.move = true;
    recolour.colorTransform = ColorXform{0, 256, 256, 256, 0, 255, 0, 0};
    swf.PlaceObject2(recolour);
    swf.ShowFrame();
    swf.End();

    const Bytes file = swf.Build();
    const auto movie = swf::LoadMovie(file);
    swf::TimelinePlayer player(movie);
    swf::Renderer renderer;
    Image img;
    img.width = img.height = 100;
    img.bgra.resize(100 * 100 * 4);
    const swf::RenderTarget target{img.bgra.data(), 100, 100, 400, swf::PixelLayout::Bgra32};
    const swf::Rgba background{10, 20, 30, 255};

    player.GotoFrame(0);
    renderer.Render(player.Stage(), movie->header.stage, movie->background, target,
                    swf::ScaleMode::ExactFit, swf::RenderQuality::High);
    EXPECT_TRUE(ColorNear(img.At(20, 20), {255, 0, 0, 255}, 0));  // square from x = 10
    EXPECT_TRUE(ColorNear(img.At(5, 20), background, 0));
    EXPECT_TRUE(ColorNear(img.At(40, 20), background, 0));  // masked off right of 35
    EXPECT_TRUE(ColorNear(img.At(5, 85), {0, 0, 255, 255}, 0));

    player.GotoFrame(1);
    renderer.Render(player.Stage(), movie->header.stage, movie->background, target,
                    swf::ScaleMode::ExactFit, swf::RenderQuality::High);
    EXPECT_TRUE(ColorNear(img.At(20, 20), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(40, 20), background, 0));
}

// As FFmpeg writes a video: one shape filled with bitmap 5, defined before any bitmap; each
// frame removes the shape, frees bitmap 5, defines it anew and places the shape again. Each
// frame shows its own picture. Without a free, a second definition of an id is ignored.
TEST(MovieRender, BitmapsAreBoundWhenPlacedAndMayBeFreed) {
    SwfBuilder swf(8, {0, 2000, 0, 2000}, 12, 3);
    const auto square = Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 1);
    swf.Tag(32,
            DefineShapeRawBody(1, 3, {0, 2000, 0, 2000},
                               {BitmapFill(0x41, 5, {20 * 50, 0, 0, 20 * 50, 0, 0})}, {}, square));
    const std::uint32_t colours[] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u};
    Placement place;
    place.depth = 1;
    place.character = 1;
    for (int frame = 0; frame < 3; ++frame) {
        if (frame > 0) {
            swf.RemoveObject(1, 1);
            if (frame == 1) swf.Tag(3, {5, 0});  // FreeCharacter 5; frame 2 does not free it
        }
        swf.Tag(20, DefineBitsLosslessBody(5, 2, 2, std::vector<std::uint32_t>(4, colours[frame]),
                                           false));
        swf.PlaceObject2(place);
        swf.ShowFrame();
    }
    swf.End();
    const Bytes file = swf.Build();
    const auto movie = swf::LoadMovie(file);
    swf::TimelinePlayer player(movie);
    swf::Renderer renderer;
    Image img;
    img.width = img.height = 100;
    img.bgra.resize(100 * 100 * 4);
    const swf::RenderTarget target{img.bgra.data(), 100, 100, 400, swf::PixelLayout::Bgra32};
    const swf::Rgba expected[] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
    for (int frame = 0; frame < 3; ++frame) {
        player.GotoFrame(frame);
        renderer.Render(player.Stage(), movie->header.stage, movie->background, target,
                        swf::ScaleMode::ExactFit, swf::RenderQuality::Low);
        EXPECT_TRUE(ColorNear(img.At(30, 70), expected[frame], 0)) << frame;
    }
}

}  // namespace
}  // namespace tesmarin::test
