// The pace of a converted video and the movie frame each of its frames shows. By default a video
// frame is a movie frame and the video runs at the rate the movie's header gives (kept exactly:
// the header stores frames per second in 1/256ths). A chosen video rate resamples the movie's
// time instead: video frame i shows the movie as it is i / rate seconds in, so the video lasts
// as long as the movie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// Frames / Seconds frames per second, in lowest terms, both at least 1.
struct FrameRate {
    std::uint32_t Frames = 0;
    std::uint32_t Seconds = 1;
};

// Parts of a rate the command line accepts: up to a million frames in up to a million seconds.
constexpr std::uint32_t kLargestRatePart = 1000000;

// "25", "29.97" or "30000/1001"; nothing for anything else, zero, or parts past the limit.
std::optional<FrameRate> ParseFrameRate(const std::string& text);
// The header's 8.8 fixed-point rate; nothing for a rate of 0.
std::optional<FrameRate> MovieFrameRate(std::uint16_t fixed88);
// "12", "30000/1001".
std::string RateText(FrameRate rate);

// Which movie frames frames 0, 1, ... of the video show, for the movie's frames from..to.
class FrameSchedule {
  public:
    // One video frame per movie frame.
    FrameSchedule(int from, int to);
    // Video frame i shows movie frame from + floor(i * movie / video), for every i whose frame
    // is at most to. Throws std::range_error when that makes more frames than an int counts.
    FrameSchedule(int from, int to, FrameRate movie, FrameRate video);

    int Count() const { return count_; }
    int MovieFrame(int videoFrame) const;

  private:
    int from_;
    int count_;
    // A video frame is a movie frame every perVideo_ / perMovie_ movie frames (1 and 1 when
    // one video frame is one movie frame).
    std::uint64_t perMovie_ = 1;
    std::uint64_t perVideo_ = 1;
};

}  // namespace cli
