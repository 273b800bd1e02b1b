/*
 * Implements the convert command. Parse turns the arguments into a BatchRequest, ConvertSettings
 * and run options, throwing UsageError for anything that cannot run; RunConvertCommand turns that
 * into status 2 with a hint. It then plans the batch and, when a report file is named, lets the
 * report mark files already done. On --dry-run it lists the plan and stops; otherwise it runs the
 * batch with one ConvertMovie call per planned file, each on its own copy of the settings, and
 * maps the totals to an exit status.
 */
#include "cli/ConvertCommand.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "cli/BatchPlan.h"
#include "cli/BatchReport.h"
#include "cli/BatchRunner.h"
#include "cli/CodecOptions.h"
#include "cli/ConvertRun.h"
#include "cli/ConvertShapeOptions.h"
#include "cli/Progress.h"
#include "cli/ShardFromEnvironment.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    R"(usage: orvanel-cli convert MOVIE.swf|FOLDER... [options]

Converts Flash movies into AVI videos, frame by frame, at the movie's own speed unless
--frame-time or --fps says otherwise. Folders are searched, with their sub-folders, for *.swf
files.

  -o, --output FILE        the video's name (one movie only; default: the movie's name
                           with .avi, next to it)
  --output-dir DIR         put the videos in DIR, keeping the folders' sub-folders
  --codec CODE             compress with this compressor (four-character code, see
                           `orvanel-cli codecs`); default: uncompressed
  --codec-option KEY=VALUE a setting of that compressor, e.g. quality=8000 (repeatable)
  --frame-time MS          one video frame per movie frame, MS milliseconds each (40 gives
                           the player window's 25 frames per second); default: the rate in
                           the movie's header, exactly
  --fps N                  N video frames per second (25, 29.97, 30000/1001), each showing
                           the movie as it is at that time, so the video lasts as long
  --size WxH, --scale F    draw the stage at this size or F times its own (compressors get
                           it fitted to multiples of 16)
  --scale-mode MODE        exactFit stretches the stage over the picture (default); showAll
                           keeps its proportions, with black bars
  --quality Q              drawing quality: low, medium, high (default) or best
  --audio on|off|wav       the movie's sound as a track of the video (on, the default, when
                           the movie has sound), left out (off), or also written as NAME.wav
  --audio-codec pcm|mp3    the track as 16-bit PCM at 44.1 kHz stereo (default) or as MP3
  --audio-bitrate KBPS     MP3 bit rate in kbit/s (default 192)
  --from N, --to M         convert frames N to M only (counted from 0, M included)
  --frames header|actual   take the frame count from the file's header (default, as the
                           player window does) or count the movie's real frames
  --overwrite              replace existing videos (default: skip them)
  --jobs N                 convert N movies at once (default: the number of cores)
  --shard I/N              convert only every N-th movie of the sorted list, starting at
                           the I-th (0 <= I < N), to split an archive across machines
  --shard auto             take I and N from the scheduler: JOB_COMPLETION_INDEX (Kubernetes
                           Indexed Job, with --shard-count) or SLURM_ARRAY_TASK_ID and
                           SLURM_ARRAY_TASK_COUNT (Slurm job array, any first id)
  --shard-count N          the number of shards, for --shard auto
  --report FILE            append one JSON line per movie to FILE; a rerun with the same FILE
                           skips the movies it finished, unless the movie has changed since
                           (then its video is replaced) or the video is gone or altered
  --timeout SECONDS        give up on a movie that takes longer than this, removing its
                           unfinished video (default: no limit for one movie, 1800 for
                           each movie of a batch; 0: no limit)
  --dry-run                list what would be converted, and where to, and stop
  --quiet                  no progress bars; report only failures and the summary
  --json                   one JSON line per movie on standard output

Ctrl-C or SIGTERM stops drawing and keeps the frames done so far in NAME.partial.avi; a
second one stops at once and removes the unfinished videos.

Exit status: 0 nothing failed, 1 some movie failed or was stopped part-way, 2 bad usage,
130 stopped with Ctrl-C (SIGINT), 143 stopped with SIGTERM.
)";

