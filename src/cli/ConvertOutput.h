// How a conversion's file reaches its final name. The video is written under a name that says it
// is incomplete, in the output's own folder, and moved to the final name only once it is whole,
// so a failed, stopped or killed conversion never leaves a file that looks finished.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cli {

// "<folder>/<name>.incomplete-<tag>.avi"; the .avi ending keeps the container readable by
// tools that go by the name.
std::filesystem::path WorkingPathFor(const std::filesystem::path& output, const std::string& tag);
// The WAV file that goes with a video (--audio wav), working or final: its name with ".wav".
std::filesystem::path SoundPathFor(const std::filesystem::path& video);
// "<folder>/<name>.partial.avi": where a stopped conversion keeps the frames done so far.
std::filesystem::path PartialPathFor(const std::filesystem::path& output);

// Frames and frame size an AVI file's main header gives, once the file's outer chunk checks out
// (signature, and a length that the file's size bears out); nothing for a file that is missing,
// truncated or no AVI at all. Files past the first segment report the total of their extended
// header, or, without one, the first segment's count.
struct AviFileFacts {
    int Frames = 0;
    int Width = 0;
    int Height = 0;
    bool MoreSegments = false;  // further segments whose frames the count leaves out
};
std::optional<AviFileFacts> ReadAviFacts(const std::filesystem::path& path);

// Moves from to to. Without replace an existing to is kept and false is returned; errors
// (another file system, no permission) are thrown as std::filesystem::filesystem_error.
bool MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to,
                   bool replace);

}  // namespace cli
