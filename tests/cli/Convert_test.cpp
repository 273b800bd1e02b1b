// `orvanel-cli convert` and `codecs` through the real binary: every video is read back with
// FFmpeg and its frames compared with those `orvanel-cli render` draws.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "AviWriter_2.h"
#include "cli/ConvertTestSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace convert_test;
using tesmarin::test::SwfCompression;
using tesmarin::test::TempFolder;
namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RouteCase {
    const char* Name;
    const char* Movie;  // "sample", or a generated movie
    const char* Codec;  // empty: uncompressed
    std::vector<std::string> Options;
    const char* FfmpegCodec;
    double MinPsnr;  // infinity: exact
};

void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.Name;
}

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.Name;
}

class ConvertRoute : public testing::TestWithParam<RouteCase> {};

// Writes the case's movie into folder; returns its path, stage size and frame count.
struct MovieFile {
    std::string Path;
    int Width, Height, Frames;
};

MovieFile MovieFor(const std::string& name, const TempFolder& folder) {
    if (name == "sample") return {SamplePath(), 550, 400, 300};
    // Rows of 170 pixels need padding in the uncompressed video, and the compressed route
    // crops both sides to multiples of 16.
    MovieFile movie{folder.File(name + ".swf"), 170, 98, 37};
    // LZMA movies are refused by the window's header reader but played by the engine.
    SwfCompression compression = name == "lzma" ? SwfCompression::Lzma : SwfCompression::Zlib;
    WriteBytes(movie.Path, MovingSquareMovie(movie.Frames, movie.Width, movie.Height, std::nullopt,
                                             compression));
    return movie;
}

TEST_P(ConvertRoute, VideoReadsBackWithTheMoviesFrames) {
    const RouteCase& c = GetParam();
    TempFolder folder;
    MovieFile movie = MovieFor(c.Movie, folder);
    std::string out = folder.File("out.avi");
    std::vector<std::string> args{"convert", movie.Path, "-o", out, "--quiet"};
    if (*c.Codec) args.insert(args.end(), {"--codec", c.Codec});
    for (const std::string& option : c.Options) args.insert(args.end(), {"--codec-option", option});

    CliRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    // The compressed route centres the movie unscaled in a frame whose sides are cut down to
    // multiples of 16; the uncompressed one keeps the movie's size.
    bool compressed = *c.Codec != 0;
    int width = compressed ? movie.Width / 16 * 16 : movie.Width;
    int height = compressed ? movie.Height / 16 * 16 : movie.Height;
    std::optional<AviVideoFacts> facts = ProbeAviVideo(out);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codec, c.FfmpegCodec);
    EXPECT_EQ(facts->width, width);
    EXPECT_EQ(facts->height, height);
    EXPECT_EQ(facts->frames, movie.Frames);
    EXPECT_DOUBLE_EQ(facts->fps, 25.0);
    EXPECT_TRUE(FilesNamed(folder.Path(), "incomplete").empty());

    std::vector<int> picks{0, 1, movie.Frames / 2, movie.Frames - 1};
    auto frames = DecodeFramesBgr(out, width, height, picks);
    ASSERT_EQ(frames.size(), picks.size());
    int left = (movie.Width - width) / 2;
    int top = (movie.Height - height) / 2;
    for (size_t i = 0; i < picks.size(); ++i) {
        std::vector<std::uint8_t> rendered =
            RenderedFrameBgr(movie.Path, picks[i], movie.Width, movie.Height, folder.Path());
        ASSERT_FALSE(rendered.empty());
        std::vector<std::uint8_t> expected;
        for (int y = top; y < top + height; ++y) {
            auto row = rendered.begin() + (static_cast<std::ptrdiff_t>(y) * movie.Width + left) * 3;
            expected.insert(expected.end(), row, row + width * 3);
        }
        double psnr = PsnrOf(frames[i], expected);
        if (std::isinf(c.MinPsnr))
            EXPECT_TRUE(frames[i] == expected) << "frame " << picks[i] << " differs, PSNR " << psnr;
        else
            EXPECT_GE(psnr, c.MinPsnr) << "frame " << picks[i];
    }
}

