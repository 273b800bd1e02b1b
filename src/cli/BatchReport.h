// The report a batch keeps with --report FILE: one JSON line per movie (the line --json prints,
// plus the size and modification time the movie had when it was converted and the size of its
// video), appended as each movie ends, one write per line. A rerun with the same report skips
// the movies it shows finished, as long as their videos are still in place as written and the
// movies unchanged; a movie changed since is converted again, replacing its old video.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "cli/BatchPlan.h"
#include "cli/ConvertResult.h"

namespace cli {

// What tells a movie file apart from a changed copy of itself.
struct SourceStamp {
    std::uintmax_t Size = 0;
    std::int64_t ModifiedNs = 0;  // since the epoch
    bool operator==(const SourceStamp&) const = default;
};

std::optional<SourceStamp> StampOf(const std::filesystem::path& path);

class BatchReport {
  public:
    // Opens the report, creating it, and reads what earlier runs recorded in it. Throws
    // std::runtime_error when it cannot be opened or read.
    explicit BatchReport(const std::filesystem::path& file);
    ~BatchReport();
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;

    // Marks the planned movies an earlier run finished (Done) or whose movie changed since
    // (Replace), and notes each movie's stamp as it is before conversion.
    void Apply(BatchPlan& plan);
    // Appends one movie's outcome; returns an error message, empty when written.
    std::string Record(const FileResult& result);

  private:
    struct Finished {
        std::filesystem::path Output;
        std::uintmax_t OutputSize = 0;
        SourceStamp Source;
    };
    void Read(const std::string& text);

    std::filesystem::path file_;
    int fd_ = -1;
    std::map<std::filesystem::path, Finished> finished_;  // by the movie's identity
    std::map<std::filesystem::path, SourceStamp> stamps_;
};

}  // namespace cli
