#include "cli/ConvertOutput.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace cli {

namespace fs = std::filesystem;

namespace {

std::uint32_t Le32(const char* p) {
    auto u = [p](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

// The total frame count of an OpenDML file, from the "dmlh" chunk of the "odml" list among the
// header list's chunks; in is positioned right after the main header's first 40 data bytes.
std::optional<std::uint32_t> OpenDmlTotalFrames(std::ifstream& in, std::uint32_t hdrlSize) {
    const std::uint64_t hdrlEnd = 20 + std::uint64_t{hdrlSize};
    std::uint64_t at = 24 + 8 + 56;  // past "avih" and its 56 bytes
    std::array<char, 24> chunk{};
    while (at + chunk.size() <= hdrlEnd) {
        if (!in.seekg(static_cast<std::streamoff>(at)) || !in.read(chunk.data(), chunk.size()))
            return std::nullopt;
        std::uint32_t size = Le32(chunk.data() + 4);
        if (std::string(chunk.data(), 4) == "LIST" && std::string(chunk.data() + 8, 4) == "odml" &&
            std::string(chunk.data() + 12, 4) == "dmlh" && Le32(chunk.data() + 16) >= 4)
            return Le32(chunk.data() + 20);
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

fs::path WorkingPathFor(const fs::path& output, const std::string& tag) {
    fs::path name = output.filename();
    name.replace_extension();
    return output.parent_path() / (name.string() + ".incomplete-" + tag + ".avi");
}

fs::path SoundPathFor(const fs::path& video) {
    return fs::path(video).replace_extension(".wav");
}

fs::path PartialPathFor(const fs::path& output) {
    fs::path name = output.filename();
    name.replace_extension();
    return output.parent_path() / (name.string() + ".partial.avi");
}

std::optional<AviFileFacts> ReadAviFacts(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 12> riff{};
    if (!in.read(riff.data(), riff.size())) return std::nullopt;
    if (std::string(riff.data(), 4) != "RIFF" || std::string(riff.data() + 8, 4) != "AVI ")
        return std::nullopt;
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    std::uint64_t riffEnd = std::uint64_t{Le32(riff.data() + 4)} + 8;
    if (error || riffEnd > size) return std::nullopt;

    // The main header sits in the first list, right after the list's type: "LIST" n "hdrl"
    // "avih" n, then microseconds per frame, rate, padding, flags and the total frame count.
    std::array<char, 12 + 8 + 40> head{};
    if (!in.read(head.data(), head.size())) return std::nullopt;
    if (std::string(head.data(), 4) != "LIST" || std::string(head.data() + 8, 4) != "hdrl" ||
        std::string(head.data() + 12, 4) != "avih")
        return std::nullopt;
    const char* avih = head.data() + 20;
    AviFileFacts facts;
    facts.Frames = static_cast<int>(Le32(avih + 16));
    facts.Width = static_cast<int>(Le32(avih + 32));
    facts.Height = static_cast<int>(Le32(avih + 36));
    facts.MoreSegments = riffEnd + 8 <= size;
    if (facts.MoreSegments) {
        if (std::optional<std::uint32_t> total = OpenDmlTotalFrames(in, Le32(head.data() + 4))) {
            facts.Frames = static_cast<int>(*total);
            facts.MoreSegments = false;
        }
    }
    return facts;
}

bool MoveIntoPlace(const fs::path& from, const fs::path& to, bool replace) {
    if (replace) {
        fs::rename(from, to);
        return true;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw fs::filesystem_error("cannot move the finished video into place", from, to,
                                   std::error_code(errno, std::generic_category()));
    // File systems without a no-replace rename: a hard link fails just as atomically when the
    // name is taken.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throw fs::filesystem_error("cannot move the finished video into place", from, to,
                                   std::error_code(errno, std::generic_category()));
    }
    fs::remove(from);
    return true;
}

}  // namespace cli
