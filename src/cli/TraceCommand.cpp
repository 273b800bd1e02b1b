/*
 * Parses the trace command's arguments, loads the movie and plays it with a sink that writes each
 * traced line to standard output. Usage errors return 2. A failure while loading or playing
 * returns 1, with its message on standard error, and a finished run returns 0.
 */
#include "cli/TraceCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    R"(usage: orvanel-cli trace MOVIE.swf [--frames N]

Plays N frames of the movie from loading (the first is frame 1 as loaded; default 1) and prints
every line its scripts trace(), in order, on standard output. Warnings go to standard error.
A script's fscommand("quit") ends the run after its frame, as it closes the reference player.
)";

constexpr std::uint64_t kMaxFrames = 10'000'000;

}  // namespace

int RunTraceCommand(const std::vector<std::string>& args) {
    std::string movie;
    std::uint64_t frames = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--frames") {
            // A --frames with nothing after it parses the empty text. That parse fails and reports
            // the usage error before frames is ever used.
            const std::string text = i + 1 < args.size() ? args[++i] : "";
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), frames);
            if (error != std::errc() || end != text.data() + text.size() || frames < 1 ||
                frames > kMaxFrames) {
                std::fprintf(stderr, "orvanel-cli trace: --frames wants a number from 1 to %llu\n",
                             static_cast<unsigned long long>(kMaxFrames));
                return 2;
            }
        } else if (movie.empty() && !arg.starts_with("--")) {
            movie = arg;
        } else {
            std::fprintf(stderr, "orvanel-cli trace: unexpected argument \"%s\"\n\n%s", arg.c_str(),
                         kUsage);
            return 2;
        }
    }
    if (movie.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        // Frame 1 is the state that Reset leaves, so N frames take N - 1 Ticks. --frames 1 never
        // ticks and --frames 3 ticks twice, or fewer if a script quits first.
        auto loaded = swf::LoadMovieFile(movie);
        swf::TimelinePlayer player(loaded);
        // The reference's log ends every line, a text field's paragraph breaks (CR) included,
        // with a line feed.
        player.SetTraceSink([](const std::string& line) {
            // The line arrives as const, so it is copied before CRs are replaced. A traced "a\rb"
            // is printed as "a\nb\n".
            std::string shown = line;
            std::replace(shown.begin(), shown.end(), '\r', '\n');
            std::fwrite(shown.data(), 1, shown.size(), stdout);
            std::fputc('\n', stdout);
        });
        // The sink is in place from the first frame: load again with it.
        player.Reset();
        // fscommand("quit") closes the reference's player: no frame follows it.
        for (std::uint64_t i = 1; i < frames && !player.ScriptsQuit(); ++i) player.Tick();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanel-cli trace: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace cli
