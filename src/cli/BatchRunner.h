// Runs a planned batch: each movie is converted in a worker process of its own, up to Jobs at a
// time, so that movies are independent (a movie that crashes the player costs only its own
// file) and run in parallel on several cores. Workers report progress and their outcome through
// a pipe; Ctrl-C is passed on to the workers, which stop after the frame in progress (see
// ConvertRun.h); a second Ctrl-C ends them at once and removes their unfinished files.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

#include "cli/BatchPlan.h"
#include "cli/ConvertResult.h"
#include "cli/Progress.h"

namespace cli {

// What a worker's conversion reports while it runs.
class WorkerReport {
  public:
    explicit WorkerReport(int fd) : fd_(fd) {}
    void Progress(int done, int total);

  private:
    int fd_;
};

// Converts one movie inside a worker: writes to working and moves the result to file.Output
// only when complete; stops early once stop becomes true.
using ConvertFunction =
    std::function<FileResult(const PlannedFile& file, const std::filesystem::path& working,
                             WorkerReport& report, const std::atomic<bool>& stop)>;

struct BatchOptions {
    int Jobs = 1;
    bool Overwrite = false;
};

struct BatchTotals {
    int Converted = 0;
    int Failed = 0;
    int Skipped = 0;
    int Interrupted = 0;
    bool StoppedByUser = false;
};

BatchTotals RunBatch(const BatchPlan& plan, const BatchOptions& options, ProgressDisplay& display,
                     const ConvertFunction& convert);

}  // namespace cli
