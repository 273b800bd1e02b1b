// Seeking by replay against drawing: reaching frame k by replaying the timeline from the first
// frame must cost far less than rendering the k frames, or a seek in the player would stall.
// Prints both, measured side by side on the same movie.
#include <chrono>
#include <cstdio>
#include <vector>

#include "support/SwfBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"

namespace {

using namespace tesmarin::test;

// 550 x 400 stage, 200 frames: 40 boxes moving on the root, each frame also a sprite of 30
// frames with 10 moving boxes placed on it.
std::shared_ptr<const swf::Movie> BusyMovie() {
    constexpr int kFrames = 200;
    SwfBuilder b(8, {0, 11000, 0, 8000}, 25, kFrames);
    b.SetBackgroundColor({255, 255, 255});
    b.DefineShape(ShapeDef::Rectangle(1, {0, 600, 0, 600}, FillStyle::Solid({200, 40, 40, 200})));
    TagList sprite;
    for (int f = 0; f < 30; ++f) {
        for (int d = 1; d <= 10; ++d) {
            const auto depth = static_cast<std::uint16_t>(d);
            sprite.PlaceObject2(f == 0 ? Placement::New(depth, 1).At(d * 300, f * 40)
                                       : Placement::Modify(depth).At(d * 300, f * 40));
        }
        sprite.ShowFrame();
    }
    sprite.End();
    b.DefineSprite(2, 30, sprite);
    for (int f = 0; f < kFrames; ++f) {
        for (int d = 1; d <= 40; ++d) {
            const auto depth = static_cast<std::uint16_t>(d);
            const int x = (d * 257 + f * 31) % 10000, y = (d * 181 + f * 17) % 7500;
            b.PlaceObject2(f == 0 ? Placement::New(depth, 1).At(x, y)
                                  : Placement::Modify(depth).At(x, y));
        }
        const auto spriteDepth = static_cast<std::uint16_t>(100 + f % 20);
        if (f >= 20) b.RemoveObject2(spriteDepth);
        b.PlaceObject2(Placement::New(spriteDepth, 2).At(f * 40, f * 30));
        b.ShowFrame();
    }
    b.End();
    return swf::LoadMovie(b.Build());
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
    const auto movie = BusyMovie();
    const std::uint32_t target = 199;
    using Clock = std::chrono::steady_clock;

    // Replay: each seek jumps from the first frame straight to the target.
    swf::TimelinePlayer seeker(movie);
    constexpr int kSeeks = 50;
    const auto seekStart = Clock::now();
    for (int i = 0; i < kSeeks; ++i) {
        seeker.GotoFrame(0);
        seeker.GotoFrame(target);
    }
    const double perSeek = Seconds(Clock::now() - seekStart) / kSeeks;

    // Drawing every frame up to the target at the stage's size.
    swf::TimelinePlayer player(movie);
    swf::Renderer renderer;
    std::vector<std::uint8_t> pixels(550 * 400 * 4);
    const swf::RenderTarget out{pixels.data(), 550, 400, 550 * 4, swf::PixelLayout::Bgra32};
    const auto drawStart = Clock::now();
    for (std::uint32_t k = 0; k <= target; ++k) {
        renderer.Render(player.Stage(), movie->header.stage, movie->background, out,
                        swf::ScaleMode::ExactFit, swf::RenderQuality::High);
        player.Tick();
    }
    const double drawing = Seconds(Clock::now() - drawStart);

    std::printf("seek to frame %u by replay: %.3f ms\n", target, perSeek * 1e3);
    std::printf("render %u frames at 550x400:  %.3f ms\n", target + 1, drawing * 1e3);
    std::printf("replay costs %.4f of rendering (%.0fx cheaper)\n", perSeek / drawing,
                drawing / perSeek);
    return 0;
}
