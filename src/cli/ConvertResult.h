// What became of one movie of a convert run, as the summary, the progress display and --json
// report it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cli {

enum class FileStatus {
    Converted,    // the output is complete
    Failed,       // no output was written; Message says why and what to do
    Skipped,      // not attempted (output exists, or the run was stopped before this file)
    Interrupted,  // stopped part-way; Message says what was kept
};

const char* StatusName(FileStatus status);

// What a stop by this signal is called in messages: "Ctrl-C (SIGINT)", "SIGTERM".
std::string StopCause(int signal);

struct FileResult {
    FileStatus Status = FileStatus::Failed;
    std::filesystem::path Input;
    std::filesystem::path Output;  // where the video is, when one was kept
    int Frames = 0;                // frames written
    int TotalFrames = 0;           // frames the run meant to write
    double Seconds = 0;
    std::string Codec;  // empty for uncompressed
    std::string Message;
    std::vector<std::string> Warnings;
};

}  // namespace cli
