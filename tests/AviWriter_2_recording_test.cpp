// Recordings through the writer component read back with FFmpeg: the compressors of the
// catalogue, how frames of another size are fitted, the direct route, and bad input.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>

#include "AviWriter_2.h"
#include "AviWriter_2_fixture.h"
#include "support/AviReadBack.h"
#include "support/TempFolder.h"

namespace {

using tesmarin::test::TempFolder;
using writer_test::MessageOf;
using writer_test::PatternBitmap;
using writer_test::RGBAt;
using writer_test::SetUpCompressed;
using writer_test::SolidBitmap;
using writer_test::TopDownBgr;

// Frame size used by every compressed-route recording in this file; it is also SetUpCompressed's
// default. The fitting tests measure source offsets against it: a 550-wide source is 6 columns
// wider, so 3 are cut on each side.
constexpr int kWidth = 544;
constexpr int kHeight = 400;
// At FrameTime 40 this is 1.2 seconds of video at 25 frames per second.
constexpr int kFrames = 30;

// Builds a writer at the test frame size and looks for a compressor-list entry that starts with
// the code followed by a space. rfind(…, 0) == 0 is a starts-with test. Because of the space,
// "H26" does not match an entry for "H264". The tests that depend on a compressor skip rather than
// fail when this returns false.
bool Installed(const std::string& code) {
    TAviWriter_2 writer;
    writer.SetWidth(kWidth);
    writer.SetHeight(kHeight);
    std::vector<std::string> list;
    writer.FillCompressorList(list);
    for (const std::string& item : list)
        if (item.rfind(code + " ", 0) == 0) return true;
    return false;
}

// One catalogue row: the writer's compressor code, the codec name FFmpeg reports for the written
// file, and the PSNR bound.
struct CodecCase {
    const char* code;
    const char* ffmpegCodec;
    // Lowest PSNR any frame may have, in dB; infinity: lossless, every frame exactly the input.
    // The lossy bounds sit 2 dB below what these encoders reach at the writer's quality 5000
    // on this picture (4:2:0 colour, sharp square edges): a frame mixed up with another, shifted
    // or with its colours swapped falls far below them.
    double minPsnr;
};

// Makes gtest name a parameter by its compressor code instead of dumping the struct's bytes.
void PrintTo(const CodecCase& c, std::ostream* out) {
    *out << c.code;
}

class AviWriter2Codec : public testing::TestWithParam<CodecCase> {};

// Records kFrames moving frames and keeps each input as top-down BGR. The file must then probe as
// that codec, size and rate, and decode back within the case's bound.
TEST_P(AviWriter2Codec, RecordingReadsBackAsTheInputAtTwentyFiveFramesPerSecond) {
    const CodecCase& c = GetParam();
    if (!Installed(c.code)) GTEST_SKIP() << c.code << " is not installed";
    TempFolder folder;
    std::string path = folder.File("codec.avi");
    TAviWriter_2 writer;
    SetUpCompressed(writer, c.code, path);
    std::vector<std::vector<std::uint8_t>> inputs;
    for (int k = 0; k < kFrames; ++k) {
        auto frame = PatternBitmap(kWidth, kHeight, k);
        // Only the first frame also goes to BeginVideo; every frame, the first included, then goes
        // through AddVideoFrame.
        if (k == 0) writer.BeginVideo(frame.get());
        writer.AddVideoFrame(*frame);
        inputs.push_back(TopDownBgr(*frame));
    }
    // Each complete recording in this file calls EndFrames and then FinishVideo.
    writer.EndFrames();
    writer.FinishVideo();

    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->codec, c.ffmpegCodec);
    EXPECT_EQ(facts->frames, kFrames);
    EXPECT_EQ(facts->width, kWidth);
    EXPECT_EQ(facts->height, kHeight);
    // FrameTime is milliseconds per frame: 1000 / 40 = 25.
    EXPECT_DOUBLE_EQ(facts->fps, 25.0);
    auto decoded = DecodeAviFramesBgr(path, kWidth, kHeight);
    ASSERT_EQ(decoded.size(), inputs.size());
    for (int k = 0; k < kFrames; ++k) {
        // An infinite bound picks exact byte equality; any finite one is a per-frame PSNR floor.
        if (std::isinf(c.minPsnr))
            EXPECT_TRUE(decoded[k] == inputs[k]) << "frame " << k;
        else
            EXPECT_GE(PsnrOf(decoded[k], inputs[k]), c.minPsnr) << "frame " << k;
    }
}

