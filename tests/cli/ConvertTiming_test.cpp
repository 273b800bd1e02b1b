// The pace and size of `orvanel-cli convert`'s videos, read back with ffprobe and FFmpeg: the
// movie's own rate kept exactly, --fps picking the movie frames of each moment, --frame-time
// keeping the window's headers, and --size, --scale and --scale-mode drawing the stage.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/ConvertTestSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace convert_test;
using namespace tesmarin::test;

// r_frame_rate and the frames ffprobe counts by decoding, as "RATE,FRAMES".
std::string ProbeRateAndFrames(const std::string& path) {
    std::string command =
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=r_frame_rate,nb_read_frames -of csv=p=0 " +
        ShellQuoted(path) + " 2>/dev/null";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
    return text;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::uint32_t Le32At(const std::string& bytes, size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Frame k fills the whole 32x32 stage with a colour of its own.
Color FrameColour(int k) {
    return {static_cast<std::uint8_t>(20 * k), static_cast<std::uint8_t>(240 - 20 * k), 128};
}

Bytes ColourPerFrameMovie(double rate, int frames) {
    SwfBuilder movie(8, {0, 32 * 20, 0, 32 * 20}, rate, static_cast<std::uint16_t>(frames));
    movie.SetBackgroundColor({90, 90, 100});
    for (int k = 0; k < frames; ++k) {
        const auto id = static_cast<std::uint16_t>(k + 1);
        movie.DefineShape(
            ShapeDef::Rectangle(id, {0, 32 * 20, 0, 32 * 20}, FillStyle::Solid(FrameColour(k))));
        Placement place;
        place.character = id;
        place.move = k > 0;
        movie.PlaceObject2(place);
        movie.ShowFrame();
    }
    movie.End();
    return movie.Build();
}

// The movie frame each decoded 32x32 frame shows, by its colour; -1 for none.
std::vector<int> MovieFramesShown(const std::string& video, int movieFrames) {
    std::vector<int> shown;
    for (const auto& frame : DecodeAviFramesBgr(video, 32, 32)) {
        const size_t centre = (16 * 32 + 16) * 3;
        int found = -1;
        for (int k = 0; k < movieFrames; ++k) {
            const Color c = FrameColour(k);
            if (frame[centre] == c.b && frame[centre + 1] == c.g && frame[centre + 2] == c.r)
                found = k;
        }
        shown.push_back(found);
    }
    return shown;
}

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.Name;
}

struct RateCase {
    const char* Name;
    double MovieRate;
    std::vector<std::string> Options;
    const char* Probed;  // "r_frame_rate,frames"
};

class ConvertRate : public testing::TestWithParam<RateCase> {};

TEST_P(ConvertRate, StreamRateIsTheMoviesExactly) {
    const RateCase& c = GetParam();
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, ColourPerFrameMovie(c.MovieRate, 7));
    std::string out = folder.File("out.avi");
    std::vector<std::string> args{"convert", movie, "-o", out, "--quiet"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    CliRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ProbeRateAndFrames(out), c.Probed);
}

// 29.97 is stored as 7672/256 = 959/32.
INSTANTIATE_TEST_SUITE_P(
    Rates, ConvertRate,
    testing::Values(RateCase{"Rate25", 25, {}, "25/1,7"}, RateCase{"Rate12", 12, {}, "12/1,7"},
                    RateCase{"Rate2997", 29.97, {}, "959/32,7"},
                    RateCase{"Rate2997MotionJpeg", 29.97, {"--codec", "MJPG"}, "959/32,7"},
                    RateCase{"FrameTimeKeepsTheWindowsPace", 12, {"--frame-time", "40"}, "25/1,7"},
                    RateCase{"FpsNtsc", 25, {"--fps", "30000/1001"}, "30000/1001,9"},
                    RateCase{"FpsDecimal", 12, {"--fps", "29.97"}, "2997/100,18"}),
    CaseName<RateCase>);

struct RetimeCase {
    const char* Name;
    double MovieRate;
    const char* Fps;
    std::vector<int> Shown;  // floor(i * movie rate / fps) while below 10
};

class ConvertRetime : public testing::TestWithParam<RetimeCase> {};

