/*
 * Parses "WIDTHxHEIGHT" sizes and, for a given stage, works out each video frame's size and the
 * stage's rectangle in it. LayOutPicture takes the frame from --size, or else from --scale times
 * the stage. It rounds the frame down to multiples of 16 for compressors, and for showAll it
 * shrinks one stage side to its proportion and centres the stage.
 */
#include "cli/ConvertPicture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace cli {

namespace {

// from_chars must use up the whole text, so "64px", "+64" and " 64" fail, as do 0, negatives and
// sides above kLargestVideoSide.
std::optional<int> Side(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 ||
        value > kLargestVideoSide)
        return std::nullopt;
    return value;
}

// a * b / c rounded to the nearest whole number, for positive sides.
int Proportion(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Adding c before dividing by 2c rounds halves up: a=3, b=5, c=2 gives (30 + 2) / 4 = 8 for
    // 7.5.
    return static_cast<int>((2 * a * b + c) / (2 * c));
}

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::optional<std::pair<int, int>> ParseVideoSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const auto width = Side(text.substr(0, x));
    const auto height = Side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

PictureLayout LayOutPicture(const PictureRequest& request, int stageWidth, int stageHeight,
                            bool multiplesOf16) {
    PictureLayout layout;
    layout.Sized = request.Width > 0 || request.Scale > 0;
    if (!layout.Sized) {
        layout.FrameWidth = layout.StageWidth = stageWidth;
        layout.FrameHeight = layout.StageHeight = stageHeight;
        return layout;
    }
    std::int64_t width = request.Width, height = request.Height;
    // --size wins, and --scale is used only when no width was given; a 550x400 stage at 0.5 gives
    // 275x200.
    if (request.Width == 0) {
        width = std::llround(stageWidth * request.Scale);
        height = std::llround(stageHeight * request.Scale);
        if (width < 1 || height < 1 || width > kLargestVideoSide || height > kLargestVideoSide)
            throw std::invalid_argument("--scale makes the " + SizeText(stageWidth, stageHeight) +
                                        " stage " + SizeText(width, height) +
                                        " pixels; videos can be 1 to " +
                                        std::to_string(kLargestVideoSide) + " pixels a side");
    }
    if (multiplesOf16) {
        if (width < 16 || height < 16)
            throw std::invalid_argument("a " + SizeText(width, height) +
                                        " picture is too small for a compressor (at least "
                                        "16x16); give a larger --size or no --codec");
        // Rounding down comes only after the 16-pixel check, so no side reaches 0; 275x200 becomes
        // 272x192.
        width = width / 16 * 16;
        height = height / 16 * 16;
    }
    layout.FrameWidth = layout.StageWidth = static_cast<int>(width);
    layout.FrameHeight = layout.StageHeight = static_cast<int>(height);
    // Cross-multiplying compares the two scale factors without division: a 550x400 stage in a
    // 640x480 frame gives 256000 <= 264000, so the width limits and StageHeight is Proportion(400,
    // 640, 550) = 465.
    if (request.Fit == StageFit::ShowAll) {
        // The side that limits the scale fills the frame; the other keeps the stage's
        // proportion, rounded to whole pixels, and is centred.
        if (width * stageHeight <= height * stageWidth)
            layout.StageHeight = std::max(1, Proportion(stageHeight, width, stageWidth));
        else
            layout.StageWidth = std::max(1, Proportion(stageWidth, height, stageHeight));
        // Integer halving puts an odd leftover pixel on the far side: 480 - 465 = 15 gives 7 rows
        // above and 8 below.
        layout.StageLeft = (layout.FrameWidth - layout.StageWidth) / 2;
        layout.StageTop = (layout.FrameHeight - layout.StageHeight) / 2;
    }
    return layout;
}

}  // namespace cli