// Infinity marks a lossless row for the check in the codec test.
constexpr double kLossless = std::numeric_limits<double>::infinity();

// Each instance is named by its FFmpeg codec, e.g.
// Catalogue/AviWriter2Codec.RecordingReadsBackAsTheInputAtTwentyFiveFramesPerSecond/ffv1.
INSTANTIATE_TEST_SUITE_P(Catalogue, AviWriter2Codec,
                         testing::Values(CodecCase{"FFV1", "ffv1", kLossless},
                                         CodecCase{"HFYU", "huffyuv", kLossless},
                                         CodecCase{"MJPG", "mjpeg", 34.0},
                                         CodecCase{"H264", "h264", 33.0},
                                         CodecCase{"FMP4", "mpeg4", 32.0}),
                         [](const testing::TestParamInfo<CodecCase>& param) {
                             // gtest instance names must be identifiers; these codec names are
                             // letters and digits only.
                             return std::string(param.param.ffmpegCodec);
                         });

// Two frame times are tested. 40 ms gives 25 fps with a key frame every 25 frames; 100 ms gives 10
// fps with one every 10 frames.
TEST(AviWriter2Timing, FrameTimeSetsTheRateAndAKeyFrameEverySecond) {
    if (!Installed("FMP4")) GTEST_SKIP() << "FMP4 is not installed";
    struct Case {
        int frameTime;
        double fps;
        int keyFrameEvery;
    };
    // Each case gets its own folder and writer, so the two files never meet.
    for (Case c : {Case{40, 25.0, 25}, Case{100, 10.0, 10}}) {
        TempFolder folder;
        std::string path = folder.File("timing.avi");
        TAviWriter_2 writer;
        SetUpCompressed(writer, "FMP4", path, 64, 48);
        writer.FrameTime = c.frameTime;
        // With no bitmap given, the frame size comes from SetUpCompressed, here 64 x 48.
        writer.BeginVideo(nullptr);
        for (int k = 0; k < 60; ++k) writer.AddVideoFrame(*PatternBitmap(64, 48, k));
        writer.EndFrames();
        writer.FinishVideo();
        auto facts = ProbeAviVideo(path);
        ASSERT_TRUE(facts.has_value());
        EXPECT_DOUBLE_EQ(facts->fps, c.fps);
        // Every frame is offered as a key frame, yet the compressor places them by the
        // interval (this smooth picture has no scene change that would add one).
        std::vector<int> expected;
        // For 60 frames, interval 25 gives 0, 25, 50 and interval 10 gives 0, 10, 20, 30, 40, 50.
        for (int k = 0; k < 60; k += c.keyFrameEvery) expected.push_back(k);
        EXPECT_EQ(KeyFramePositions(path), expected) << c.frameTime;
    }
}

// One lossless frame of the given source through the compressed route, decoded.
std::vector<std::uint8_t> RecordOneFrame(const TBitmap& source, bool stretch) {
    // The folder lives only for this call; the decoded pixels are returned after the file is read.
    TempFolder folder;
    std::string path = folder.File("fit.avi");
    TAviWriter_2 writer;
    // FFV1 is lossless, so any pixel difference comes from how the frame is fitted, not from
    // compression.
    SetUpCompressed(writer, "FFV1", path);
    writer.Stretch = stretch;
    writer.BeginVideo(nullptr);
    // AddVideoFrame takes a non-const TBitmap&, so the const source is cast for the call.
    writer.AddVideoFrame(const_cast<TBitmap&>(source));
    writer.EndFrames();
    writer.FinishVideo();
    auto decoded = DecodeAviFramesBgr(path, kWidth, kHeight);
    // An empty result, when decoding yields anything but one frame, is what the callers'
    // ASSERT_FALSE catches.
    return decoded.size() == 1 ? decoded[0] : std::vector<std::uint8_t>{};
}

