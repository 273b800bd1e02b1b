// `orvanel-cli convert` on many movies at once, through the real binary: folders, parallel
// workers, shards, clashing outputs, usage errors and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>

#include "cli/ConvertTestSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace convert_test;
using tesmarin::test::TempFolder;
namespace fs = std::filesystem;

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.Name;
}

int Count(const std::vector<std::string>& values, const std::string& value) {
    return static_cast<int>(std::count(values.begin(), values.end(), value));
}

// An archive with good movies in sub-folders, broken ones beside them, and a file that is no
// movie at all and must be left alone.
struct Archive {
    std::vector<std::string> Good{"a/one.swf", "a/deep/two.swf", "b/three.SWF"};
    std::vector<std::string> Bad{"b/garbage.swf", "empty.swf", "a/truncated.swf"};
};

void WriteArchive(const fs::path& root, const Archive& archive) {
    int frames = 4;
    for (const std::string& name : archive.Good)
        WriteBytes(root / name, MovingSquareMovie(frames++, 64, 48));
    WriteBytes(root / "b/garbage.swf", Bytes(300, 'g'));
    WriteBytes(root / "empty.swf", Bytes{});
    Bytes truncated = MovingSquareMovie(4, 64, 48);
    truncated.resize(12);
    WriteBytes(root / "a/truncated.swf", truncated);
    WriteBytes(root / "a/notes.txt", Bytes(10, 'n'));
}

