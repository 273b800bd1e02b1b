/*
 * Implements the codecs command. It parses an optional --size, sets that size on a fresh writer,
 * and prints the writer's compressor list. Under each line after the first, it prints the settings
 * that compressor's dialog offers. It finds them by selecting the compressor by the line's first
 * four characters and opening its dialog through SettingsDialogOf, which cancels it. When
 * selection or the dialog throws Exception, the message is printed in parentheses and the listing
 * goes on.
 */
#include "cli/CodecsCommand.h"

#include <charconv>
#include <cstdio>

#include "AviWriter_2.h"
#include "cli/CodecOptions.h"
#include "platform/Exception.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    R"(usage: orvanel-cli codecs [--size WxH]

Lists the compressors that take frames of the given size (default 128x80, 24 bits per pixel,
as the player window lists them; sizes are rounded down to multiples of 16), exactly as the
window's list shows them: "No Compression", then one line per compressor starting with the
code that `orvanel-cli convert --codec` takes. Below each compressor, indented, the settings
that `convert --codec-option KEY=VALUE` can set.
)";

// Splits at the first 'x': "544x400" gives 544 and 400. Each side must be a whole number filling
// its part exactly, and within 1..16384; "544x" and "x400" fail. width and height may already be
// changed when it returns false, but the caller stops then.
bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [widthEnd, widthError] = std::from_chars(begin, begin + x, width);
    auto [heightEnd, heightError] = std::from_chars(begin + x + 1, end, height);
    return widthError == std::errc() && widthEnd == begin + x && heightError == std::errc() &&
           heightEnd == end && width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

}  // namespace

// Arguments are handled in order: an earlier bad one returns 2 before a later --help is seen, and
// the last --size wins.
int RunCodecsCommand(const std::vector<std::string>& args) {
    int width = 128;
    int height = 80;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::string value;
        if (arg.starts_with("--size=")) {
            value = arg.substr(7);
        } else if (arg == "--size" && i + 1 < args.size()) {
            value = args[++i];
        } else {
            std::fprintf(stderr,
                         "orvanel-cli codecs: unexpected \"%s\"\n(`orvanel-cli codecs --help` "
                         "shows the options)\n",
                         arg.c_str());
            return 2;
        }
        if (!ParseSize(value, width, height)) {
            std::fprintf(stderr,
                         "orvanel-cli codecs: --size wants WIDTHxHEIGHT in pixels, for example "
                         "544x400; got \"%s\"\n",
                         value.c_str());
            return 2;
        }
    }

    TAviWriter_2 writer;
    writer.SetWidth(width);
    writer.SetHeight(height);
    std::vector<std::string> items;
    writer.FillCompressorList(items);
    for (size_t i = 0; i < items.size(); ++i) {
        std::printf("%s\n", items[i].c_str());
        // The first line is "No Compression", which has no compressor to select.
        if (i == 0) continue;
        try {
            // Each line starts with the four-character code that SelectCompressor takes.
            writer.SelectCompressor(items[i].substr(0, 4));
            if (std::optional<vfw::SettingsDialogRequest> dialog = SettingsDialogOf(writer)) {
                std::string line = "    settings:";
                for (const std::string& setting : SettingsOf(*dialog)) line += " " + setting;
                std::printf("%s\n", line.c_str());
            }
        } catch (const Exception& error) {
            std::printf("    (%s)\n", error.Message().c_str());
        }
    }
    return 0;
}

}  // namespace cli