// The source is 550 wide against a 544-wide frame: (544 − 550) / 2 = −3, so frame column x shows
// source column x + 3. Every column is checked, but only every seventh row.
TEST(AviWriter2Fitting, UnscaledWiderSourceIsCutEquallyOnBothSides) {
    if (!Installed("FFV1")) GTEST_SKIP() << "FFV1 is not installed";
    // As the conversion run paints it: a bitmap without a pixel format of its own.
    auto source = PatternBitmap(550, kHeight, 3, pfDevice);
    auto frame = RecordOneFrame(*source, false);
    ASSERT_FALSE(frame.empty());
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(RGBAt(frame, kWidth, x, y), source->PixelRGB(x + 3, y)) << x << "," << y;
}

// The source is 540 wide: (544 − 540) / 2 = 2, so columns 0–1 and 542–543 are black and column x
// shows source column x − 2.
TEST(AviWriter2Fitting, UnscaledNarrowerSourceGetsTwoBlackColumnsEachSide) {
    if (!Installed("FFV1")) GTEST_SKIP() << "FFV1 is not installed";
    auto source = PatternBitmap(540, kHeight, 5);
    auto frame = RecordOneFrame(*source, false);
    ASSERT_FALSE(frame.empty());
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; ++x) {
            std::uint32_t expected = x < 2 || x >= 542 ? 0 : source->PixelRGB(x - 2, y);
            ASSERT_EQ(RGBAt(frame, kWidth, x, y), expected) << x << "," << y;
        }
}

// The source is 397 rows tall. (400 − 397) / 2 = 1 row of margin at the top, leaving the other 2
// at the bottom, so rows 1 through 397 carry the picture.
TEST(AviWriter2Fitting, UnscaledOddDifferencePutsTheExtraRowAtTheBottom) {
    if (!Installed("FFV1")) GTEST_SKIP() << "FFV1 is not installed";
    auto source = SolidBitmap(kWidth, 397, 0x336699);
    auto frame = RecordOneFrame(*source, false);
    ASSERT_FALSE(frame.empty());
    // 3 rows of margin: one at the top, two at the bottom.
    EXPECT_EQ(RGBAt(frame, kWidth, 10, 0), 0u);
    EXPECT_EQ(RGBAt(frame, kWidth, 10, 1), 0x336699u);
    EXPECT_EQ(RGBAt(frame, kWidth, 10, 397), 0x336699u);
    EXPECT_EQ(RGBAt(frame, kWidth, 10, 398), 0u);
    EXPECT_EQ(RGBAt(frame, kWidth, 10, 399), 0u);
}

// The offset is (frame − source) / 2 with C++ truncation toward zero. It is negative when the
// source is larger, which cuts the source. For 600x300: dx = −28, dy = 50. For 541x403: dx = 1, dy
// = −3 / 2 = −1. For 1x1: dx = 271, dy = 199.
TEST(AviWriter2Fitting, UnscaledSourceOfAnySizeIsCentredOnBlack) {
    if (!Installed("FFV1")) GTEST_SKIP() << "FFV1 is not installed";
    const std::pair<int, int> sizes[] = {{100, 50},  {600, 300}, {300, 600},
                                         {544, 400}, {541, 403}, {1, 1}};
    for (auto [w, h] : sizes) {
        auto source = PatternBitmap(w, h, 4);
        auto frame = RecordOneFrame(*source, false);
        ASSERT_FALSE(frame.empty()) << w << "x" << h;
        int dx = (kWidth - w) / 2, dy = (kHeight - h) / 2;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int sx = x - dx, sy = y - dy;
                bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
                std::uint32_t expected = inside ? source->PixelRGB(sx, sy) : 0;
                // Mismatches are counted rather than asserted one by one, so a failing size
                // reports a single number.
                wrong += RGBAt(frame, kWidth, x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
    }
}

// With Stretch on, the source must be scaled to exactly 544 x 400, whether it is smaller, larger
// or only slightly wider.
TEST(AviWriter2Fitting, StretchFillsExactlyTheFrameWhateverTheSourceSize) {
    if (!Installed("FFV1")) GTEST_SKIP() << "FFV1 is not installed";
    for (auto [w, h] : {std::pair{100, 50}, std::pair{1000, 900}, std::pair{550, 400}}) {
        // Four coloured quarters: each must cover its quarter of the frame, with no margin.
        auto source = std::make_unique<TBitmap>();
        source->SetPixelFormat(pf24bit);
        source->SetSize(w, h);
        // Left half red, right half green; the lower half ORs in 0xFF blue. The bottom quarters
        // are therefore 0xFF00FF and 0x00FFFF.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source->SetPixelRGB(x, y,
                                    (x < w / 2 ? 0xFF0000 : 0x00FF00) | (y < h / 2 ? 0 : 0xFF));
        auto frame = RecordOneFrame(*source, true);
        ASSERT_FALSE(frame.empty());
        struct Probe {
            int x, y;
            std::uint32_t rgb;
        };
        // Four corners plus two points 3 pixels either side of the centre. The centre points stay
        // clear of the seam, where scaling may blend colours.
        for (Probe p : {Probe{0, 0, 0xFF0000}, Probe{kWidth - 1, 0, 0x00FF00},
                        Probe{0, kHeight - 1, 0xFF00FF}, Probe{kWidth - 1, kHeight - 1, 0x00FFFF},
                        Probe{kWidth / 2 - 3, kHeight / 2 - 3, 0xFF0000},
                        Probe{kWidth / 2 + 3, kHeight / 2 + 3, 0x00FFFF}})
            EXPECT_EQ(RGBAt(frame, kWidth, p.x, p.y), p.rgb)
                << w << "x" << h << " at " << p.x << "," << p.y;
    }
}

