/*
 * Runs a batch by forking one worker process per movie and collecting what each reports. RunBatch
 * takes plan indices from a queue and reports movies with a problem, already done, or already in
 * place, without starting anything for them. For the rest it forks up to Jobs workers; each child
 * runs RunWorker, which calls the conversion and sends tab-separated progress, warning and result
 * lines down one pipe while its standard error goes down another. The parent polls both pipes,
 * feeds complete lines to HandleLine and, when the report pipe ends, reaps the child in Finish,
 * which builds the outcome from the result line or from how the child ended. Signal handlers only
 * record stop requests; the main loop passes them on.
 */
#include "cli/BatchRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <system_error>

#include "cli/ConvertOutput.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Signals that come this close together are one stop request: a signal sent to the process
// group as well as to the process itself (as `timeout` and job runners do) arrives twice.
constexpr std::int64_t kOneRequestMs = 500;

// Distinct stop requests counted since RunBatch reset it; written by the handler and read by the
// main loop.
volatile sig_atomic_t stopRequests = 0;
volatile sig_atomic_t stopSignal = 0;  // the signal of the first request
// Monotonic time in milliseconds of the last request counted, against which a new signal is
// measured.
std::atomic<std::int64_t> lastRequestMs{0};
// In a worker process, the signal that asked it to stop, or 0; handed to the conversion as its
// stop request.
std::atomic<int> workerStop{0};
// Lock-free atomics can be read and written from a signal handler without blocking.
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

// Runs as a signal handler, so it only reads the monotonic clock and updates the counters. Signals
// at 1000, 1200 and 1600 ms give two requests: the one at 1200 is within 500 ms of 1000 and
// dropped, while the one at 1600 is not, since only counted signals move lastRequestMs.
void CountStopRequest(int signal) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t ms = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (stopRequests > 0 && ms - lastRequestMs < kOneRequestMs) return;
    lastRequestMs = ms;
    if (stopRequests == 0) stopSignal = signal;
    stopRequests = stopRequests + 1;
}
void StopWorker(int signal) {
    workerStop = signal;
}

// Escapes backslash, tab and newline so a field never holds the tab that separates fields or the
// newline that ends a line; a tab becomes a backslash followed by t.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Reverses Escape: a backslash followed by t or n becomes a tab or newline, followed by any other
// character becomes that character, and a lone backslash at the end is kept.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

// Always gives at least one field, so fields[0] exists even for an empty line; a, tab, tab, b
// gives three fields with the middle one empty. On the last field tab is npos and substr stops at
// the end of the line.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Retries on EINTR and partial writes; failures are dropped since nobody checks them.
void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the batch has gone; nobody is left to tell
        done += static_cast<size_t>(n);
    }
}

// Warnings go first so the parent has collected them all before the result line copies them. The
// result line has eight tab-separated fields: result, status, frames, total frames, seconds,
// output, codec and message, the count HandleLine requires. The input is not sent, as the parent
// knows it from the plan.
void SendResult(int fd, const FileResult& result) {
    std::string lines;
    for (const std::string& warning : result.Warnings)
        lines += "warning\t" + Escape(warning) + "\n";
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%d\t%d\t%d\t%.6f", static_cast<int>(result.Status),
                  result.Frames, result.TotalFrames, result.Seconds);
    lines += std::string("result\t") + numbers + "\t" + Escape(result.Output.string()) + "\t" +
             Escape(result.Codec) + "\t" + Escape(result.Message) + "\n";
    WriteAll(fd, lines);
}

// The parent's view of one running worker. Fd and ErrFd are the read ends of its report and
// standard-error pipes, and Buffer holds a report line not yet ended by a newline. Killed marks a
// second stop request. Started is in file time, to compare with the output's modification time;
// StartedAt is in steady time, for the limit.
struct Worker {
    size_t Index = 0;
    pid_t Pid = -1;
    int Fd = -1;
    fs::path Working;
    std::string Buffer;
    std::vector<std::string> Warnings;
    std::optional<FileResult> Result;
    int FramesDone = 0;
    bool Killed = false;
    // What the worker's libraries print on standard error: kept from the terminal, where it
    // would tear the progress bars, and shown only with a failure.
    int ErrFd = -1;
    std::string Said;
    fs::file_time_type Started = fs::file_time_type::clock::now();
    Clock::time_point StartedAt = Clock::now();
    // Killed because it ran past the time limit.
    bool TimedOut = false;
};