// Kept apart from other exceptions so that only command-line mistakes give status 2 with the help
// hint.
struct UsageError {
    std::string Message;
};

// Jobs 0 means not given (DefaultJobs is used); an empty TimeoutSeconds means the default chosen
// by batch size; ShardCount only goes with AutoShard.
struct Arguments {
    BatchRequest Request;
    ConvertSettings Settings;
    int Jobs = 0;
    std::optional<int> TimeoutSeconds;
    bool DryRun = false;
    bool Quiet = false;
    bool Json = false;
    bool Help = false;
    bool AutoShard = false;
    std::optional<int> ShardCount;
    std::optional<fs::path> Report;
};

// The whole text must be a decimal int of at least lowest, with no upper bound but int's: "-1"
// fails for lowest 0, "12abc" fails, and a number too large for int fails.
int WholeNumber(const std::string& option, const std::string& text, int lowest) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < lowest)
        throw UsageError{option + " wants a whole number of at least " + std::to_string(lowest) +
                         ", got \"" + text + "\""};
    return value;
}

// Options are taken in the order given; a repeated option keeps its last value, except
// --codec-option and the inputs, which accumulate.
Arguments Parse(const std::vector<std::string>& args) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> attached;
        // Only "--" options take an attached value, split at the first '=': "--output=a=b.avi"
        // gives "a=b.avi". "-o=x" is not split and ends as an unknown option.
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            attached = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        // Without an attached value, the next argument is consumed by advancing i, so it is not
        // read again as an input.
        auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "-h" || arg == "--help") {
            parsed.Help = true;
        } else if (arg == "-o" || arg == "--output") {
            parsed.Request.Output = value();
        } else if (arg == "--output-dir") {
            parsed.Request.OutputDir = value();
        } else if (arg == "--codec") {
            parsed.Settings.Codec = value();
            // Only the code's length is checked here.
            if (parsed.Settings.Codec.empty() || parsed.Settings.Codec.size() > 4)
                throw UsageError{
                    "--codec wants a compressor's code of one to four characters, "
                    "as `orvanel-cli codecs` lists them"};
        } else if (arg == "--codec-option") {
            std::string option = value();
            try {
                // A bad key becomes a usage error before any movie is planned; whether the chosen
                // compressor offers the key is only known when its dialog is answered.
                CheckCodecOptionSyntax(option);
            } catch (const CodecOptionError& error) {
                throw UsageError{error.what()};
            }
            parsed.Settings.CodecOptions.push_back(option);
        } else if (arg == "--frame-time") {
            parsed.Settings.FrameTime = WholeNumber(arg, value(), 1);
        } else if (IsShapeOption(arg)) {
            try {
                // Shape options report bad values as invalid_argument, turned into a usage error
                // here like every other parse failure.
                ApplyShapeOption(arg, value(), parsed.Settings);
            } catch (const std::invalid_argument& error) {
                throw UsageError{error.what()};
            }
        } else if (arg == "--audio") {
            const std::string mode = value();
            if (mode != "on" && mode != "off" && mode != "wav")
                throw UsageError{"--audio wants on, off or wav, got \"" + mode + "\""};
            parsed.Settings.Audio = mode == "on"    ? AudioMode::On
                                    : mode == "off" ? AudioMode::Off
                                                    : AudioMode::Wav;
        } else if (arg == "--audio-codec") {
            const std::string codec = value();
            if (codec != "pcm" && codec != "mp3")
                throw UsageError{"--audio-codec wants pcm or mp3, got \"" + codec + "\""};
            parsed.Settings.AudioMp3 = codec == "mp3";
        } else if (arg == "--audio-bitrate") {
            parsed.Settings.AudioBitRateKbps = WholeNumber(arg, value(), 8);
            // Together with the lower bound of 8 in WholeNumber, this leaves 8..320.
            if (parsed.Settings.AudioBitRateKbps > 320)
                throw UsageError{"--audio-bitrate wants kbit/s up to 320, MP3's highest rate"};
        } else if (arg == "--from") {
            parsed.Settings.From = WholeNumber(arg, value(), 0);
        } else if (arg == "--to") {
            parsed.Settings.To = WholeNumber(arg, value(), 0);
        } else if (arg == "--frames") {
            std::string source = value();
            if (source != "header" && source != "actual")
                throw UsageError{"--frames wants header or actual, got \"" + source + "\""};
            parsed.Settings.Frames =
                source == "header" ? FrameCountSource::Header : FrameCountSource::Actual;
        } else if (arg == "--overwrite") {
            parsed.Settings.Overwrite = true;
        } else if (arg == "--jobs" || arg == "-j") {
            parsed.Jobs = WholeNumber(arg, value(), 1);
        } else if (arg == "--shard") {
            std::string text = value();
            // A later "--shard I/N" sets AutoShard back to false, so the last --shard decides.
            parsed.AutoShard = text == "auto";
            if (parsed.AutoShard) continue;
            std::optional<Shard> shard = ParseShard(text);
            if (!shard)
                throw UsageError{
                    "--shard wants I/N with 0 <= I < N (for example 0/4 to 3/4) or auto, "
                    "got \"" +
                    text + "\""};
            parsed.Request.Part = *shard;
        } else if (arg == "--shard-count") {
            parsed.ShardCount = WholeNumber(arg, value(), 1);
        } else if (arg == "--report") {
            parsed.Report = value();
            if (parsed.Report->empty()) throw UsageError{"--report needs a file name"};
        } else if (arg == "--timeout") {
            parsed.TimeoutSeconds = WholeNumber(arg, value(), 0);
        } else if (arg == "--dry-run") {
            parsed.DryRun = true;
        } else if (arg == "--quiet" || arg == "-q") {
            parsed.Quiet = true;
        } else if (arg == "--json") {
            parsed.Json = true;
        } else if (arg.starts_with("-") && arg != "-") {
            throw UsageError{"unknown option " + arg};
        } else {
            parsed.Request.Inputs.push_back(arg);
        }
    }
    // Returning before the cross-checks lets --help work on an otherwise incomplete command line;
    // errors thrown inside the loop still come first.
    if (parsed.Help) return parsed;
    if (parsed.ShardCount && !parsed.AutoShard)
        throw UsageError{"--shard-count goes with --shard auto; --shard I/N names the count"};
    if (parsed.AutoShard) {
        try {
            // Read after the loop so that --shard-count may come before or after --shard auto.
            parsed.Request.Part = ShardFromEnvironment(ProcessEnvironment(), parsed.ShardCount);
        } catch (const std::invalid_argument& error) {
            throw UsageError{error.what()};
        }
    }
    if (parsed.Request.Inputs.empty()) throw UsageError{"name at least one movie or folder"};
    if (parsed.Request.Output && parsed.Request.OutputDir)
        throw UsageError{"-o and --output-dir cannot be used together"};
    // -o needs exactly one input, and that input must not be a folder.
    if (parsed.Request.Output &&
        (parsed.Request.Inputs.size() != 1 || fs::is_directory(parsed.Request.Inputs[0])))
        throw UsageError{"-o names the video of one movie; for several use --output-dir"};
    if (!parsed.Settings.CodecOptions.empty() && parsed.Settings.Codec.empty())
        throw UsageError{"--codec-option needs --codec"};
    try {
        CheckShapeOptions(parsed.Settings);
    } catch (const std::invalid_argument& error) {
        throw UsageError{error.what()};
    }
    // Checked only when both are given; equal values are allowed and give a single frame.
    if (parsed.Settings.From && parsed.Settings.To && *parsed.Settings.From > *parsed.Settings.To)
        throw UsageError{"--from " + std::to_string(*parsed.Settings.From) + " comes after --to " +
                         std::to_string(*parsed.Settings.To)};
    return parsed;
}