// FormatSize is 40 bytes of header plus 4 bytes per colour-table entry. 8 bits has 256 entries: 40
// + 1024 = 1064. 4 bits has 16 entries: 104. 1 bit has 2 entries: 48. 24 and 32 bits carry no
// table, so they stay at 40.
TEST(AviWriter2Formats, FrameFormatFollowsThePixelFormatWithItsColourTable) {
    if (!Installed("FFV1")) GTEST_SKIP() << "FFV1 is not installed";
    struct Case {
        TPixelFormat format;
        int formatSize;
        const char* message;  // compressors take no frames of 4 bits or fewer
    };
    const Case cases[] = {{pf8bit, 1064, ""},
                          {pf24bit, 40, ""},
                          {pf32bit, 40, ""},
                          {pf4bit, 104, "Failed to set AVI stream format"},
                          {pf1bit, 48, "Failed to set AVI stream format"}};
    auto source = PatternBitmap(kWidth, kHeight, 2);
    for (const Case& c : cases) {
        TempFolder folder;
        std::string path = folder.File("format.avi");
        TAviWriter_2 writer;
        SetUpCompressed(writer, "FFV1", path);
        writer.SetPixelFormat(c.format);
        writer.BeginVideo(nullptr);
        // An empty message means the frame was accepted, so the message column also marks which
        // formats succeed.
        EXPECT_EQ(MessageOf([&] { writer.AddVideoFrame(*source); }), c.message) << int(c.format);
        // The format size is checked before skipping, so it is verified for refused formats too.
        EXPECT_EQ(writer.RecordingState().FormatSize, c.formatSize) << int(c.format);
        if (*c.message != 0) continue;
        writer.EndFrames();
        writer.FinishVideo();
        // What the frame holds in that format, colour table included, is what a player shows.
        TBitmap expected;
        // The expected picture is the source redrawn into a bitmap of the same format. For 8 bits
        // this compares the colours after reduction to the table, byte for byte.
        expected.SetPixelFormat(c.format);
        expected.SetSize(kWidth, kHeight);
        expected.Canvas().CopyRect(Rect(0, 0, kWidth, kHeight), source->Canvas(),
                                   Rect(0, 0, kWidth, kHeight));
        auto decoded = DecodeAviFramesBgr(path, kWidth, kHeight);
        ASSERT_EQ(decoded.size(), 1u) << int(c.format);
        EXPECT_TRUE(decoded[0] == TopDownBgr(expected)) << int(c.format);
    }
}

// Lets the test process write files of at most `bytes`, as a nearly full disk would.
class FileSizeLimit {
  public:
    // Saves the current file-size limit and SIGXFSZ handler, then ignores SIGXFSZ. Writes past the
    // limit then fail with an error instead of killing the test process. Only the soft limit is
    // lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the limit first, then the signal handler, so no write in between can raise the
    // signal.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // Copying is refused: a copy's destructor would restore the saved state a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    // SIG_DFL is just an initial value; the constructor overwrites it with the handler that was in
    // place.
    void (*previous_)(int) = SIG_DFL;
};

