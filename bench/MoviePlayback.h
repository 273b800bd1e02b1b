// Plays a generated movie's frames through one player and one renderer at the cartoon scene's
// size, as the player control does, for the drawing benchmarks.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "CartoonScene.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"

namespace bench {

class Playback {
  public:
    explicit Playback(const tesmarin::test::Bytes& file)
        : movie_(swf::LoadMovie(file)),
          player_(movie_),
          pixels_(cartoon::kWidth * cartoon::kHeight * 4) {}

    // Seconds to render every frame `passes` times.
    double Run(int passes, swf::RenderQuality quality) {
        const auto start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            for (std::uint32_t f = 0; f < player_.FrameCount(); ++f) RenderFrame(f, quality);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Renders one frame; its pixels are then in Pixels().
    void RenderFrame(std::uint32_t frame, swf::RenderQuality quality) {
        const swf::RenderTarget target{pixels_.data(), cartoon::kWidth, cartoon::kHeight,
                                       cartoon::kWidth * 4, swf::PixelLayout::Bgra32};
        player_.GotoFrame(frame);
        renderer_.Render(player_.Stage(), movie_->header.stage, movie_->background, target,
                         swf::ScaleMode::ExactFit, quality);
    }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  private:
    std::shared_ptr<const swf::Movie> movie_;
    swf::TimelinePlayer player_;
    swf::Renderer renderer_;
    std::vector<std::uint8_t> pixels_;
};

inline long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace bench
