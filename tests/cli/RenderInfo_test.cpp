// `orvanel-cli render` and `info` through the real binary.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/AviReadBack.h"
#include "support/SwfBuilder.h"

namespace {

using namespace tesmarin::test;
namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string out, err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Image {
    // Pixels are packed RGB bytes with rows width * 3 bytes apart, which is the layout ReadPng
    // asks libpng to produce.
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Packs one pixel into 0xRRGGBB so tests can compare it with hex colour literals. For example,
    // the grey background 128,128,128 reads back as 0x808080.
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

// Decodes through libpng's simplified API, converting any PNG to 8-bit RGB. On any failure, width
// and height stay 0, so a caller's size assertion reports the bad file before any pixel is read.
Image ReadPng(const fs::path& path) {
    png_image png;
    // The simplified API expects a zeroed struct with only the version set before begin_read.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 tells libpng to use the packed width * 3 stride that matches Image::At.
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        image.width = static_cast<int>(png.width);
        image.height = static_cast<int>(png.height);
    }
    return image;
}

class OrvanelCli : public ::testing::Test {
  protected:
    // The directory name includes the process id and the test name, so concurrent runs and
    // separate tests never share output files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cli_render_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the built binary through the shell and captures stdout and stderr into files in dir_.
    // Each argument is quoted, so spaces and shell characters pass through unchanged. A process
    // killed by a signal reports exitCode -1 instead of a status.
    Result Run(const std::vector<std::string>& args) {
        std::string command = Quote(TESMARIN_BINARY_DIR "/src/cli/orvanel-cli");
        for (const auto& a : args) command += " " + Quote(a);
        command +=
            " >" + Quote((dir_ / "out.txt").string()) + " 2>" + Quote((dir_ / "err.txt").string());
        const int status = std::system(command.c_str());
        Result r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir_ / "out.txt");
        r.err = Slurp(dir_ / "err.txt");
        return r;
    }

    // Returns the path as a string so it can go straight into an argument list for Run.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Stage (100 + half a pixel) x 50 pixels; a red 20-pixel square at x = 10 + 10k on frame k.
    std::string MovingSquare(SwfCompression compression = SwfCompression::Zlib,
                             std::optional<std::uint32_t> storedLength = std::nullopt) {
        // The stage rectangle is in twips, at 20 per pixel: 2010 by 1000 gives 100.5 by 50 pixels.
        // 12.5 is the frame rate that info reports, and 4 is the frame count.
        SwfBuilder b(8, {0, 2010, 0, 1000}, 12.5, 4);
        b.SetBackgroundColor({128, 128, 128});
        // A 400-twip square is 20 pixels, and placing it at 200,300 twips puts its top-left corner
        // at pixel 10,15.
        b.DefineShape(ShapeDef::Rectangle(1, {0, 400, 0, 400}, FillStyle::Solid({255, 0, 0})));
        b.PlaceObject2(Placement::New(1, 1).At(200, 300));
        b.ShowFrame();
        for (int k = 1; k < 4; ++k) {
            // Each later frame moves the same placed square another 200 twips (10 pixels) right,
            // so frame k starts at x = 10 + 10k.
            b.PlaceObject2(Placement::Modify(1).At(200 + k * 200, 300));
            b.ShowFrame();
        }
        b.End();
        // Every call rewrites the same square.swf, so a caller that needs two variants must use
        // each one before building the next.
        return Write("square.swf", b.Build(compression, storedLength));
    }

    fs::path dir_;
};