const double kExact = INFINITY;

INSTANTIATE_TEST_SUITE_P(
    Routes, ConvertRoute,
    testing::Values(
        RouteCase{"SampleUncompressed", "sample", "", {}, "rawvideo", kExact},
        RouteCase{"SampleMotionJpeg", "sample", "MJPG", {}, "mjpeg", 30},
        RouteCase{"SamplePngLossless", "sample", "MPNG", {}, "png", kExact},
        RouteCase{"SmallUncompressed", "small", "", {}, "rawvideo", kExact},
        RouteCase{"SmallMotionJpegBestQuality", "small", "MJPG", {"quality=10000"}, "mjpeg", 30},
        RouteCase{"SmallPngLossless", "small", "MPNG", {}, "png", kExact},
        RouteCase{"LzmaUncompressed", "lzma", "", {}, "rawvideo", kExact}),
    CaseName<RouteCase>);

// The committed sample is exactly what tools/make_sample makes, so it can be made again.
TEST(SampleMovie, IsWhatTheGeneratorMakes) {
    TempFolder folder;
    std::string made = folder.File("sample.swf");
    std::string command =
        ShellQuoted(TESMARIN_BINARY_DIR "/tools/make_sample/make_sample") + " " + ShellQuoted(made);
    ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0);
    EXPECT_TRUE(Slurp(made) == Slurp(SamplePath()))
        << "samples/sample.swf is out of date: run make_sample samples/sample.swf";
}

// A compressor setting from the command line reaches the compressor: the best quality keeps
// much more of the picture than the worst.
TEST(ConvertCodecOption, QualityReachesTheCompressor) {
    TempFolder folder;
    std::vector<double> psnr;
    for (const char* quality : {"quality=0", "quality=10000"}) {
        std::string out = folder.File(std::string(quality) + ".avi");
        CliRun run = RunCli({"convert", SamplePath(), "-o", out, "--to", "0", "--codec", "MJPG",
                             "--codec-option", quality, "--quiet"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        auto frames = DecodeFramesBgr(out, 544, 400, {0});
        ASSERT_EQ(frames.size(), 1u);
        std::vector<std::uint8_t> rendered =
            RenderedFrameBgr(SamplePath(), 0, 550, 400, folder.Path());
        psnr.push_back(PsnrOf(frames[0], Columns(rendered, 550, 400, 3, 544)));
    }
    EXPECT_GT(psnr[1], psnr[0] + 3) << psnr[0] << " dB at worst, " << psnr[1] << " dB at best";
}

// The header's frame count and the movie's own frames disagree: the header rules unless
// --frames actual is given, and either way the user is told.
struct FrameCountCase {
    const char* Name;
    int ActualFrames;
    int HeaderFrames;
    const char* Source;  // --frames value, or empty
    int ExpectedFrames;  // 0: the conversion fails
};

void PrintTo(const FrameCountCase& c, std::ostream* out) {
    *out << c.Name;
}

class FrameCount : public testing::TestWithParam<FrameCountCase> {};

TEST_P(FrameCount, FollowsTheChosenSourceAndWarns) {
    const FrameCountCase& c = GetParam();
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, MovingSquareMovie(c.ActualFrames, 64, 48,
                                        static_cast<std::uint16_t>(c.HeaderFrames)));
    std::string out = folder.File("movie.avi");
    std::vector<std::string> args{"convert", movie, "--json"};
    if (*c.Source) args.insert(args.end(), {"--frames", c.Source});
    CliRun run = RunCli(args);

    bool disagree = c.ActualFrames != c.HeaderFrames;
    EXPECT_EQ(run.Out.find("the header says") != std::string::npos, disagree) << run.Out;
    if (c.ExpectedFrames == 0) {
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("no frames to convert"), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(out));
        return;
    }
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::optional<AviVideoFacts> facts = ProbeAviVideo(out);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frames, c.ExpectedFrames);
    EXPECT_EQ(JsonField(run.Out, "frames"),
              std::vector<std::string>{std::to_string(c.ExpectedFrames)});
}

