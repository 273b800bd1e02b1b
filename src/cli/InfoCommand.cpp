/*
 * Handles the info subcommand. It checks that exactly one argument, not starting with '-', names
 * an existing regular file, reads that file's header values and prints them on one status-style
 * line. Usage problems print the usage to standard error and return 2. A missing file, a non-movie
 * or any std::exception from reading returns 1 with a message naming the path.
 */
#include "cli/InfoCommand.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/MovieHeaderValues.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    R"(usage: orvanel-cli info MOVIE.swf

Prints the movie's header as the player window's status line shows it: file name, size in
pixels, frame rate, frame count and the length stored in the header.
)";

// The file name after the last folder separator, as the status line shows it.
std::string BaseName(const std::string& path) {
    // A colon counts as a separator too, so "C:movie.swf" shows as "movie.swf". A path that ends
    // in a separator gives an empty name.
    const auto cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

int RunInfoCommand(const std::vector<std::string>& args) {
    // Only a lone --help prints to standard output with status 0. --help next to other arguments
    // falls into the bad-usage case below.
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
        const auto values = ReadMovieHeaderValues(path);
        if (!values) {
            std::fprintf(stderr, "orvanel-cli info: \"%s\" is not a Flash movie\n", path.c_str());
            return 1;
        }
        // Only the whole frames per second are printed. The 1/256ths kept in frameRateFixed are
        // not shown.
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