// ---- The direct route ---------------------------------------------------------------------

TEST(AviWriter2Direct, BitmapsReachTheFileUnchangedAtTheirOwnSize) {
    TempFolder folder;
    std::string path = folder.File("direct.avi");
    TAviWriter_2 writer;
    writer.SetWidth(544);
    writer.SetHeight(400);
    writer.FrameTime = 40;
    // The file still comes out at the bitmaps' 550 x 400, not the 544 x 400 set just above.
    writer.Stretch = true;  // plays no part on this route
    writer.filename = path;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (int k = 0; k < 5; ++k) {
        auto frame = PatternBitmap(550, 400, k);
        if (k == 0) writer.BeginVideo(frame.get());
        writer.AddVideoFrame(*frame);
        inputs.push_back(TopDownBgr(*frame));
    }
    writer.EndFrames();
    writer.FinishVideo();
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    // rawvideo means the frames are stored uncompressed, so the decode can equal the inputs byte
    // for byte.
    EXPECT_EQ(facts->codec, "rawvideo");
    EXPECT_EQ(facts->width, 550);
    EXPECT_EQ(facts->height, 400);
    EXPECT_EQ(facts->frames, 5);
    EXPECT_DOUBLE_EQ(facts->fps, 25.0);
    EXPECT_EQ(DecodeAviFramesBgr(path, 550, 400), inputs);
}

// No width or height is set here; the file's 100 x 60 comes from the pfDevice bitmaps alone.
TEST(AviWriter2Direct, BitmapsWithoutAPixelFormatAreRecordedAsTheConversionRunMakesThem) {
    TempFolder folder;
    std::string path = folder.File("device.avi");
    TAviWriter_2 writer;
    writer.FrameTime = 40;
    writer.filename = path;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (int k = 0; k < 3; ++k) {
        auto frame = PatternBitmap(100, 60, k, pfDevice);
        if (k == 0) writer.BeginVideo(frame.get());
        writer.AddVideoFrame(*frame);
        inputs.push_back(TopDownBgr(*frame));
    }
    writer.EndFrames();
    writer.FinishVideo();
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->width, 100);
    EXPECT_EQ(facts->frames, 3);
    EXPECT_EQ(DecodeAviFramesBgr(path, 100, 60), inputs);
}

// Three direct-route failures in a row: a frame of another size, a file-size limit, and a missing
// folder. Each must raise nothing and leave no file behind.
TEST(AviWriter2Direct, FailuresRaiseNothingAndLeaveNoFile) {
    TempFolder folder;
    std::string path = folder.File("direct.avi");
    TAviWriter_2 writer;
    writer.filename = path;
    writer.FrameTime = 40;
    auto first = PatternBitmap(64, 48, 0);
    writer.BeginVideo(first.get());
    writer.AddVideoFrame(*first);
    auto otherSize = PatternBitmap(80, 48, 1);
    // This frame is 80 wide after a first frame 64 wide.
    EXPECT_NO_THROW(writer.AddVideoFrame(*otherSize));
    writer.EndFrames();
    EXPECT_NO_THROW(writer.FinishVideo());
    EXPECT_FALSE(std::filesystem::exists(path));

    writer.filename = path;
    {
        // 1 << 20 is 1,048,576 bytes. A 544 x 400 frame at 3 bytes per pixel is 652,800 bytes, so
        // about 1.6 frames fit.
        FileSizeLimit limit(1 << 20);  // room for a frame and a half
        auto big = PatternBitmap(kWidth, kHeight, 0);
        writer.BeginVideo(big.get());
        // Four such frames, about 2.6 MB, pass the limit partway through the second.
        for (int k = 0; k < 4; ++k) EXPECT_NO_THROW(writer.AddVideoFrame(*big));
        writer.EndFrames();
        EXPECT_NO_THROW(writer.FinishVideo());
    }
    // Checked after the limit scope has restored the real limit.
    EXPECT_FALSE(std::filesystem::exists(path));

    // The folder in this path is never created.
    writer.filename = folder.File("missing-folder/direct.avi");
    EXPECT_NO_THROW(writer.BeginVideo(first.get()));
    EXPECT_NO_THROW(writer.AddVideoFrame(*first));
    EXPECT_NO_THROW(writer.FinishVideo());
    EXPECT_FALSE(std::filesystem::exists(writer.filename));
}