// Keeps the last few kilobytes a worker printed.
void Keep(Worker& worker, const char* text, size_t size) {
    // With 4000 bytes kept and 200 more printed, the first 104 are dropped, leaving the newest
    // 4096.
    constexpr size_t kKept = 4096;
    worker.Said.append(text, size);
    if (worker.Said.size() > kKept) worker.Said.erase(0, worker.Said.size() - kKept);
}

// Reads what is left of a worker's standard error, up to its end.
void DrainSaid(Worker& worker) {
    if (worker.ErrFd < 0) return;
    char chunk[4096];
    ssize_t n;
    // Blocks until end of file, which comes once the worker has exited: the parent closed its own
    // copy of the write end just after forking, so later workers never inherit it.
    while ((n = read(worker.ErrFd, chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        Keep(worker, chunk, static_cast<size_t>(n));
    }
    // Closed and marked -1 so that neither the poll loop nor a second call reads it again.
    close(worker.ErrFd);
    worker.ErrFd = -1;
}

// The last lines a failed worker printed, as warnings of its result.
void AddSaid(const Worker& worker, FileResult& result) {
    constexpr int kLines = 5;
    std::vector<std::string> lines;
    size_t end = worker.Said.size();
    // Walks backwards one line at a time, skipping empty lines, until five are found. For "a\nb\n"
    // the empty piece after the last newline is skipped, then b and a are taken, and inserting at
    // the front keeps them in the order a, b.
    while (end > 0 && static_cast<int>(lines.size()) < kLines) {
        size_t start = worker.Said.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string line = worker.Said.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!line.empty()) lines.insert(lines.begin(), line);
        // Steps back past the newline before start; at the start of Said the walk ends.
        end = start == 0 ? 0 : start - 1;
    }
    for (const std::string& line : lines)
        result.Warnings.push_back("the converter printed: " + line);
}

// False when the file is missing or its time cannot be read.
bool WrittenSince(const fs::path& path, fs::file_time_type since) {
    std::error_code error;
    fs::file_time_type written = fs::last_write_time(path, error);
    return !error && written >= since;
}

// Runs in the child after fork and never returns.
[[noreturn]] void RunWorker(const PlannedFile& file, const fs::path& working, int fd, pid_t parent,
                            const ConvertFunction& convert) {
    // SIGINT and SIGTERM set workerStop rather than ending the process, so the conversion can stop
    // after its current frame.
    struct sigaction stop {};
    stop.sa_handler = StopWorker;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    // With SIGPIPE ignored, a write to a batch that has gone fails instead of killing the worker.
    signal(SIGPIPE, SIG_IGN);
    // Ctrl-C at the terminal reaches the batch only, which decides what the workers do.
    setpgid(0, 0);
    // The worker gets SIGTERM if the batch dies; the getppid check covers a batch that died before
    // this call, when the worker already has another parent.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) workerStop = SIGTERM;
    // The batch blocked SIGINT and SIGTERM across fork so that the child never handled one with
    // the batch's handler; with the worker's handlers in place, every signal is unblocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    FileResult result;
    WorkerReport report(fd);
    try {
        result = convert(file, working, report, workerStop);
    } catch (const std::exception& error) {
        // A conversion that throws may leave its working file behind, so it is removed and the
        // exception becomes a failed result.
        std::error_code ignored;
        fs::remove(working, ignored);
        result.Status = FileStatus::Failed;
        result.Message = error.what();
    }
    SendResult(fd, result);
    // _exit skips the exit handlers, static destructors and stdio flushing that the child
    // inherited from the batch.
    _exit(0);
}

// A result with only status, input and message set; everything else keeps FileResult's defaults.
FileResult Outcome(const PlannedFile& file, FileStatus status, std::string message) {
    FileResult result;
    result.Status = status;
    result.Input = file.Input;
    result.Message = std::move(message);
    return result;
}

// Lines of an unknown kind or with the wrong number of fields are ignored; atoi gives 0 for text
// that is not a number.
void HandleLine(Worker& worker, const std::string& line, const PlannedFile& file,
                ProgressDisplay& display) {
    std::vector<std::string> fields = SplitTabs(line);
    if (fields[0] == "progress" && fields.size() == 3) {
        worker.FramesDone = std::atoi(fields[1].c_str());
        display.Advanced(static_cast<int>(worker.Index), worker.FramesDone,
                         std::atoi(fields[2].c_str()));
    } else if (fields[0] == "warning" && fields.size() == 2) {
        worker.Warnings.push_back(Unescape(fields[1]));
    } else if (fields[0] == "result" && fields.size() == 8) {
        FileResult result;
        result.Status = static_cast<FileStatus>(std::atoi(fields[1].c_str()));
        result.Frames = std::atoi(fields[2].c_str());
        result.TotalFrames = std::atoi(fields[3].c_str());
        result.Seconds = std::atof(fields[4].c_str());
        result.Input = file.Input;
        result.Output = Unescape(fields[5]);
        result.Codec = Unescape(fields[6]);
        result.Message = Unescape(fields[7]);
        // The result takes the warnings received so far, which SendResult placed before it.
        result.Warnings = worker.Warnings;
        worker.Result = std::move(result);
    }
}

// The outcome of a worker that has ended: its own report, or what its end says about it.
FileResult Finish(Worker& worker, const PlannedFile& file, int signal, int timeoutSeconds) {
    // Reaps the worker, retrying if a signal interrupts the wait, before its standard error is
    // drained to the end.
    int status = 0;
    while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    DrainSaid(worker);
    std::error_code ignored;
    // The working file and the path SoundPathFor gives for it are removed whatever the outcome.
    if (fs::exists(worker.Working, ignored)) fs::remove(worker.Working, ignored);
    fs::remove(SoundPathFor(worker.Working), ignored);
    // A worker that sent its result line is taken at its word; only a failure gets the end of what
    // it printed.
    if (worker.Result) {
        FileResult reported = *worker.Result;
        if (reported.Status == FileStatus::Failed) AddSaid(worker, reported);
        return reported;
    }

    FileResult result = Outcome(file, FileStatus::Failed, "");
    result.Frames = 0;
    // A worker killed by a second Ctrl-C may have moved its video into place just before.
    fs::path partial = PartialPathFor(file.Output);
    std::optional<AviFileFacts> facts;
    bool killed = worker.Killed || worker.TimedOut;
    // A worker killed by a second stop request or by the time limit may have finished just before.
    // An output written since it started that ReadAviFacts can read counts as converted, with all
    // its frames.
    if (killed && WrittenSince(file.Output, worker.Started) &&
        (facts = ReadAviFacts(file.Output))) {
        result.Status = FileStatus::Converted;
        result.Output = file.Output;
        result.Frames = result.TotalFrames = facts->Frames;
    } else if (worker.Killed && WrittenSince(partial, worker.Started) &&
               (facts = ReadAviFacts(partial))) {
        // Reached only after a second stop request: a partial file written since the start keeps
        // the frames done. A timed-out worker never takes this case and is reported as failed.
        result.Status = FileStatus::Interrupted;
        result.Output = partial;
        result.Frames = facts->Frames;
        result.Message = "stopped by " + StopCause(signal) + " after " +
                         std::to_string(facts->Frames) + " frames; the frames done so far are in " +
                         partial.string() + " (an incomplete video); " + file.Output.string() +
                         " was not written";
    } else if (worker.Killed) {
        result.Status = FileStatus::Interrupted;
        result.Message = "stopped at once by a second " + StopCause(signal) + " after " +
                         std::to_string(worker.FramesDone) +
                         " frames; its unfinished video was removed";
    } else if (worker.TimedOut) {
        result.Message = "gave up after " + std::to_string(timeoutSeconds) +
                         " seconds (--timeout) at frame " + std::to_string(worker.FramesDone) +
                         "; the movie may never finish drawing. Its unfinished video was "
                         "removed; give it more time with a larger --timeout";
    } else if (WIFSIGNALED(status)) {
        // A worker killed by any other signal is reported as crashed.
        result.Message = std::string("the converter crashed (") + strsignal(WTERMSIG(status)) +
                         ") after " + std::to_string(worker.FramesDone) +
                         " frames; no video was written. The movie may be damaged; please "
                         "report it with the file attached";
    } else {
        // The worker exited normally but sent no result line.
        result.Message = "the converter ended without a result (exit status " +
                         std::to_string(WEXITSTATUS(status)) + "); no video was written";
    }
    // Warnings collected before the worker ended are kept even without a result line.
    result.Warnings = worker.Warnings;
    if (result.Status == FileStatus::Failed) AddSaid(worker, result);
    return result;
}

}  // namespace

