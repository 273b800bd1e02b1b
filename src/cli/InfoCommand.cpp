#include "cli/InfoCommand.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "SwfFileInfo.h"
#include "swf/BitReader.h"
#include "swf/Movie.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    R"(usage: orvanel-cli info MOVIE.swf

Prints the movie's header as the player window's status line shows it: file name, size in
pixels, frame rate, frame count and the length stored in the header.
)";

struct Values {
    std::int64_t width, height;
    int frameRate, frameCount;
    std::int32_t fileLength;
};

// The file name after the last folder separator, as the status line shows it.
std::string BaseName(const std::string& path) {
    const auto cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The player window's reader accepts FWS and CWS movies; LZMA-compressed (ZWS) ones are read by
// the engine's header reader instead, so that every movie `render` draws can be described.
std::optional<Values> ReadValues(const std::string& path) {
    TSwfHeader header{};
    if (ReadSwfHeader(path, header)) {
        // Twips to pixels: signed division truncating toward zero, as the window computes it.
        return Values{(static_cast<std::int64_t>(header.XMax) - header.XMin) / 20,
                      (static_cast<std::int64_t>(header.YMax) - header.YMin) / 20, header.FrameRate,
                      header.FrameCount, header.FileLength};
    }
    // The header decompresses from the first few kilobytes.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty() || head[0] != 'Z') return std::nullopt;
    try {
        const swf::MovieHeader h = swf::ReadMovieHeader(head);
        return Values{(static_cast<std::int64_t>(h.stage.xMax) - h.stage.xMin) / 20,
                      (static_cast<std::int64_t>(h.stage.yMax) - h.stage.yMin) / 20,
                      static_cast<int>(h.frameRate), h.frameCount,
                      static_cast<std::int32_t>(h.fileLength)};
    } catch (const swf::FormatError&) {
        return std::nullopt;
    }
}

}  // namespace

int RunInfoCommand(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::string& path = args[0];
    try {
        if (!std::filesystem::is_regular_file(path)) {
            std::fprintf(stderr, "orvanel-cli info: cannot open \"%s\": no such file\n",
                         path.c_str());
            return 1;
        }
        const auto values = ReadValues(path);
        if (!values) {
            std::fprintf(stderr, "orvanel-cli info: \"%s\" is not a Flash movie\n", path.c_str());
            return 1;
        }
        std::printf("SWF File %s, %lldx%lld, %d fps, %d frames total, %d bytes total\n",
                    BaseName(path).c_str(), static_cast<long long>(values->width),
                    static_cast<long long>(values->height), values->frameRate, values->frameCount,
                    values->fileLength);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanel-cli info: \"%s\": %s\n", path.c_str(), e.what());
        return 1;
    }
    return 0;
}

}  // namespace cli