// ---- Bad input on the compressed route -------------------------------------------------------

TEST(AviWriter2Failures, OutputThatCannotBeCreatedOrReplacedIsReportedAtBeginVideo) {
    TempFolder folder;
    TAviWriter_2 writer;
    // The output path names a folder that does not exist.
    SetUpCompressed(writer, "MJPG", folder.File("missing-folder/out.avi"), 64, 48);
    // The exact message, error code included, is compared.
    EXPECT_EQ(MessageOf([&] { writer.BeginVideo(nullptr); }),
              "Failed to create AVI video file. Err: $8004406F");
    // No file handle is held after the failed BeginVideo, and the frame that follows is refused.
    EXPECT_FALSE(writer.RecordingState().HasAviFile);
    EXPECT_EQ(MessageOf([&] { writer.AddVideoFrame(*PatternBitmap(64, 48, 0)); }),
              "Video must be initialized.");

    // A folder in the way is not a file to replace, even an empty one.
    std::string blocked = folder.File("blocked.avi");
    // A directory now sits where the output file would go.
    std::filesystem::create_directories(blocked);
    writer.filename = blocked;
    EXPECT_EQ(MessageOf([&] { writer.BeginVideo(nullptr); }),
              "Could not delete " + blocked +
                  " file might be in use. Try to close the folder if it's open in Explorer");
    // The directory survives the failed attempt.
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

TEST(AviWriter2Failures, ExistingFileIsReplaced) {
    TempFolder folder;
    std::string path = folder.File("old.avi");
    // Text is written at the path first; three probed frames show the old contents were replaced.
    std::ofstream(path) << "an older file";
    TAviWriter_2 writer;
    SetUpCompressed(writer, "MJPG", path, 64, 48);
    writer.BeginVideo(nullptr);
    for (int k = 0; k < 3; ++k) writer.AddVideoFrame(*PatternBitmap(64, 48, k));
    writer.EndFrames();
    writer.FinishVideo();
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 3);
}

TEST(AviWriter2Failures, FrameTimeWithoutARateRefusesTheStreamAndLeavesNoFile) {
    TempFolder folder;
    // Zero and negative frame times give no frame rate.
    for (int frameTime : {0, -40}) {
        TAviWriter_2 writer;
        SetUpCompressed(writer, "MJPG", folder.File("rate.avi"), 64, 48);
        writer.FrameTime = frameTime;
        EXPECT_EQ(MessageOf([&] { writer.BeginVideo(nullptr); }),
                  "Failed to create AVI video stream")
            << frameTime;
        // The refusal also leaves no open file and nothing on disk.
        EXPECT_FALSE(writer.RecordingState().HasAviFile);
        EXPECT_FALSE(std::filesystem::exists(folder.File("rate.avi")));
    }
}

TEST(AviWriter2Failures, SourcesOfAnySizeAndFormatAreRedrawnIntoTheStreamFormat) {
    TempFolder folder;
    std::string path = folder.File("mixed.avi");
    TAviWriter_2 writer;
    SetUpCompressed(writer, "MJPG", path, 64, 48);
    writer.BeginVideo(nullptr);
    writer.AddVideoFrame(*PatternBitmap(64, 48, 0));
    writer.AddVideoFrame(*PatternBitmap(300, 20, 1));
    // The frames differ from the 64 x 48 stream in size and pixel format; all five must still be
    // counted at 64 x 48.
    writer.AddVideoFrame(*PatternBitmap(10, 200, 2, pf8bit));
    writer.AddVideoFrame(*PatternBitmap(64, 48, 3, pf16bit));
    // A bitmap with no size at all is still counted as a frame.
    TBitmap empty;
    writer.AddVideoFrame(empty);
    writer.EndFrames();
    writer.FinishVideo();
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 5);
    EXPECT_EQ(facts->width, 64);
    EXPECT_EQ(facts->height, 48);
}

