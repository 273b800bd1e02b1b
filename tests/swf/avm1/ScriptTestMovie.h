// Small movies with scripts for the script engine's tests, and what they trace.
#pragma once

#include <string>
#include <vector>

#include "support/ActionAssembler.h"
#include "support/SwfBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"

namespace tesmarin::test {

// A movie of the given version whose root frames carry these listings (one DoAction each).
inline Bytes ScriptMovie(std::uint8_t version, const std::vector<std::string>& frames) {
    SwfBuilder b(version, {0, 2000, 0, 2000}, 12, static_cast<std::uint16_t>(frames.size()));
    for (const std::string& listing : frames) {
        b.DoAction(Assemble(listing));
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

// The trace() lines of `ticks` + 1 frames of play from loading.
inline std::vector<std::string> TraceOf(const Bytes& movie, int ticks = 0) {
    std::vector<std::string> lines;
    swf::TimelinePlayer player(swf::LoadMovie(movie));
    player.SetTraceSink([&](const std::string& line) { lines.push_back(line); });
    player.Reset();
    for (int i = 0; i < ticks; ++i) player.Tick();
    return lines;
}

}  // namespace tesmarin::test
