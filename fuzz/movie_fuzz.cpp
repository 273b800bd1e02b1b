// Loads arbitrary bytes as a movie, plays its first frames and draws each into a small bitmap.
// The body is capped well below the loader's default so that one input stays within the fuzzer's
// time and memory budget.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "swf/BitReader.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"

namespace {

constexpr int kFrames = 4;
constexpr int kSide = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    swf::LoadLimits limits;
    limits.maxBodyBytes = 4u << 20;
    std::shared_ptr<const swf::Movie> movie;
    try {
        movie = swf::LoadMovie({data, size}, limits);
    } catch (const swf::FormatError&) {
        return 0;
    }
    swf::TimelinePlayer player(movie);
    swf::Renderer renderer;
    std::vector<std::uint8_t> pixels(kSide * kSide * 4);
    swf::RenderTarget target{pixels.data(), kSide, kSide, kSide * 4, swf::PixelLayout::Bgra32};
    for (int frame = 0; frame < kFrames; ++frame) {
        renderer.Render(player.Stage(), movie->header.stage, movie->background, target,
                        swf::ScaleMode::ExactFit, swf::RenderQuality::Low);
        player.Tick();
    }
    // A seek back replays from the first frame.
    player.GotoFrame(1);
    return 0;
}
