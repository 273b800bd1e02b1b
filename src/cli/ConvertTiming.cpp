/*
 * Turns rate text and the header's fixed-point rate into reduced fractions, and maps each video
 * frame to the movie frame it shows. Both parsers end in Reduced, which divides out the common
 * factor and refuses zero parts or parts above kLargestRatePart. FrameSchedule reduces the ratio
 * of the two rates once at construction. MovieFrame then uses only integer arithmetic on the video
 * frame index.
 */
#include "cli/ConvertTiming.h"

#include <charconv>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string_view>

namespace cli {

namespace {

// Only unsigned decimal digits that cover the whole view pass. A sign, a space, a trailing
// character or a value past 64 bits gives nothing.
std::optional<std::uint64_t> Digits(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<FrameRate> Reduced(std::uint64_t frames, std::uint64_t seconds) {
    if (frames == 0 || seconds == 0) return std::nullopt;
    const std::uint64_t common = std::gcd(frames, seconds);
    frames /= common;
    seconds /= common;
    // The limit is checked after reduction, so a decimal such as "2.5" reaches here as 25/10 and
    // leaves as 5/2.
    if (frames > kLargestRatePart || seconds > kLargestRatePart) return std::nullopt;
    return FrameRate{static_cast<std::uint32_t>(frames), static_cast<std::uint32_t>(seconds)};
}

}  // namespace

std::optional<FrameRate> ParseFrameRate(const std::string& text) {
    const std::string_view all(text);
    if (const auto slash = all.find('/'); slash != std::string_view::npos) {
        const auto frames = Digits(all.substr(0, slash));
        const auto seconds = Digits(all.substr(slash + 1));
        // In the slash form each written part must be within the limit before reduction, so
        // "2000000/2" is refused even though it reduces to 1000000/1.
        if (!frames || !seconds || *frames > kLargestRatePart || *seconds > kLargestRatePart)
            return std::nullopt;
        return Reduced(*frames, *seconds);
    }
    const auto point = all.find('.');
    const std::string_view whole = all.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : all.substr(point + 1);
    // Six decimals keep every part of the reduced rate within the limit.
    if (fraction.size() > 6 || (point != std::string_view::npos && fraction.empty())) return {};
    // A point needs at least one digit after it, so "30." gives nothing. ".5" is read with a whole
    // part of 0.
    const auto wholePart =
        whole.empty() && !fraction.empty() ? std::optional<std::uint64_t>(0) : Digits(whole);
    const auto fractionPart = fraction.empty() ? std::optional<std::uint64_t>(0) : Digits(fraction);
    if (!wholePart || !fractionPart || *wholePart > kLargestRatePart) return std::nullopt;
    std::uint64_t seconds = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) seconds *= 10;
    // Example: "29.97" gives whole part 29, fraction 97 and seconds 100, so 2997/100, already in
    // lowest terms. "0" and "0.0" reach Reduced with 0 frames and give nothing.
    return Reduced(*wholePart * seconds + *fractionPart, seconds);
}

std::optional<FrameRate> MovieFrameRate(std::uint16_t fixed88) {
    // Example: 0x0C00 is 3072/256, which reduces to 12/1. 0x0C80 is 3200/256, which reduces to
    // 25/2.
    return Reduced(fixed88, 256);
}

std::string RateText(FrameRate rate) {
    std::string text = std::to_string(rate.Frames);
    // Whole rates print without a denominator, so 12/1 shows as "12".
    if (rate.Seconds != 1) text += "/" + std::to_string(rate.Seconds);
    return text;
}

// The default perMovie_ and perVideo_ of 1 make MovieFrame(i) equal from + i.
FrameSchedule::FrameSchedule(int from, int to) : from_(from), count_(to - from + 1) {}

FrameSchedule::FrameSchedule(int from, int to, FrameRate movie, FrameRate video) : from_(from) {
    // Movie frame of video frame i: floor(i * perMovie / perVideo), with
    // perMovie / perVideo = (movie.Frames / movie.Seconds) / (video.Frames / video.Seconds).
    perMovie_ = std::uint64_t{movie.Frames} * video.Seconds;
    perVideo_ = std::uint64_t{movie.Seconds} * video.Frames;
    const std::uint64_t common = std::gcd(perMovie_, perVideo_);
    perMovie_ /= common;
    perVideo_ /= common;
    // The frames i with i * perMovie / perVideo < movieFrames.
    const std::uint64_t movieFrames = static_cast<std::uint64_t>(to - from + 1);
    // A ceiling division: the number of i with i * perMovie_ < movieFrames * perVideo_. Example:
    // movie frames 0..9 at 12 fps shown in a 30 fps video give 12 and 30, reduced to 2 and 5, so
    // count = ceil(10 * 5 / 2) = 25, and video frame 24 shows movie frame 9.
    const std::uint64_t count = (movieFrames * perVideo_ + perMovie_ - 1) / perMovie_;
    if (count > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw std::range_error("that rate makes " + std::to_string(count) +
                               " video frames, more than a video can hold");
    count_ = static_cast<int>(count);
}

int FrameSchedule::MovieFrame(int videoFrame) const {
    // Split so that no product passes 64 bits: perMovie_ stays below 2^36, perVideo_ below 2^28.
    const std::uint64_t i = static_cast<std::uint64_t>(videoFrame);
    // Example with perMovie_ 2 and perVideo_ 5: video frame 7 gives whole 1 * 2 = 2 and part 2 * 2
    // / 5 = 0, so from + 2, which equals floor(7 * 2 / 5).
    const std::uint64_t whole = i / perVideo_ * perMovie_;
    const std::uint64_t part = i % perVideo_ * perMovie_ / perVideo_;
    return from_ + static_cast<int>(whole + part);
}

}  // namespace cli
