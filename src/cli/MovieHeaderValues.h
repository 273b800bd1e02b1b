// A movie's header values for the command line: from the player window's reader for FWS and
// CWS movies, and from the engine's reader for LZMA-compressed (ZWS) movies, which the window's
// reader refuses but the engine plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

struct MovieHeaderValues {
    std::int64_t width, height;  // pixels: twips / 20, truncated toward zero
    int frameRate, frameCount;
    std::int32_t fileLength;
    std::uint16_t frameRateFixed;  // frames per second in 1/256ths, as stored
};

// Nothing for a file that is not a movie; throws what the readers throw for a file that cannot
// be read.
std::optional<MovieHeaderValues> ReadMovieHeaderValues(const std::string& path);

}  // namespace cli
