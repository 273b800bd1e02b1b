// Small movies with scripts for the script engine's tests, and what they trace.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

// `new flash.<package>.<name>(...)` with the arguments already pushed (last first) and counted.
inline std::string NewFlash(const std::string& package, const std::string& name) {
    return "push \"flash\"; getVariable; push \"" + package + "\"; getMember; push \"" + name +
           "\"; newMethod;";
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

// A frame builder that adds a DoAction with `listing`.
inline std::function<void(SwfBuilder&)> Actions(const std::string& listing) {
    return [listing](SwfBuilder& b) { b.DoAction(Assemble(listing)); };
}

// PlaceObject2 of a new named sprite with clip event handlers, each running its listing. The
// all-events field is written as given, or as the union of the handlers' events when absent.
inline Bytes PlaceWithHandlers(std::uint16_t depth, std::uint16_t character,
                               const std::string& name,
                               const std::vector<std::pair<std::uint32_t, std::string>>& handlers,
                               std::optional<std::uint32_t> allEvents = std::nullopt) {
    Bytes body{0x80 | 0x20 | 0x02};
    auto u16 = [&](std::uint32_t v) {
        body.push_back(static_cast<std::uint8_t>(v));
        body.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(depth);
    u16(character);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    u16(0);
    std::uint32_t all = 0;
    for (const auto& [events, listing] : handlers) all |= events;
    u32(allEvents.value_or(all));
    for (const auto& [events, listing] : handlers) {
        Bytes code = Assemble(listing);
        code.push_back(0);
        u32(events);
        u32(static_cast<std::uint32_t>(code.size()));
        body.insert(body.end(), code.begin(), code.end());
    }
    u32(0);
    return body;
}

// The same with handlers that each trace their text.
inline Bytes PlaceWithEvents(std::uint16_t depth, std::uint16_t character, const std::string& name,
                             const std::vector<std::pair<std::uint32_t, std::string>>& handlers,
                             std::optional<std::uint32_t> allEvents = std::nullopt) {
    std::vector<std::pair<std::uint32_t, std::string>> tracing;
    for (const auto& [events, text] : handlers)
        tracing.emplace_back(events, "push \"" + text + "\"; trace");
    return PlaceWithHandlers(depth, character, name, tracing, allEvents);
}

}  // namespace tesmarin::test
