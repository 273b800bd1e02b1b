/*
 * Reads a movie's header with the window's reader first. When that fails, it tries the engine's
 * reader on the first 64 KiB, but only for files whose first byte is 'Z'. Both paths fill the same
 * fields: stage size in whole pixels, whole frames per second, frame count, stored length and the
 * rate in 1/256ths.
 */
#include "cli/MovieHeaderValues.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "SwfFileInfo.h"
#include "swf/BitReader.h"
#include "swf/Movie.h"

namespace cli {

std::optional<MovieHeaderValues> ReadMovieHeaderValues(const std::string& path) {
    TSwfHeader header{};
    if (ReadSwfHeader(path, header)) {
        // The subtraction is done in 64 bits, and dividing by 20 turns twips into pixels, so 11005
        // twips give 550. The 8.8 rate is rebuilt from its two bytes: 24 and 128 give 6272, which
        // is 24.5 fps.
        return MovieHeaderValues{
            (static_cast<std::int64_t>(header.XMax) - header.XMin) / 20,
            (static_cast<std::int64_t>(header.YMax) - header.YMin) / 20,
            header.FrameRate,
            header.FrameCount,
            header.FileLength,
            static_cast<std::uint16_t>(header.FrameRate << 8 | header.FrameRateFraction)};
    }
    // The header decompresses from the first few kilobytes.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    // With any first byte other than 'Z' the window's reader has already refused the file, so the
    // result is nothing rather than a second attempt.
    if (head.empty() || head[0] != 'Z') return std::nullopt;
    try {
        const swf::MovieHeader h = swf::ReadMovieHeader(head);
        // The engine's rate is scaled back to 1/256ths and rounded, so 24.5 gives 6272, matching
        // the other path.
        return MovieHeaderValues{(static_cast<std::int64_t>(h.stage.xMax) - h.stage.xMin) / 20,
                                 (static_cast<std::int64_t>(h.stage.yMax) - h.stage.yMin) / 20,
                                 static_cast<int>(h.frameRate),
                                 h.frameCount,
                                 static_cast<std::int32_t>(h.fileLength),
                                 static_cast<std::uint16_t>(std::lround(h.frameRate * 256))};
    } catch (const swf::FormatError&) {
        // Only a format error counts as "not a movie". Other exceptions from the engine's reader
        // pass to the caller.
        return std::nullopt;
    }
}

}  // namespace cli