// hardware_concurrency returns 0 when the count is unknown; one job is used then.
int DefaultJobs() {
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args) {
    Arguments arguments;
    try {
        arguments = Parse(args);
    } catch (const UsageError& error) {
        std::fprintf(stderr,
                     "orvanel-cli convert: %s\n(`orvanel-cli convert --help` shows "
                     "the options)\n",
                     error.Message.c_str());
        return 2;
    }
    if (arguments.Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // TotalFiles counts every movie found, while Files holds only this shard's share. No movies at
    // all is a usage error; an empty shard only gets a note below and goes on to the summary.
    BatchPlan plan = PlanBatch(arguments.Request);
    for (const std::string& warning : plan.Warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    if (plan.TotalFiles == 0) {
        std::fprintf(stderr,
                     "orvanel-cli convert: no movies to convert; name .swf files or "
                     "folders that hold some\n");
        return 2;
    }
    std::optional<BatchReport> report;
    if (arguments.Report) {
        try {
            // A report that cannot be opened stops the run with status 2 before any conversion.
            report.emplace(*arguments.Report);
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "orvanel-cli convert: %s\n", error.what());
            return 2;
        }
        // Applied before the dry run so that the listing shows which files the report already
        // counts as done.
        report->Apply(plan);
    }
    if (arguments.DryRun) {
        // Each file shows its problem first, else why it counts as done, else "input -> output".
        for (const PlannedFile& file : plan.Files) {
            if (!file.Problem.empty())
                std::printf("%s: %s\n", file.Input.c_str(), file.Problem.c_str());
            else if (!file.Done.empty())
                std::printf("%s: %s\n", file.Input.c_str(), file.Done.c_str());
            else
                std::printf("%s -> %s\n", file.Input.c_str(), file.Output.c_str());
        }
        return 0;
    }

    ProgressOptions shown;
    shown.Quiet = arguments.Quiet;
    shown.Json = arguments.Json;
    // Bars are drawn only when stderr is a terminal and --quiet is not given.
    shown.Bars = !arguments.Quiet && isatty(fileno(stderr));
    ProgressDisplay display(shown, stderr, stdout);
    if (plan.Files.empty())
        display.Note("shard " + std::to_string(arguments.Request.Part.Index) + "/" +
                     std::to_string(arguments.Request.Part.Count) + " holds none of the " +
                     std::to_string(plan.TotalFiles) + " movies");

    BatchOptions options;
    options.Jobs = arguments.Jobs > 0 ? arguments.Jobs : DefaultJobs();
    options.Overwrite = arguments.Settings.Overwrite;
    // One movie may take as long as it takes; in a batch a stuck movie must not hold its slot
    // for ever.
    constexpr int kBatchTimeoutSeconds = 30 * 60;
    // An explicit --timeout wins, 0 included. Otherwise the limit is 1800 s when this shard plans
    // more than one file and 0 for a single file.
    options.TimeoutSeconds =
        arguments.TimeoutSeconds.value_or(plan.Files.size() > 1 ? kBatchTimeoutSeconds : 0);
    if (report)
        options.OnResult = [&report, &display](const FileResult& result) {
            std::string error = report->Record(result);
            if (!error.empty()) display.Note("warning: " + error);
        };
    const ConvertSettings& settings = arguments.Settings;
    BatchTotals totals = RunBatch(
        plan, options, display,
        [&settings](const PlannedFile& file, const fs::path& working, WorkerReport& progress,
                    const StopRequest& stop) {
            // Copied per file so that one file's replacement flag does not carry over to the
            // others; Overwrite is on when --overwrite was given or the plan marks this file for
            // replacement.
            ConvertSettings own = settings;
            own.Overwrite = settings.Overwrite || file.Replace;
            return ConvertMovie(
                file, working, own,
                [&progress](int done, int total) { progress.Progress(done, total); }, stop);
        });
    display.Summary(totals.Converted, totals.Failed, totals.Skipped, totals.Interrupted);
    // As a shell reports a program ended by that signal: 130 for Ctrl-C, 143 for SIGTERM.
    if (totals.StopSignal != 0) return 128 + totals.StopSignal;
    // A stopped part-way movie counts like a failure: status 1.
    return totals.Failed > 0 || totals.Interrupted > 0 ? 1 : 0;
}

}  // namespace cli