TEST(AviWriter2Failures, CompressorRefusingTheFramesFailsAtTheFirstFrameAndLeavesNoFile) {
    TempFolder folder;
    std::string path = folder.File("refused.avi");
    TAviWriter_2 writer;
    SetUpCompressed(writer, "MJPG", path, 64, 48);
    // The compressor was selected for 24-bit frames, but 4-bit frames are recorded.
    writer.SetPixelFormat(pf4bit);  // chosen for 24 bits, recording 4-bit frames
    writer.BeginVideo(nullptr);
    EXPECT_EQ(MessageOf([&] { writer.AddVideoFrame(*PatternBitmap(64, 48, 0)); }),
              "Failed to set AVI stream format");
    auto state = writer.RecordingState();
    // The failed first frame tears down the file and both streams.
    EXPECT_FALSE(state.HasAviFile || state.HasVideoStream || state.HasCompressedStream);
    EXPECT_FALSE(std::filesystem::exists(path));
    // After the teardown, further frames are refused as if nothing had begun.
    EXPECT_EQ(MessageOf([&] { writer.AddVideoFrame(*PatternBitmap(64, 48, 1)); }),
              "Video must be initialized.");
}

TEST(AviWriter2Failures, FrameWithoutPixelsIsReportedAndLeavesNoFile) {
    TempFolder folder;
    std::string path = folder.File("empty.avi");
    TAviWriter_2 writer;
    SetUpCompressed(writer, "MJPG", path, 64, 48);
    // The compressor was selected for 64 x 48, but frames of no width are recorded.
    writer.SetWidth(0);  // chosen for 64 x 48, recording frames of no width
    writer.BeginVideo(nullptr);
    std::string message = MessageOf([&] { writer.AddVideoFrame(*PatternBitmap(64, 48, 0)); });
    // Only the prefix is checked; an error code follows it.
    EXPECT_EQ(message.rfind("Failed to retrieve bitmap header and pixels. Err: ", 0), 0u)
        << message;
    EXPECT_FALSE(writer.RecordingState().HasAviFile);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AviWriter2Failures, FullDiskMidRecordingEndsWithTheMessageAndNoFile) {
    TempFolder folder;
    std::string path = folder.File("full.avi");
    TAviWriter_2 writer;
    SetUpCompressed(writer, "FFV1", path);
    std::string message;
    int written = 0;
    {
        // 2 << 20 is 2 MiB. Frames are added until the first error or 200 frames, and `written`
        // counts the ones that succeeded.
        FileSizeLimit limit(2 << 20);
        writer.BeginVideo(nullptr);
        for (int k = 0; k < 200 && message.empty(); ++k) {
            message = MessageOf([&] { writer.AddVideoFrame(*PatternBitmap(kWidth, kHeight, k)); });
            if (message.empty()) ++written;
        }
        // If no frame failed, finishing must report the failure instead.
        if (message.empty()) {
            writer.EndFrames();
            message = MessageOf([&] { writer.FinishVideo(); });
        }
    }
    // At least one frame fitted before the limit was hit.
    EXPECT_GT(written, 0);
    EXPECT_EQ(message.rfind("Failed to add Frame. Err: ", 0), 0u) << message;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(writer.RecordingState().HasAviFile);
}

// ---- Left-over recordings -------------------------------------------------------------------

TEST(AviWriter2Leftovers, UnfinishedRecordingIsClosedByTheNextBeginAndByTheDestructor) {
    TempFolder folder;
    std::string first = folder.File("first.avi");
    std::string second = folder.File("second.avi");
    {
        TAviWriter_2 writer;
        SetUpCompressed(writer, "MJPG", first, 64, 48);
        writer.BeginVideo(nullptr);
        for (int k = 0; k < 4; ++k) writer.AddVideoFrame(*PatternBitmap(64, 48, k));
        // Never finished: the next recording closes it with the frames it got.
        writer.filename = second;
        // BeginVideo with a recording still open closes first.avi with the four frames it
        // received.
        writer.BeginVideo(nullptr);
        auto facts = ProbeAviVideo(first);
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(facts->frames, 4);
        // The writer then leaves scope without EndFrames or FinishVideo; its destructor must close
        // second.avi with all six frames.
        for (int k = 0; k < 6; ++k) writer.AddVideoFrame(*PatternBitmap(64, 48, k));
    }
    auto facts = ProbeAviVideo(second);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 6);
}

}  // namespace