TEST_P(ConvertRetime, EachVideoFrameShowsTheMovieAtItsTime) {
    const RetimeCase& c = GetParam();
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, ColourPerFrameMovie(c.MovieRate, 10));
    std::string out = folder.File("out.avi");
    CliRun run = RunCli({"convert", movie, "-o", out, "--fps", c.Fps, "--quiet"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(MovieFramesShown(out, 10), c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertRetime,
    testing::Values(
        // 10 frames a second shown at 25: 2/5 of a movie frame per video frame.
        RetimeCase{"Faster", 10, "25", {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4,
                                        5, 5, 6, 6, 6, 7, 7, 8, 8, 8, 9, 9}},
        // At 4 a second every 2.5th movie frame.
        RetimeCase{"Slower", 10, "4", {0, 2, 5, 7}},
        // 959/32 movie frames a second at 30000/1001 video frames: 959959/960000 of a movie
        // frame per video frame, so video frame i (i >= 1) comes just before movie frame i
        // begins and shows frame i - 1, and an eleventh frame makes the video last as long.
        RetimeCase{"NearlyEqual", 29.97, "30000/1001", {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}),
    CaseName<RetimeCase>);

// The window's pace and the movie's own 25 frames a second give the same video but for the
// stream header's scale and rate: 40/1000 against 1/25.
TEST(ConvertPace, FrameTimeFortyDiffersFromTheMoviesOwnOnlyInTheRateFields) {
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, ColourPerFrameMovie(25, 5));
    std::string window = folder.File("window.avi"), own = folder.File("own.avi");
    ASSERT_EQ(RunCli({"convert", movie, "-o", window, "--frame-time", "40", "--quiet"}).ExitCode,
              0);
    ASSERT_EQ(RunCli({"convert", movie, "-o", own, "--quiet"}).ExitCode, 0);
    std::string a = Slurp(window), b = Slurp(own);
    ASSERT_EQ(a.size(), b.size());
    // "strh" data starts at 88 + 20; its scale and rate at 20 and 24 into it.
    EXPECT_EQ(Le32At(a, 32), 40000u);
    EXPECT_EQ(Le32At(b, 32), 40000u);
    EXPECT_EQ(Le32At(a, 128), 40u);
    EXPECT_EQ(Le32At(a, 132), 1000u);
    EXPECT_EQ(Le32At(b, 128), 1u);
    EXPECT_EQ(Le32At(b, 132), 25u);
    for (size_t i = 128; i < 136; ++i) b[i] = a[i];
    EXPECT_TRUE(a == b);
}

TEST(ConvertPace, HeaderRateZeroAsksForOne) {
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, ColourPerFrameMovie(0, 3));
    std::string out = folder.File("out.avi");
    CliRun run = RunCli({"convert", movie, "-o", out, "--quiet"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("frame rate of 0"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("--fps"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(out));
    ASSERT_EQ(RunCli({"convert", movie, "-o", out, "--frame-time", "100", "--quiet"}).ExitCode, 0);
    EXPECT_EQ(ProbeRateAndFrames(out), "10/1,3");
}

// A stage whose left half is red and right half blue, on a grey background.
Bytes HalvesMovie(int width, int height) {
    SwfBuilder movie(8, {0, width * 20, 0, height * 20}, 25, 1);
    movie.SetBackgroundColor({90, 90, 100});
    movie.DefineShape(
        ShapeDef::Rectangle(1, {0, width * 10, 0, height * 20}, FillStyle::Solid({255, 0, 0})));
    movie.DefineShape(ShapeDef::Rectangle(2, {width * 10, width * 20, 0, height * 20},
                                          FillStyle::Solid({0, 0, 255})));
    Placement left;
    left.character = 1;
    movie.PlaceObject2(left);
    Placement right;
    right.depth = 2;
    right.character = 2;
    movie.PlaceObject2(right);
    movie.ShowFrame();
    movie.End();
    return movie.Build();
}

struct SizeCase {
    const char* Name;
    std::vector<std::string> Options;
    int Width, Height;
    // Pixels worked out from the stage's place: {x, y, 'r' red, 'b' blue or 'k' black}.
    std::vector<std::tuple<int, int, char>> Pixels;
    int Tolerance;  // per channel; 0 on the uncompressed route
};

class ConvertSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ConvertSize, StageIsDrawnWhereTheModeSays) {
    const SizeCase& c = GetParam();
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, HalvesMovie(40, 20));
    std::string out = folder.File("out.avi");
    std::vector<std::string> args{"convert", movie, "-o", out, "--quiet"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    CliRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto frames = DecodeAviFramesBgr(out, c.Width, c.Height);
    ASSERT_EQ(frames.size(), 1u);
    for (const auto& [x, y, colour] : c.Pixels) {
        const std::uint8_t* p = &frames[0][(static_cast<size_t>(y) * c.Width + x) * 3];
        const int want[3] = {colour == 'b' ? 255 : 0, 0, colour == 'r' ? 255 : 0};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], want[i], c.Tolerance) << "(" << x << ", " << y << ") channel " << i;
    }
}

// The 40x20 stage: red x < 20, blue x >= 20 (in stage pixels).
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertSize,
    testing::Values(
        // Stretched to 80x60: red up to x 40, blue after, top to bottom.
        SizeCase{"ExactFit",
                 {"--size", "80x60"},
                 80,
                 60,
                 {{2, 1, 'r'}, {37, 58, 'r'}, {42, 1, 'b'}, {77, 58, 'b'}},
                 0},
        // Twice as large: 80x40.
        SizeCase{"Scale", {"--scale", "2"}, 80, 40, {{2, 2, 'r'}, {38, 37, 'r'}, {42, 20, 'b'}}, 0},
        // 40x20 shown whole in 40x40: 40x20 from row 10, black rows 0-9 and 30-39.
        SizeCase{
            "ShowAllBarsAboveAndBelow",
            {"--size", "40x40", "--scale-mode", "showAll"},
            40,
            40,
            {{5, 0, 'k'}, {35, 9, 'k'}, {5, 10, 'r'}, {35, 29, 'b'}, {5, 30, 'k'}, {35, 39, 'k'}},
            0},
        // 40x20 shown whole in 100x20: 40x20 from column 30, black columns 0-29 and 70-99.
        SizeCase{
            "ShowAllBarsAtTheSides",
            {"--size", "100x20", "--scale-mode", "showAll"},
            100,
            20,
            {{0, 5, 'k'}, {29, 5, 'k'}, {31, 5, 'r'}, {68, 5, 'b'}, {70, 5, 'k'}, {99, 19, 'k'}},
            0},
        // A compressor takes 70x50 as 64x48, with the stage stretched over it, not cut: red
        // to x 32.
        SizeCase{"CompressorFitsNotCuts",
                 {"--size", "70x50", "--codec", "MJPG", "--codec-option", "quality=10000"},
                 64,
                 48,
                 {{4, 4, 'r'}, {20, 44, 'r'}, {44, 4, 'b'}, {60, 44, 'b'}},
                 12},
        SizeCase{"LowQualityStillFills",
                 {"--size", "80x40", "--quality", "low"},
                 80,
                 40,
                 {{2, 2, 'r'}, {77, 37, 'b'}},
                 0}),
    CaseName<SizeCase>);