TEST(Batch, ConvertsTheGoodMoviesAndReportsTheBadOnes) {
    TempFolder folder;
    fs::path archive = fs::path(folder.Path()) / "archive";
    fs::path out = fs::path(folder.Path()) / "out";
    Archive files;
    WriteArchive(archive, files);

    CliRun run = RunCli(
        {"convert", archive.string(), "--output-dir", out.string(), "--jobs", "2", "--json"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    std::vector<std::string> statuses = JsonField(run.Out, "status");
    EXPECT_EQ(Count(statuses, "converted"), 3) << run.Out;
    EXPECT_EQ(Count(statuses, "failed"), 3) << run.Out;
    EXPECT_EQ(statuses.size(), 6u) << run.Out;
    EXPECT_NE(run.Err.find("3 converted, 3 failed, 0 skipped"), std::string::npos) << run.Err;

    int frames = 4;
    for (const std::string& name : files.Good) {
        fs::path video = (out / name).replace_extension(".avi");
        std::optional<AviVideoFacts> facts = ProbeAviVideo(video.string());
        ASSERT_TRUE(facts) << video;
        EXPECT_EQ(facts->frames, frames++) << video;
    }
    for (const std::string& name : files.Bad) {
        EXPECT_NE(run.Err.find((archive / name).string() + ": "), std::string::npos)
            << name << " is not named in\n"
            << run.Err;
        EXPECT_FALSE(fs::exists((out / name).replace_extension(".avi")));
    }
    EXPECT_TRUE(FilesNamed(out, "incomplete").empty());
    EXPECT_TRUE(FilesNamed(out, "notes").empty());

    // Run again: the finished videos are kept and skipped, the bad movies fail again.
    CliRun again = RunCli(
        {"convert", archive.string(), "--output-dir", out.string(), "--jobs", "2", "--json"});
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_EQ(Count(JsonField(again.Out, "status"), "skipped"), 3) << again.Out;
}

TEST(Batch, AllGoodMeansExitZero) {
    TempFolder folder;
    for (const char* name : {"x.swf", "y.swf", "z.swf"})
        WriteBytes(folder.File(name), MovingSquareMovie(3, 32, 32));
    CliRun run = RunCli({"convert", folder.File("x.swf"), folder.File("y.swf"),
                         folder.File("z.swf"), "--jobs", "2", "--quiet"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    for (const char* name : {"x.avi", "y.avi", "z.avi"}) EXPECT_TRUE(fs::exists(folder.File(name)));
    // --quiet reports no converted movie, only the summary.
    EXPECT_EQ(run.Err, "3 converted, 0 failed, 0 skipped\n");
}

// A movie that crashes its worker costs only its own video: the crash is reported with the
// movie's name, its unfinished video is removed, and the next movie is converted all the same.
TEST(Batch, AWorkerThatCrashesCostsOnlyItsOwnMovie) {
    TempFolder folder;
    WriteBytes(folder.File("a_long.swf"), MovingSquareMovie(3000, 320, 240));
    WriteBytes(folder.File("b_short.swf"), MovingSquareMovie(3, 32, 32));
    // Under AddressSanitizer the worker would catch the signal and exit with a status instead
    // of crashing; the test is about a real crash.
    setenv("ASAN_OPTIONS", "handle_segv=0", 1);
    bool crashed = false;
    CliRun run = RunCliWith({"convert", folder.Path(), "--jobs", "1", "--codec", "MJPG", "--json"},
                            [&](pid_t cli) {
                                if (!FileGrowing(folder.Path(), "a_long.incomplete", 100 * 1024))
                                    return false;
                                for (pid_t worker : ChildrenOf(cli))
                                    crashed |= kill(worker, SIGSEGV) == 0;
                                return crashed;
                            });
    ASSERT_TRUE(crashed);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(JsonField(run.Out, "status"), (std::vector<std::string>{"failed", "converted"}))
        << run.Out;
    EXPECT_NE(run.Err.find("a_long.swf: the converter crashed"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(folder.File("a_long.avi")));
    EXPECT_TRUE(FilesNamed(folder.Path(), "incomplete").empty());
    EXPECT_TRUE(FilesNamed(folder.Path(), "partial").empty());
    std::optional<AviVideoFacts> facts = ProbeAviVideo(folder.File("b_short.avi"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frames, 3);
}

// A movie whose worker hangs (here: is stopped) is given up after --timeout: reported with the
// reason, its unfinished video removed, and the next movie converted all the same.
TEST(Batch, AWorkerPastTheTimeLimitIsKilledAndItsMovieFails) {
    TempFolder folder;
    WriteBytes(folder.File("a_long.swf"), MovingSquareMovie(3000, 320, 240));
    WriteBytes(folder.File("b_short.swf"), MovingSquareMovie(3, 32, 32));
    bool stopped = false;
    CliRun run = RunCliWith({"convert", folder.Path(), "--jobs", "1", "--timeout", "4", "--json"},
                            [&](pid_t cli) {
                                if (!FileGrowing(folder.Path(), "a_long.incomplete", 100 * 1024))
                                    return false;
                                for (pid_t worker : ChildrenOf(cli))
                                    stopped |= kill(worker, SIGSTOP) == 0;
                                return stopped;
                            });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(JsonField(run.Out, "status"), (std::vector<std::string>{"failed", "converted"}))
        << run.Out;
    EXPECT_NE(run.Err.find("a_long.swf: gave up after 4 seconds (--timeout)"), std::string::npos)
        << run.Err;
    EXPECT_FALSE(fs::exists(folder.File("a_long.avi")));
    EXPECT_TRUE(FilesNamed(folder.Path(), "incomplete").empty());
    std::optional<AviVideoFacts> facts = ProbeAviVideo(folder.File("b_short.avi"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frames, 3);
}

// Two movies whose videos would land on the same name: the first in sorted order is converted,
// the other fails with a message naming both, on every shard alike.
TEST(Batch, ClashingOutputsFailInsteadOfOverwritingEachOther) {
    TempFolder folder;
    WriteBytes(folder.File("a/clip.swf"), MovingSquareMovie(3, 32, 32));
    WriteBytes(folder.File("b/clip.swf"), MovingSquareMovie(5, 32, 32));
    std::string out = folder.File("out");
    CliRun run = RunCli({"convert", folder.File("b/clip.swf"), folder.File("a/clip.swf"),
                         "--output-dir", out, "--json"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    std::optional<AviVideoFacts> facts = ProbeAviVideo(out + "/clip.avi");
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frames, 3);
    EXPECT_NE(run.Err.find("would also be written from " + folder.File("a/clip.swf")),
              std::string::npos)
        << run.Err;
}

// --shard I/N takes every N-th movie of the sorted list from the I-th on: the shards of one N
// split the archive with nothing missed and nothing twice.
struct ShardCase {
    const char* Name;
    int Count;
};

void PrintTo(const ShardCase& c, std::ostream* out) {
    *out << c.Name;
}

class Shards : public testing::TestWithParam<ShardCase> {};

std::vector<std::string> PlannedInputs(const std::string& dryRun) {
    std::vector<std::string> inputs;
    std::istringstream lines(dryRun);
    for (std::string line; std::getline(lines, line);)
        inputs.push_back(line.substr(0, line.find(" -> ")));
    return inputs;
}

TEST_P(Shards, SplitTheSortedListWithoutGapsOrOverlap) {
    TempFolder folder;
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i) names.push_back(folder.File("m" + std::to_string(i) + ".swf"));
    for (const std::string& name : names) WriteBytes(name, MovingSquareMovie(2, 32, 32));

    std::vector<std::string> seen;
    for (int index = 0; index < GetParam().Count; ++index) {
        std::string shard = std::to_string(index) + "/" + std::to_string(GetParam().Count);
        CliRun run = RunCli({"convert", folder.Path(), "--shard", shard, "--dry-run"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        std::vector<std::string> inputs = PlannedInputs(run.Out);
        for (size_t k = 0; k < inputs.size(); ++k)
            EXPECT_EQ(inputs[k], names[index + k * GetParam().Count]) << "shard " << shard;
        seen.insert(seen.end(), inputs.begin(), inputs.end());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, names);
}

INSTANTIATE_TEST_SUITE_P(Cases, Shards,
                         testing::Values(ShardCase{"Whole", 1}, ShardCase{"Halves", 2},
                                         ShardCase{"Thirds", 3}, ShardCase{"OnePerMovie", 7},
                                         ShardCase{"MoreShardsThanMovies", 9}),
                         CaseName<ShardCase>);

TEST(Shards, ConvertOnlyTheirOwnMovies) {
    TempFolder folder;
    for (const char* name : {"a.swf", "b.swf", "c.swf", "d.swf"})
        WriteBytes(folder.File(name), MovingSquareMovie(2, 32, 32));
    CliRun run = RunCli({"convert", folder.Path(), "--shard", "1/2", "--quiet"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_FALSE(fs::exists(folder.File("a.avi")));
    EXPECT_TRUE(fs::exists(folder.File("b.avi")));
    EXPECT_FALSE(fs::exists(folder.File("c.avi")));
    EXPECT_TRUE(fs::exists(folder.File("d.avi")));
}

// --shard auto takes the shard from the scheduler's variables: it plans exactly what the
// explicit --shard it stands for plans, or refuses with a message naming what is wrong.
struct AutoShardCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Environment;
    std::vector<std::string> Args;
    const char* Shard;    // the --shard I/N it means; empty when it is refused
    const char* Message;  // part of the refusal
};

void PrintTo(const AutoShardCase& c, std::ostream* out) {
    *out << c.Name;
}

class AutoShards : public testing::TestWithParam<AutoShardCase> {};

constexpr const char* kSchedulerVariables[] = {"JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID",
                                               "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_MIN",
                                               "SLURM_ARRAY_TASK_STEP"};

TEST_P(AutoShards, MeanTheSchedulersShardOrSayWhatIsWrong) {
    TempFolder folder;
    for (int i = 0; i < 7; ++i)
        WriteBytes(folder.File("m" + std::to_string(i) + ".swf"), MovingSquareMovie(2, 32, 32));
    for (const char* name : kSchedulerVariables) unsetenv(name);
    for (const auto& [name, value] : GetParam().Environment) setenv(name, value, 1);
    std::vector<std::string> args{"convert", folder.Path(), "--shard", "auto", "--dry-run"};
    args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
    CliRun run = RunCli(args);
    for (const char* name : kSchedulerVariables) unsetenv(name);

    if (std::string(GetParam().Shard).empty()) {
        EXPECT_EQ(run.ExitCode, 2) << run.Out;
        EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
        return;
    }
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    CliRun explicitShard =
        RunCli({"convert", folder.Path(), "--shard", GetParam().Shard, "--dry-run"});
    ASSERT_EQ(explicitShard.ExitCode, 0) << explicitShard.Err;
    EXPECT_FALSE(run.Out.empty());
    EXPECT_EQ(run.Out, explicitShard.Out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoShards,
    testing::Values(
        AutoShardCase{
            "KubernetesIndex", {{"JOB_COMPLETION_INDEX", "2"}}, {"--shard-count", "3"}, "2/3", ""},
        AutoShardCase{"SlurmFromZero",
                      {{"SLURM_ARRAY_TASK_ID", "1"},
                       {"SLURM_ARRAY_TASK_COUNT", "3"},
                       {"SLURM_ARRAY_TASK_MIN", "0"}},
                      {},
                      "1/3",
                      ""},
        AutoShardCase{"SlurmFromOne",
                      {{"SLURM_ARRAY_TASK_ID", "3"},
                       {"SLURM_ARRAY_TASK_COUNT", "4"},
                       {"SLURM_ARRAY_TASK_MIN", "1"}},
                      {},
                      "2/4",
                      ""},
        AutoShardCase{"SlurmStepped",
                      {{"SLURM_ARRAY_TASK_ID", "20"},
                       {"SLURM_ARRAY_TASK_COUNT", "4"},
                       {"SLURM_ARRAY_TASK_MIN", "0"},
                       {"SLURM_ARRAY_TASK_STEP", "10"}},
                      {},
                      "2/4",
                      ""},
        AutoShardCase{
            "SlurmCountGiven", {{"SLURM_ARRAY_TASK_ID", "2"}}, {"--shard-count", "5"}, "2/5", ""},
        AutoShardCase{"NoScheduler", {}, {}, "", "neither JOB_COMPLETION_INDEX"},
        AutoShardCase{"KubernetesWithoutCount",
                      {{"JOB_COMPLETION_INDEX", "0"}},
                      {},
                      "",
                      "add --shard-count N"},
        AutoShardCase{"KubernetesNotANumber",
                      {{"JOB_COMPLETION_INDEX", "1x"}},
                      {"--shard-count", "3"},
                      "",
                      "JOB_COMPLETION_INDEX is \"1x\", not a whole number"},
        AutoShardCase{"KubernetesPastCount",
                      {{"JOB_COMPLETION_INDEX", "3"}},
                      {"--shard-count", "3"},
                      "",
                      "gives shard 3, but there are only 3"},
        AutoShardCase{"SlurmPastCount",
                      {{"SLURM_ARRAY_TASK_ID", "5"},
                       {"SLURM_ARRAY_TASK_COUNT", "4"},
                       {"SLURM_ARRAY_TASK_MIN", "1"}},
                      {},
                      "",
                      "gives shard 4, but there are only 4"},
        AutoShardCase{"SlurmBelowFirst",
                      {{"SLURM_ARRAY_TASK_ID", "0"},
                       {"SLURM_ARRAY_TASK_COUNT", "4"},
                       {"SLURM_ARRAY_TASK_MIN", "1"}},
                      {},
                      "",
                      "not in an evenly stepped array"},
        AutoShardCase{"SlurmWithoutCount",
                      {{"SLURM_ARRAY_TASK_ID", "0"}},
                      {},
                      "",
                      "SLURM_ARRAY_TASK_COUNT is not"},
        AutoShardCase{"SlurmEmpty",
                      {{"SLURM_ARRAY_TASK_ID", ""}, {"SLURM_ARRAY_TASK_COUNT", "2"}},
                      {},
                      "",
                      "SLURM_ARRAY_TASK_ID is \"\", not a whole number"},
        AutoShardCase{"BothSchedulers",
                      {{"JOB_COMPLETION_INDEX", "0"},
                       {"SLURM_ARRAY_TASK_ID", "0"},
                       {"SLURM_ARRAY_TASK_COUNT", "2"}},
                      {"--shard-count", "2"},
                      "",
                      "both JOB_COMPLETION_INDEX and SLURM_ARRAY_TASK_ID"},
        AutoShardCase{"CountWithoutAuto",
                      {},
                      {"--shard", "0/2", "--shard-count", "2"},
                      "",
                      "--shard-count goes with --shard auto"}),
    CaseName<AutoShardCase>);

// Command lines that cannot be run: exit status 2, a message saying what is wrong, nothing
// written.
struct UsageCase {
    const char* Name;
    std::vector<std::string> Args;  // "DIR" and "MOVIE" stand for a folder and a movie in it
    const char* Message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.Name;
}

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitsWithTwoAndSaysWhy) {
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, MovingSquareMovie(2, 32, 32));
    fs::create_directories(folder.File("empty"));
    std::vector<std::string> args{"convert"};
    for (const std::string& arg : GetParam().Args)
        args.push_back(arg == "DIR"     ? folder.Path()
                       : arg == "MOVIE" ? movie
                       : arg == "EMPTY" ? folder.File("empty")
                                        : arg);
    CliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_TRUE(FilesNamed(folder.Path(), ".avi").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Usage,
    testing::Values(
        UsageCase{"NoInput", {}, "name at least one movie"},
        UsageCase{"OutputForAFolder", {"DIR", "-o", "x.avi"}, "-o names the video of one movie"},
        UsageCase{"OutputForTwoMovies", {"MOVIE", "MOVIE", "-o", "x.avi"}, "-o names the video"},
        UsageCase{"OutputAndOutputDir", {"MOVIE", "-o", "x.avi", "--output-dir", "d"}, "together"},
        UsageCase{"ZeroJobs", {"MOVIE", "--jobs", "0"}, "--jobs wants a whole number"},
        UsageCase{"ShardPastCount", {"MOVIE", "--shard", "3/3"}, "--shard wants I/N"},
        UsageCase{"ShardOfNone", {"MOVIE", "--shard", "0/0"}, "--shard wants I/N"},
        UsageCase{"ShardNotNumbers", {"MOVIE", "--shard", "a/b"}, "--shard wants I/N"},
        UsageCase{"FramesUnknown", {"MOVIE", "--frames", "all"}, "--frames wants header or actual"},
        UsageCase{"FrameTimeZero", {"MOVIE", "--frame-time", "0"}, "--frame-time wants"},
        UsageCase{"TimeoutNegative", {"MOVIE", "--timeout", "-1"}, "--timeout wants"},
        UsageCase{"AudioUnknown", {"MOVIE", "--audio", "mute"}, "--audio wants on, off or wav"},
        UsageCase{"AudioCodecUnknown", {"MOVIE", "--audio-codec", "aac"}, "wants pcm or mp3"},
        UsageCase{"AudioBitRateTooHigh", {"MOVIE", "--audio-bitrate", "999"}, "up to 320"},
        UsageCase{"RangeBackwards", {"MOVIE", "--from", "5", "--to", "2"}, "comes after"},
        UsageCase{"CodecTooLong", {"MOVIE", "--codec", "MJPEG"}, "one to four characters"},
        UsageCase{"CodecOptionAlone", {"MOVIE", "--codec-option", "quality=1"}, "needs --codec"},
        UsageCase{"CodecOptionUnknown",
                  {"MOVIE", "--codec", "MJPG", "--codec-option", "speed=1"},
                  "not a compressor setting"},
        UsageCase{"CodecOptionNoValue",
                  {"MOVIE", "--codec", "MJPG", "--codec-option", "quality"},
                  "KEY=VALUE"},
        UsageCase{"UnknownOption", {"MOVIE", "--fast"}, "unknown option --fast"},
        UsageCase{"MissingValue", {"MOVIE", "--jobs"}, "--jobs needs a value"},
        UsageCase{"FolderWithoutMovies", {"EMPTY"}, "no movies to convert"},
        UsageCase{"ReportIsAFolder", {"MOVIE", "--report", "EMPTY"}, "cannot open the report"}),
    CaseName<UsageCase>);

}  // namespace