TEST_F(OrvanelCli, RendersTheFramePlayedToAndLoopsPastTheEnd) {
    const std::string movie = MovingSquare(SwfCompression::Lzma);
    // With 4 frames, frame 5 wraps to 5 % 4 = 1.
    for (int frame : {0, 2, 5}) {  // 5 is frame 1 once more
        const fs::path out = dir_ / ("f" + std::to_string(frame) + ".png");
        const Result r =
            Run({"render", movie, "--frame", std::to_string(frame), "--out", out.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Image image = ReadPng(out);
        ASSERT_EQ(image.width, 100);  // 2010 twips: 100 pixels, truncated
        ASSERT_EQ(image.height, 50);
        // left is the square's left edge in pixels. left + 10 is its centre column, and left - 3
        // lies in the background just before it, so a one-frame shift in either direction fails.
        const int left = 10 + 10 * (frame % 4);
        EXPECT_EQ(image.At(left + 10, 25), 0xFF0000u) << frame;
        EXPECT_EQ(image.At(left - 3, 25), 0x808080u) << frame;
    }
}

TEST_F(OrvanelCli, SizeStretchesTheStage) {
    const fs::path out = dir_ / "big.png";
    const Result r = Run({"render", MovingSquare(), "--frame", "0", "--out", out.string(), "--size",
                          "201x200", "--quality", "best"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Image image = ReadPng(out);
    ASSERT_EQ(image.width, 201);
    ASSERT_EQ(image.height, 200);
    // Stage x 0..2010 twips over 201 pixels: the square spans x 20..60, y 60..140.
    EXPECT_EQ(image.At(40, 62), 0xFF0000u);
    EXPECT_EQ(image.At(58, 138), 0xFF0000u);
    EXPECT_EQ(image.At(40, 57), 0x808080u);
}

TEST_F(OrvanelCli, BadUsageExitsWithTwo) {
    const std::string movie = MovingSquare();
    const std::string out = (dir_ / "x.png").string();
    // In order, the cases are: no command, an unknown command, no --frame, no --out, no movie, a
    // negative frame, a frame with trailing characters, a zero size, a size without an x, an
    // unknown quality, an unknown flag, info with no file and info with two files.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"paint"},
        {"render", movie, "--out", out},
        {"render", movie, "--frame", "1"},
        {"render", "--frame", "1", "--out", out},
        {"render", movie, "--frame", "-1", "--out", out},
        {"render", movie, "--frame", "1x", "--out", out},
        {"render", movie, "--frame", "1", "--out", out, "--size", "0x10"},
        {"render", movie, "--frame", "1", "--out", out, "--size", "100"},
        {"render", movie, "--frame", "1", "--out", out, "--quality", "ultra"},
        {"render", movie, "--frame", "1", "--out", out, "--bogus"},
        {"info"},
        {"info", movie, movie},
    };
    for (const auto& args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]) << " " << args.size();
        EXPECT_FALSE(r.err.empty());
    }
    // Usage errors must be caught before rendering, so no output file may appear for any case.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(OrvanelCli, FailuresExitWithOneAndNameTheFile) {
    // Eight bytes that begin like a movie header but are far too short to hold a movie.
    const std::string junk = Write("junk.swf", {'F', 'W', 'S', 8, 3, 0, 0, 0});
    const std::string missing = (dir_ / "missing.swf").string();
    const std::string png = (dir_ / "out.png").string();
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const std::vector<Case> cases{
        {{"render", junk, "--frame", "0", "--out", png}, "junk.swf"},
        {{"render", missing, "--frame", "0", "--out", png}, "missing.swf"},
        {{"render", MovingSquare(), "--frame", "0", "--out", (dir_ / "no" / "dir.png").string()},
         "dir.png"},
        {{"info", junk}, "junk.swf"},
        {{"info", missing}, "missing.swf"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(png));
    // A failed write must not create missing parent directories.
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(OrvanelCli, InfoPrintsTheStatusLine) {
    // The size of the uncompressed file is taken before the loop, because each MovingSquare call
    // overwrites square.swf.
    const auto plainSize = fs::file_size(MovingSquare(SwfCompression::None));
    for (auto compression : {SwfCompression::None, SwfCompression::Zlib, SwfCompression::Lzma}) {
        const Result r = Run({"info", MovingSquare(compression)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // 12.5 fps shows as 12; the byte count is the stored, uncompressed length. LZMA movies,
        // which the window's reader refuses, are read by the engine.
        EXPECT_EQ(r.out, "SWF File square.swf, 100x50, 12 fps, 4 frames total, " +
                             std::to_string(plainSize) + " bytes total\n");
    }
}

// Tools write 0 or a wrong number into the stored length: the movie is read from what the file
// holds. info shows the length as stored.
TEST_F(OrvanelCli, WrongStoredLengthStillReadsTheWholeMovie) {
    // Stored lengths of 0 and 30 are both smaller than the real movie, so a reader that trusted
    // them would lose frames.
    for (auto compression : {SwfCompression::None, SwfCompression::Zlib, SwfCompression::Lzma}) {
        for (std::uint32_t stored : {0u, 30u}) {
            const std::string movie = MovingSquare(compression, stored);
            // Labels failure messages with the compression enum value and the stored length, for
            // example 2/30.
            const std::string name =
                std::to_string(static_cast<int>(compression)) + "/" + std::to_string(stored);
            const Result info = Run({"info", movie});
            EXPECT_EQ(info.out, "SWF File square.swf, 100x50, 12 fps, 4 frames total, " +
                                    std::to_string(stored) + " bytes total\n")
                << name << " " << info.err;

            const fs::path png = dir_ / "last.png";
            const Result render = Run({"render", movie, "--frame", "3", "--out", png.string()});
            ASSERT_EQ(render.exitCode, 0) << name << " " << render.err;
            const Image image = ReadPng(png);
            ASSERT_EQ(image.width, 100) << name;
            // Frame 3 puts the square's left edge at 10 + 30 = 40, so column 50 is its centre and
            // column 37 is background.
            EXPECT_EQ(image.At(50, 25), 0xFF0000u) << name;
            EXPECT_EQ(image.At(37, 25), 0x808080u) << name;

            const fs::path avi = dir_ / "square.avi";
            // --overwrite is needed because every iteration writes the same square.avi.
            const Result convert =
                Run({"convert", movie, "-o", avi.string(), "--quiet", "--overwrite"});
            EXPECT_EQ(convert.exitCode, 0) << name << " " << convert.err;
            const auto facts = ProbeAviVideo(avi.string());
            ASSERT_TRUE(facts.has_value()) << name;
            EXPECT_EQ(facts->frames, 4) << name;
        }
    }
}

}  // namespace