INSTANTIATE_TEST_SUITE_P(HeaderAndActual, FrameCount,
                         testing::Values(FrameCountCase{"Agree", 6, 6, "", 6},
                                         FrameCountCase{"HeaderZeroByDefault", 6, 0, "", 0},
                                         FrameCountCase{"HeaderZeroActual", 6, 0, "actual", 6},
                                         FrameCountCase{"HeaderShortByDefault", 6, 3, "header", 3},
                                         FrameCountCase{"HeaderShortActual", 6, 3, "actual", 6},
                                         FrameCountCase{"HeaderLongByDefault", 4, 9, "", 9},
                                         FrameCountCase{"HeaderLongActual", 4, 9, "actual", 4}),
                         CaseName<FrameCountCase>);

TEST(ConvertTiming, FrameTimeAndRangeShapeTheVideo) {
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, MovingSquareMovie(12, 64, 48));
    std::string out = folder.File("range.avi");
    CliRun run = RunCli(
        {"convert", movie, "-o", out, "--frame-time", "80", "--from", "3", "--to", "7", "--quiet"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::optional<AviVideoFacts> facts = ProbeAviVideo(out);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frames, 5);
    EXPECT_DOUBLE_EQ(facts->fps, 12.5);
    auto first = DecodeFramesBgr(out, 64, 48, {0});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], RenderedFrameBgr(movie, 3, 64, 48, folder.Path()));
}

// Movies that cannot be converted: the run fails with exit status 1, names the movie, and
// leaves no video behind, neither under the output's name nor a working copy.
struct FailureCase {
    const char* Name;
    std::function<void(const TempFolder&)> Prepare;
    std::vector<std::string> Args;  // "IN" and "OUT" stand for the movie and the output
    const char* Message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.Name;
}

class ConvertFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ConvertFailure, ReportsTheMovieAndLeavesNoVideo) {
    const FailureCase& c = GetParam();
    TempFolder folder;
    c.Prepare(folder);
    std::vector<std::string> args{"convert"};
    for (const std::string& arg : c.Args)
        args.push_back(arg == "IN"    ? folder.File("in.swf")
                       : arg == "OUT" ? folder.File("out/out.avi")
                                      : arg);
    CliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find("in.swf"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_TRUE(FilesNamed(folder.Path(), ".avi").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertFailure,
    testing::Values(
        FailureCase{"NotAMovie",
                    [](const TempFolder& f) { WriteBytes(f.File("in.swf"), Bytes(100, 'x')); },
                    {"IN", "-o", "OUT"},
                    "not a Flash movie"},
        FailureCase{"Missing", [](const TempFolder&) {}, {"IN", "-o", "OUT"}, "no such file"},
        FailureCase{
            "EmptyStage",
            [](const TempFolder& f) { WriteBytes(f.File("in.swf"), MovingSquareMovie(3, 0, 0)); },
            {"IN", "-o", "OUT"},
            "0x0 pixels"},
        FailureCase{
            "UnknownCompressor",
            [](const TempFolder& f) { WriteBytes(f.File("in.swf"), MovingSquareMovie(3, 64, 48)); },
            {"IN", "-o", "OUT", "--codec", "QQQQ"},
            "No compressor for QQQQ available"},
        FailureCase{
            "SettingTheCompressorLacks",
            [](const TempFolder& f) { WriteBytes(f.File("in.swf"), MovingSquareMovie(3, 64, 48)); },
            {"IN", "-o", "OUT", "--codec", "MJPG", "--codec-option", "keyframes=5"},
            "has no keyframes setting"},
        FailureCase{
            "TooSmallForACompressor",
            [](const TempFolder& f) { WriteBytes(f.File("in.swf"), MovingSquareMovie(3, 12, 40)); },
            {"IN", "-o", "OUT", "--codec", "MJPG"},
            "too small for a compressor"},
        FailureCase{"HugeStage",
                    [](const TempFolder& f) {
                        WriteBytes(f.File("in.swf"), MovingSquareMovie(2, 9000, 40));
                    },
                    {"IN", "-o", "OUT"},
                    "9000x40 pixels, which cannot be converted"},
        FailureCase{"OddSizeUncompressed",
                    [](const TempFolder& f) {
                        WriteBytes(f.File("in.swf"), MovingSquareMovie(3, 171, 98));
                    },
                    {"IN", "-o", "OUT"},
                    "only in even sizes"},
        FailureCase{
            "RangePastTheEnd",
            [](const TempFolder& f) { WriteBytes(f.File("in.swf"), MovingSquareMovie(3, 64, 48)); },
            {"IN", "-o", "OUT", "--from", "2", "--to", "3"},
            "frames 0 to 2"},
        FailureCase{"OutputFolderIsAFile",
                    [](const TempFolder& f) {
                        WriteBytes(f.File("in.swf"), MovingSquareMovie(3, 64, 48));
                        WriteBytes(f.File("out"), Bytes(4, 'x'));
                    },
                    {"IN", "-o", "OUT"},
                    "out"}),
    CaseName<FailureCase>);

// A disk that fills up part-way: the run fails, says where, and leaves nothing on the disk.
// Needs a small file system of its own, so it runs only where the tests may mount one.
TEST(ConvertDiskFull, FailsAndLeavesNothing) {
    TempFolder folder;
    std::string small = folder.File("small");
    fs::create_directories(small);
    if (std::system(
            ("mount -t tmpfs -o size=2M tmpfs " + ShellQuoted(small) + " 2>/dev/null").c_str()) !=
        0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string Path;
        ~Unmount() { std::system(("umount " + ShellQuoted(Path)).c_str()); }
    } unmount{small};
    for (const char* codec : {"", "MJPG"}) {
        std::vector<std::string> args{"convert", SamplePath(), "-o", small + "/sample.avi"};
        if (*codec) args.insert(args.end(), {"--codec", codec});
        CliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Err.find("check free space"), std::string::npos) << run.Err;
        EXPECT_TRUE(fs::is_empty(small)) << codec;
    }
}

// On a terminal each movie in progress has a bar redrawn in place, with frames done of total,
// frames per second and time left; --quiet leaves only the summary.
TEST(ConvertProgress, BarsOnATerminalUnlessQuiet) {
    TempFolder folder;
    // Long enough (seconds) for the bars to be redrawn with figures several times.
    std::vector<std::string> args{"convert", SamplePath(), "-o",         folder.File("bars.avi"),
                                  "--codec", "MJPG",       "--overwrite"};
    std::string shown = RunCliOnTerminal(args);
    EXPECT_NE(shown.find("\x1b[2Ksample.swf ["), std::string::npos) << shown;
    EXPECT_NE(shown.find("/300 frames"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" fps "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1 converted, 0 failed, 0 skipped"), std::string::npos) << shown;

    args.push_back("--quiet");
    std::string quiet = RunCliOnTerminal(args);
    // Nothing but the summary: no bars, and nothing the encoders print.
    EXPECT_EQ(quiet, "1 converted, 0 failed, 0 skipped\r\n");
}

// An existing video is replaced only with --overwrite; otherwise the movie is skipped, the
// file is left exactly as it was, and the run still succeeds.
struct OverwriteCase {
    const char* Name;
    bool Overwrite;
    const char* Codec;
};

void PrintTo(const OverwriteCase& c, std::ostream* out) {
    *out << c.Name;
}

class ExistingOutput : public testing::TestWithParam<OverwriteCase> {};

TEST_P(ExistingOutput, IsKeptUnlessOverwriteIsGiven) {
    const OverwriteCase& c = GetParam();
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, MovingSquareMovie(5, 64, 48));
    std::string out = folder.File("movie.avi");
    WriteBytes(out, Bytes(10, 'k'));
    std::vector<std::string> args{"convert", movie};
    if (c.Overwrite) args.push_back("--overwrite");
    if (*c.Codec) args.insert(args.end(), {"--codec", c.Codec});
    CliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    if (c.Overwrite) {
        std::optional<AviVideoFacts> facts = ProbeAviVideo(out);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->frames, 5);
    } else {
        EXPECT_EQ(Slurp(out), std::string(10, 'k'));
        EXPECT_NE(run.Err.find("add --overwrite"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("1 skipped"), std::string::npos) << run.Err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExistingOutput,
                         testing::Values(OverwriteCase{"KeptUncompressed", false, ""},
                                         OverwriteCase{"KeptCompressed", false, "MJPG"},
                                         OverwriteCase{"ReplacedUncompressed", true, ""},
                                         OverwriteCase{"ReplacedCompressed", true, "MJPG"}),
                         CaseName<OverwriteCase>);

// Ctrl-C during a conversion: nothing appears under the output's name, no working file is left,
// and whatever is kept as the partial video is a valid video of the frames reported.
struct InterruptCase {
    const char* Name;
    const char* Codec;
    int Interrupts;
};

void PrintTo(const InterruptCase& c, std::ostream* out) {
    *out << c.Name;
}

class Interrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupt, StopsCleanlyAndSaysWhatWasKept) {
    const InterruptCase& c = GetParam();
    TempFolder folder;
    std::string movie = folder.File("long.swf");
    WriteBytes(movie, MovingSquareMovie(3000, 320, 240, std::nullopt, SwfCompression::Zlib));
    std::string out = folder.File("long.avi");
    std::vector<std::string> args{"convert", movie, "--json"};
    if (*c.Codec) args.insert(args.end(), {"--codec", c.Codec});
    CliRun run = RunCli(
        args, [&] { return FileGrowing(folder.Path(), "incomplete", 200 * 1024); }, c.Interrupts);

    EXPECT_EQ(run.ExitCode, 130) << run.Err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(FilesNamed(folder.Path(), "incomplete").empty());
    ASSERT_EQ(JsonField(run.Out, "status"), std::vector<std::string>{"interrupted"}) << run.Out;
    std::string partial = folder.File("long.partial.avi");
    int frames = std::stoi(JsonField(run.Out, "frames").at(0));
    if (c.Interrupts == 1) {
        ASSERT_TRUE(fs::exists(partial)) << run.Err;
        EXPECT_GT(frames, 0);
        EXPECT_LT(frames, 3000);
        EXPECT_NE(run.Err.find("long.partial.avi"), std::string::npos) << run.Err;
    }
    // A second Ctrl-C may arrive after the first has already finished the partial video.
    if (fs::exists(partial)) {
        std::optional<AviVideoFacts> facts = ProbeAviVideo(partial);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->frames, frames);
    } else {
        EXPECT_NE(run.Err.find("removed"), std::string::npos) << run.Err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Interrupt,
                         testing::Values(InterruptCase{"Uncompressed", "", 1},
                                         InterruptCase{"MotionJpeg", "MJPG", 1},
                                         InterruptCase{"TwiceUncompressed", "", 2},
                                         InterruptCase{"TwiceMotionJpeg", "MJPG", 2}),
                         CaseName<InterruptCase>);

// A stop signal sent to the process and to its process group (as `timeout -s INT`, `kill -INT
// -PGID` and job runners send it) is one stop request: the partial video is kept. SIGTERM is
// taken like Ctrl-C, and the messages and exit status name the signal.
struct GroupSignalCase {
    const char* Name;
    int Signal;
    int ExitCode;
    const char* Cause;
};

void PrintTo(const GroupSignalCase& c, std::ostream* out) {
    *out << c.Name;
}

class GroupSignal : public testing::TestWithParam<GroupSignalCase> {};

TEST_P(GroupSignal, IsOneStopRequestAndKeepsThePartialVideo) {
    const GroupSignalCase& c = GetParam();
    TempFolder folder;
    std::string movie = folder.File("long.swf");
    WriteBytes(movie, MovingSquareMovie(3000, 320, 240, std::nullopt, SwfCompression::Zlib));
    CliRun run = RunCliWith({"convert", movie, "--json"}, [&](pid_t cli) {
        if (!FileGrowing(folder.Path(), "incomplete", 200 * 1024)) return false;
        // The worker is held (as by a slow frame) so that it is still at work when both
        // signals have arrived.
        std::vector<pid_t> workers = ChildrenOf(cli);
        for (pid_t worker : workers) kill(worker, SIGSTOP);
        kill(cli, c.Signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(-cli, c.Signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (pid_t worker : workers) kill(worker, SIGCONT);
        return true;
    });

    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    ASSERT_EQ(JsonField(run.Out, "status"), std::vector<std::string>{"interrupted"}) << run.Out;
    std::string partial = folder.File("long.partial.avi");
    std::optional<AviVideoFacts> facts = ProbeAviVideo(partial);
    ASSERT_TRUE(facts) << run.Err;
    EXPECT_EQ(facts->frames, std::stoi(JsonField(run.Out, "frames").at(0)));
    EXPECT_GT(facts->frames, 0);
    EXPECT_NE(run.Err.find(std::string("stopped by ") + c.Cause), std::string::npos) << run.Err;
    if (c.Signal != SIGINT) {
        EXPECT_EQ(run.Err.find("Ctrl-C"), std::string::npos) << run.Err;
    }
    EXPECT_TRUE(FilesNamed(folder.Path(), "incomplete").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupSignal,
                         testing::Values(GroupSignalCase{"Interrupt", SIGINT, 130,
                                                         "Ctrl-C (SIGINT)"},
                                         GroupSignalCase{"Terminate", SIGTERM, 143, "SIGTERM"}),
                         CaseName<GroupSignalCase>);

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// `codecs` lists exactly what the writer's FillCompressorList gives for the size asked for.
TEST(Codecs, ListTheWritersCompressorsForTheSize) {
    for (auto [arg, width, height] : {std::tuple<std::string, int, int>{"", 128, 80},
                                      {"550x400", 550, 400},
                                      {"40x20", 40, 20}}) {
        TAviWriter_2 writer;
        writer.SetWidth(width);
        writer.SetHeight(height);
        std::vector<std::string> expected;
        writer.FillCompressorList(expected);

        CliRun run = arg.empty() ? RunCli({"codecs"}) : RunCli({"codecs", "--size", arg});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        std::vector<std::string> listed;
        for (const std::string& line : Lines(run.Out))
            if (!line.starts_with(" ")) listed.push_back(line);
        EXPECT_EQ(listed, expected) << "size " << width << "x" << height;
    }
}

TEST(Codecs, ShowTheSettingsConvertCanSet) {
    CliRun run = RunCli({"codecs"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines = Lines(run.Out);
    auto mjpeg = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.starts_with("MJPG "); });
    ASSERT_NE(mjpeg, lines.end()) << run.Out;
    ASSERT_NE(mjpeg + 1, lines.end());
    EXPECT_NE(mjpeg[1].find("quality=0..10000"), std::string::npos) << mjpeg[1];
    EXPECT_EQ(mjpeg[1].find("keyframes"), std::string::npos) << mjpeg[1];
}

TEST(Codecs, BadUsageExitsWithTwo) {
    for (std::vector<std::string> args : {std::vector<std::string>{"codecs", "--size", "0x5"},
                                          {"codecs", "--size", "544"},
                                          {"codecs", "--size"},
                                          {"codecs", "--fast"}}) {
        CliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 2) << args.back();
        EXPECT_TRUE(run.Out.empty()) << run.Out;
    }
}

}  // namespace
