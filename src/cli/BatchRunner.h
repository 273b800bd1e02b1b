// Runs a planned batch: each movie is converted in a worker process of its own, up to Jobs at a
// time, so that movies are independent (a movie that crashes the player costs only its own
// file) and run in parallel on several cores. Workers report progress and their outcome through
// a pipe. A stop request (SIGINT, as Ctrl-C sends, or SIGTERM) is passed on to the workers,
// which stop after the frame in progress (see ConvertRun.h); a second one ends them at once and
// removes their unfinished files. Signals that arrive together, as one sent to the process
// group and to the process does, are one request. A worker that runs past the time limit is
// killed and its movie reported as failed.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

#include "cli/BatchPlan.h"
#include "cli/ConvertResult.h"
#include "cli/ConvertRun.h"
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
// only when complete; stops early once stop holds a signal.
using ConvertFunction =
    std::function<FileResult(const PlannedFile& file, const std::filesystem::path& working,
                             WorkerReport& report, const StopRequest& stop)>;

struct BatchOptions {
    int Jobs = 1;
    bool Overwrite = false;
    int TimeoutSeconds = 0;  // per movie; 0: no limit
    // Called with each movie's outcome as it is known, after the display has shown it.
    std::function<void(const FileResult&)> OnResult;
};

struct BatchTotals {
    int Converted = 0;
    int Failed = 0;
    int Skipped = 0;
    int Interrupted = 0;
    int StopSignal = 0;  // the signal that stopped the run; 0 when none did
};

BatchTotals RunBatch(const BatchPlan& plan, const BatchOptions& options, ProgressDisplay& display,
                     const ConvertFunction& convert);

}  // namespace cli
