// Which files a convert run takes and where each one's video goes. Inputs are files or folders
// (searched recursively for *.swf); the whole list is sorted before a shard is taken, so that
// machines that each run one shard of the same archive split it without overlap or gaps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// Shard Index of Count: the files whose position in the sorted list, counted from 0, leaves
// Index when divided by Count.
struct Shard {
    int Index = 0;
    int Count = 1;
};

struct BatchRequest {
    std::vector<std::string> Inputs;
    std::optional<std::filesystem::path> Output;     // one input file only
    std::optional<std::filesystem::path> OutputDir;  // keeps folder inputs' sub-folders
    Shard Part;
};

struct PlannedFile {
    std::filesystem::path Input;
    std::filesystem::path Output;
    // Set when the file cannot be converted whatever happens (missing, clashing output...).
    std::string Problem;
    // Set when an earlier run's report shows this movie finished: why it is skipped.
    std::string Done;
    // The output is an earlier run's video of a movie that has changed since: replace it.
    bool Replace = false;
};

struct BatchPlan {
    std::vector<PlannedFile> Files;  // this shard's files, in sorted order
    std::vector<std::string> Warnings;
    int TotalFiles = 0;  // files of all shards
};

// Parses "I/N" with 0 <= I < N; nothing for anything else.
std::optional<Shard> ParseShard(const std::string& text);

BatchPlan PlanBatch(const BatchRequest& request);

// What decides whether two paths name the same file: the canonical path where there is one.
std::filesystem::path FileIdentity(const std::filesystem::path& path);

}  // namespace cli