// One line per call, in the form HandleLine expects: progress, done, total.
void WorkerReport::Progress(int done, int total) {
    WriteAll(fd_, "progress\t" + std::to_string(done) + "\t" + std::to_string(total) + "\n");
}

// Returns the totals once every movie has been reported, after restoring the earlier SIGINT and
// SIGTERM handlers.
BatchTotals RunBatch(const BatchPlan& plan, const BatchOptions& options, ProgressDisplay& display,
                     const ConvertFunction& convert) {
    BatchTotals totals;
    auto count = [&](const FileResult& result) {
        switch (result.Status) {
            case FileStatus::Converted:
                ++totals.Converted;
                break;
            case FileStatus::Failed:
                ++totals.Failed;
                break;
            case FileStatus::Skipped:
                ++totals.Skipped;
                break;
            case FileStatus::Interrupted:
                ++totals.Interrupted;
                break;
        }
    };
    // Each outcome goes to the display first, then to the totals, then to OnResult.
    auto report = [&](size_t index, const FileResult& result) {
        display.Finished(static_cast<int>(index), result);
        count(result);
        if (options.OnResult) options.OnResult(result);
    };

    // The counters are reset so that a request counted in an earlier batch in the same process
    // does not stop this one; lastRequestMs is only compared once a request has been counted.
    stopRequests = 0;
    stopSignal = 0;
    struct sigaction onInterrupt {
    }, oldInt{}, oldTerm{};
    onInterrupt.sa_handler = CountStopRequest;
    sigemptyset(&onInterrupt.sa_mask);
    sigaction(SIGINT, &onInterrupt, &oldInt);
    sigaction(SIGTERM, &onInterrupt, &oldTerm);

    std::deque<size_t> pending;
    for (size_t i = 0; i < plan.Files.size(); ++i) pending.push_back(i);
    // Keyed by the read end of the report pipe, which the poll entries map back to.
    std::map<int, Worker> workers;  // by pipe
    // How many stop requests have been passed on to the workers.
    int forwarded = 0;
    // The batch's process ID keeps working file names apart between runs: index 3 of process 4242
    // is tagged 4242-3.
    const std::string tag = std::to_string(getpid());

    while (!pending.empty() || !workers.empty()) {
        // New workers start only while no stop has been requested and fewer than Jobs are running;
        // movies that need no worker are reported here and the next index is taken at once.
        while (stopRequests == 0 && !pending.empty() &&
               static_cast<int>(workers.size()) < options.Jobs) {
            size_t index = pending.front();
            pending.pop_front();
            const PlannedFile& file = plan.Files[index];
            std::error_code error;
            if (!file.Problem.empty()) {
                report(index, Outcome(file, FileStatus::Failed, file.Problem));
                continue;
            }
            if (!file.Done.empty()) {
                report(index, Outcome(file, FileStatus::Skipped, file.Done));
                continue;
            }
            // An existing output is kept unless --overwrite is given or Apply marked the movie
            // Replace; if existence cannot be checked, the movie is converted.
            if (!options.Overwrite && !file.Replace && fs::exists(file.Output, error)) {
                report(index, Outcome(file, FileStatus::Skipped,
                                      file.Output.string() +
                                          " already exists; add --overwrite to replace it"));
                continue;
            }
            int fds[2], errFds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) {
                report(index, Outcome(file, FileStatus::Failed,
                                      std::string("cannot start a worker: ") + strerror(errno)));
                continue;
            }
            if (pipe2(errFds, O_CLOEXEC) != 0) {
                close(fds[0]);
                close(fds[1]);
                report(index, Outcome(file, FileStatus::Failed,
                                      std::string("cannot start a worker: ") + strerror(errno)));
                continue;
            }
            Worker worker;
            worker.Index = index;
            worker.Fd = fds[0];
            worker.ErrFd = errFds[0];
            worker.Working = WorkingPathFor(file.Output, tag + "-" + std::to_string(index));
            // Buffered output is flushed so the child does not start with its own copy of
            // unwritten output.
            std::fflush(nullptr);
            sigset_t block, previous;
            sigemptyset(&block);
            sigaddset(&block, SIGINT);
            sigaddset(&block, SIGTERM);
            // SIGINT and SIGTERM stay blocked across fork, so the child cannot run
            // CountStopRequest before RunWorker installs its own handlers and unblocks them.
            sigprocmask(SIG_BLOCK, &block, &previous);
            pid_t parent = getpid();
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                close(errFds[0]);
                // The worker's standard error now goes to its own pipe.
                dup2(errFds[1], 2);
                // The child closes the read ends of the other workers' pipes that fork copied, so
                // it holds only its own.
                for (const auto& [fd, other] : workers) {
                    close(fd);
                    close(other.ErrFd);
                }
                RunWorker(file, worker.Working, fds[1], parent, convert);
            }
            // The parent restores its mask and closes the write ends, so each read end reaches end
            // of file once its worker exits.
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            close(fds[1]);
            close(errFds[1]);
            // The pipes of a worker that could not be forked are closed and its movie reported as
            // failed.
            if (pid < 0) {
                close(fds[0]);
                close(errFds[0]);
                report(index, Outcome(file, FileStatus::Failed,
                                      std::string("cannot start a worker: ") + strerror(errno)));
                continue;
            }
            worker.Pid = pid;
            display.Started(static_cast<int>(index), file.Input.filename().string());
            workers.emplace(fds[0], std::move(worker));
        }

        // The counters are read once, so this round acts on one consistent pair.
        const int requests = stopRequests;
        const int signal = stopSignal;
        // On the first request the pending movies are reported skipped and the workers get the
        // same signal, to stop after their current frame; from the second request on, every worker
        // is sent SIGKILL and marked Killed. With two Ctrl-Cs, the first round sends SIGINT and
        // moves forwarded from 0 to 1; the next sends SIGKILL and moves it from 1 to 2.
        if (requests > forwarded) {
            totals.StopSignal = signal;
            if (forwarded == 0) {
                for (size_t index : pending)
                    report(index,
                           Outcome(plan.Files[index], FileStatus::Skipped,
                                   "not started: the run was stopped by " + StopCause(signal)));
                pending.clear();
                if (!workers.empty())
                    display.Note("Stopping on " + StopCause(signal) +
                                 ": the files in progress keep the frames done so far. " +
                                 (signal == SIGINT ? "Press Ctrl-C" : "Send it") +
                                 " again to stop at once and remove them.");
            }
            for (auto& [fd, worker] : workers) {
                if (requests >= 2) worker.Killed = true;
                kill(worker.Pid, requests >= 2 ? SIGKILL : signal);
            }
            forwarded = requests;
        }
        // With nothing running, the outer loop ends unless movies are still pending.
        if (workers.empty()) continue;

        // A worker past the time limit is stuck (or far too slow): it is killed, and its end
        // is reported like any other.
        if (options.TimeoutSeconds > 0) {
            // Checked once per round, and poll waits at most 500 ms, so while workers are quiet a
            // worker past its limit is found within a round; one already killed is skipped.
            for (auto& [fd, worker] : workers) {
                if (worker.TimedOut || worker.Killed ||
                    Clock::now() - worker.StartedAt < std::chrono::seconds(options.TimeoutSeconds))
                    continue;
                worker.TimedOut = true;
                kill(worker.Pid, SIGKILL);
            }
        }

        // Each worker adds its report pipe and, while it is open, its standard-error pipe; owners
        // holds the worker key of every entry at the same index as fds.
        std::vector<pollfd> fds;
        std::vector<int> owners;  // the worker (by its report pipe) of each entry
        for (const auto& [fd, worker] : workers) {
            fds.push_back({fd, POLLIN, 0});
            owners.push_back(fd);
            if (worker.ErrFd >= 0) {
                fds.push_back({worker.ErrFd, POLLIN, 0});
                owners.push_back(fd);
            }
        }
        // A failed poll, as when a stop signal interrupts it, starts a new round so that the
        // request is handled first.
        if (poll(fds.data(), fds.size(), 500) < 0) continue;  // EINTR: look at Ctrl-C first
        for (size_t i = 0; i < fds.size(); ++i) {
            const pollfd& ready = fds[i];
            if (!(ready.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            auto found = workers.find(owners[i]);
            // A worker whose report pipe ended earlier in this round has already been erased, so
            // its standard-error entry is passed over.
            if (found == workers.end()) continue;  // finished earlier in this round
            Worker& worker = found->second;
            char chunk[4096];
            if (ready.fd == worker.ErrFd) {
                // A read error is ignored; end of file closes the pipe so it is no longer polled.
                ssize_t said = read(ready.fd, chunk, sizeof chunk);
                if (said > 0) {
                    Keep(worker, chunk, static_cast<size_t>(said));
                } else if (said == 0) {
                    close(worker.ErrFd);
                    worker.ErrFd = -1;
                }
                continue;
            }
            if (ready.fd != worker.Fd) continue;
            ssize_t n = read(ready.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                worker.Buffer.append(chunk, static_cast<size_t>(n));
                size_t newline;
                // Only complete lines are handled; a line split across reads waits in Buffer for
                // its newline.
                while ((newline = worker.Buffer.find('\n')) != std::string::npos) {
                    HandleLine(worker, worker.Buffer.substr(0, newline), plan.Files[worker.Index],
                               display);
                    worker.Buffer.erase(0, newline + 1);
                }
                continue;
            }
            // End of file or an error on the report pipe means the worker has finished or died;
            // its pipe is closed and Finish builds its outcome.
            close(ready.fd);
            FileResult result =
                Finish(worker, plan.Files[worker.Index], stopSignal, options.TimeoutSeconds);
            // The index is copied before erase destroys the worker that the reference points to.
            size_t index = worker.Index;
            workers.erase(ready.fd);
            report(index, result);
        }
    }

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return totals;
}

}  // namespace cli