TEST(ConvertSize, UncompressedOddSizeIsRefusedClearly) {
    TempFolder folder;
    std::string movie = folder.File("movie.swf");
    WriteBytes(movie, HalvesMovie(40, 20));
    std::string out = folder.File("out.avi");
    CliRun run = RunCli({"convert", movie, "-o", out, "--size", "81x40", "--quiet"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("even"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Values and combinations that make no video are refused before anything is converted.
TEST(ConvertShapeOptions, BadValuesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases{{"--fps", "0"},
                                                      {"--fps", "1/0"},
                                                      {"--fps", "-25"},
                                                      {"--fps", "25."},
                                                      {"--fps", "2000001"},
                                                      {"--fps", "fast"},
                                                      {"--size", "640"},
                                                      {"--size", "0x480"},
                                                      {"--size", "9000x10"},
                                                      {"--scale", "0"},
                                                      {"--scale", "nan"},
                                                      {"--scale-mode", "noBorder"},
                                                      {"--quality", "ultra"},
                                                      {"--fps", "25", "--frame-time", "40"},
                                                      {"--size", "64x64", "--scale", "2"}};
    for (const auto& options : cases) {
        std::vector<std::string> args{"convert", "movie.swf"};
        args.insert(args.end(), options.begin(), options.end());
        CliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 2) << options[0] << " " << options[1];
        EXPECT_NE(run.Err.find(options[0] == "--frame-time" ? "--fps" : options[0]),
                  std::string::npos)
            << run.Err;
    }
}

}  // namespace
