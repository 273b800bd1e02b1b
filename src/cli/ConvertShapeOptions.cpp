/*
 * Reads the convert options that set the video's pace and picture into a ConvertSettings, one
 * option and value at a time, then checks how they combine. IsShapeOption tells whether an option
 * belongs here. ApplyShapeOption stores it, and CheckShapeOptions runs once every option is read,
 * because its conflicts only show when both options are present. Each rejection made here throws
 * std::invalid_argument with a message quoting the value given.
 */
#include "cli/ConvertShapeOptions.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace cli {

namespace {

constexpr double kLargestScale = 64;

// Accepts only a string that from_chars reads whole as one finite number in (0, 64]. "2" and "0.5"
// pass, while "2x", " 2", "0", "inf" and "65" throw.
double ScaleFactor(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        value <= 0 || value > kLargestScale)
        throw std::invalid_argument(
            "--scale wants a factor above 0 and up to 64, such as 2 or "
            "0.5, got \"" +
            text + "\"");
    return value;
}

}  // namespace

bool IsShapeOption(const std::string& option) {
    return option == "--fps" || option == "--size" || option == "--scale" ||
           option == "--scale-mode" || option == "--quality";
}

void ApplyShapeOption(const std::string& option, const std::string& value,
                      ConvertSettings& settings) {
    PictureRequest& picture = settings.Picture;
    if (option == "--fps") {
        settings.Fps = ParseFrameRate(value);
        // ParseFrameRate gives nothing for unreadable text, for a zero rate and for parts beyond
        // kLargestRatePart, so each of these cases ends in this one message.
        if (!settings.Fps)
            throw std::invalid_argument(
                "--fps wants frames per second above 0, such as 25, 29.97 or 30000/1001 (parts up "
                "to " +
                std::to_string(kLargestRatePart) + "), got \"" + value + "\"");
    } else if (option == "--size") {
        const auto size = ParseVideoSize(value);
        if (!size)
            throw std::invalid_argument("--size wants WIDTHxHEIGHT, each from 1 to " +
                                        std::to_string(kLargestVideoSide) + ", got \"" + value +
                                        "\"");
        picture.Width = size->first;
        picture.Height = size->second;
    } else if (option == "--scale") {
        picture.Scale = ScaleFactor(value);
    } else if (option == "--scale-mode") {
        // Only these two exact spellings pass, case included, so the ternary below only has to
        // tell the two apart.
        if (value != "exactFit" && value != "showAll")
            throw std::invalid_argument("--scale-mode wants exactFit or showAll, got \"" + value +
                                        "\"");
        // Any value other than "showAll" that reaches here is "exactFit".
        picture.Fit = value == "showAll" ? StageFit::ShowAll : StageFit::ExactFit;
    } else if (option == "--quality") {
        if (value == "low")
            picture.Quality = swf::RenderQuality::Low;
        else if (value == "medium")
            picture.Quality = swf::RenderQuality::Medium;
        else if (value == "high")
            picture.Quality = swf::RenderQuality::High;
        else if (value == "best")
            picture.Quality = swf::RenderQuality::Best;
        else
            throw std::invalid_argument("--quality wants low, medium, high or best, got \"" +
                                        value + "\"");
    }
}

void CheckShapeOptions(const ConvertSettings& settings) {
    // FrameTime comes from --frame-time, which is not read here. The check treats it and --fps as
    // two ways of setting the same pace.
    if (settings.FrameTime && settings.Fps)
        throw std::invalid_argument("--frame-time and --fps both set the pace; give one of them");
    // ApplyShapeOption stores a Scale only above 0 and a size only from ParseVideoSize. The code
    // here takes a Width above 0 to mean --size was given and a Scale above 0 to mean --scale was
    // given.
    if (settings.Picture.Width > 0 && settings.Picture.Scale > 0)
        throw std::invalid_argument("--size and --scale both set the size; give one of them");
}

}  // namespace cli
