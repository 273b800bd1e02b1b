// The AVI file services: reference counting, release order, error results and what reaches the
// file from the compress options and the remembered dialog settings.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

#include "platform/vfw/EncoderOptions.h"
#include "platform/vfw/EncoderSettings.h"
#include "platform/vfw/Vfw.h"
#include "platform/vfw/VfwRecording.h"
#include "support/AviReadBack.h"

namespace {

using vfwtest::Record;
using vfwtest::RecordingRequest;
using vfwtest::TempPath;

constexpr FOURCC kMjpg = mmioFOURCC('M', 'J', 'P', 'G');
constexpr FOURCC kFfv1 = mmioFOURCC('F', 'F', 'V', '1');

// Builds the stream header: frames run at dwRate / dwScale = 1000 / 40 = 25 per second, rcFrame
// carries the frame size and the quality is mid-range.
AVISTREAMINFOA VideoInfo(FOURCC handler, int width, int height) {
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = handler;
    info.dwScale = 40;
    info.dwRate = 1000;
    info.dwQuality = 5000;
    info.rcFrame = RECT{0, 0, width, height};
    return info;
}

// Compress options naming the handler, with a key frame at least every 25 frames and quality 5000;
// the flags mark the key-frame interval and the options as set.
AVICOMPRESSOPTIONS Options(FOURCC handler) {
    AVICOMPRESSOPTIONS options{};
    options.fccType = streamtypeVIDEO;
    options.fccHandler = handler;
    options.dwKeyFrameEvery = 25;
    options.dwQuality = 5000;
    options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    return options;
}

// A file with a video stream and a compressed stream over it, formatted for 24-bit frames.
struct OpenRecording {
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
    PAVISTREAM compressed = nullptr;

    // Failures are recorded with EXPECT, so construction goes on and a missing compressor only
    // leaves `compressed` null. The steps run in order: open the file, create the stream, wrap it
    // in a compressed stream, then set a 24-bit format on the compressed stream. Frames can only
    // be written once that format is set.
    OpenRecording(const std::string& path, FOURCC handler, int width, int height) {
        EXPECT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
        AVISTREAMINFOA info = VideoInfo(handler, width, height);
        EXPECT_EQ(AVIFileCreateStream(file, &video, &info), AVIERR_OK);
        AVICOMPRESSOPTIONS options = Options(handler);
        EXPECT_EQ(AVIMakeCompressedStream(&compressed, video, &options, nullptr), AVIERR_OK);
        auto format = vfwtest::FormatBlock(width, height, 24);
        EXPECT_EQ(
            AVIStreamSetFormat(compressed, 0, format.data(), static_cast<LONG>(format.size())),
            AVIERR_OK);
    }

    HRESULT Write(int position, const std::vector<std::uint8_t>& pixels) {
        return AVIStreamWrite(compressed, position, 1, pixels.data(),
                              static_cast<LONG>(pixels.size()), AVIIF_KEYFRAME, nullptr, nullptr);
    }

    // Releases the compressed stream before the stream it wraps, then releases the file until its
    // returned count reaches zero. This closes the file however many references are still left on
    // it.
    void ReleaseAll() {
        AVIStreamRelease(compressed);
        AVIStreamRelease(video);
        while (AVIFileRelease(file) > 0) {
        }
    }
};

// Raw 24-bit DIB pixels of test picture `number`. This is the same picture, with the last argument
// false, that the read-back comparisons use.
std::vector<std::uint8_t> Frame(int width, int height, int number) {
    return vfwtest::DibPixels(vfwtest::Picture(width, height, number, false), width, height, 24);
}

class AviFileServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vfw::ForgetRememberedSettings();
        AVIFileInit();
    }
    void TearDown() override {
        AVIFileExit();
        vfw::ForgetRememberedSettings();
    }
};

TEST_F(AviFileServicesTest, StreamsKeepTheirFileOpenWhateverTheReleaseOrder) {
    std::string path = TempPath("release-order.avi");
    OpenRecording recording(path, kMjpg, 64, 48);
    // Three frames go in before the reference counts are examined, so the streams are really
    // writing into the file.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(recording.Write(i, Frame(64, 48, i)), AVIERR_OK);

    EXPECT_EQ(AVIFileAddRef(recording.file), 3u);  // caller, video stream, this call
    EXPECT_EQ(AVIFileRelease(recording.file), 2u);
    EXPECT_EQ(AVIStreamAddRef(recording.video), 3u);  // caller, compressed stream, this call
    EXPECT_EQ(AVIStreamRelease(recording.video), 2u);

    // Released first, the file stays open for the streams still writing into it.
    EXPECT_EQ(AVIFileRelease(recording.file), 1u);
    // The caller no longer holds the file, but the video stream's reference keeps it open, so a
    // fourth frame still lands.
    ASSERT_EQ(recording.Write(3, Frame(64, 48, 3)), AVIERR_OK);
    EXPECT_EQ(AVIStreamRelease(recording.video), 1u);
    // The compressed stream still holds the video stream, which holds the file, so the file has
    // not been finished yet.
    EXPECT_FALSE(ProbeAviVideo(path).has_value()) << "no index yet";
    // Releasing the last stream drops the whole chain to zero in turn: compressed, then video,
    // then file. The file is finished here with the four frames written.
    EXPECT_EQ(AVIStreamRelease(recording.compressed), 0u);

    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 4);
    // Every handle is gone now, and using one again is refused rather than crashing.
    EXPECT_EQ(AVIFileRelease(recording.file), 0u);
    // A handle already at zero still returns 0 and does not go negative. A write through it is
    // refused with AVIERR_BADHANDLE, as the next line checks.
    EXPECT_EQ(AVIStreamRelease(recording.compressed), 0u);
    EXPECT_EQ(recording.Write(4, Frame(64, 48, 4)), AVIERR_BADHANDLE);
    std::filesystem::remove(path);
}

TEST_F(AviFileServicesTest, ReleasingTheFileUntilZeroFinishesWhatStreamsHold) {
    std::string path = TempPath("forced-release.avi");
    OpenRecording recording(path, mmioFOURCC('H', '2', '6', '4'), 64, 48);
    // The constructor leaves `compressed` null when the H264 compressor cannot be made.
    if (recording.compressed == nullptr) GTEST_SKIP() << "no x264";
    for (int i = 0; i < 10; ++i) ASSERT_EQ(recording.Write(i, Frame(64, 48, i)), AVIERR_OK);
    // The writer component's loop: release until the count reaches zero, streams still held.
    int releases = 0;
    while (AVIFileRelease(recording.file) > 0) ++releases;
    // The file count is 2 (caller and video stream). The first release returns 1 and is counted;
    // the second returns 0 and ends the loop, so exactly one release is counted.
    EXPECT_EQ(releases, 1);
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 10) << "frames the encoder still held were written";
    // The compressed stream handle is still live but its file is closed, so the write fails as a
    // file write, not as a bad handle.
    EXPECT_EQ(recording.Write(10, Frame(64, 48, 10)), AVIERR_FILEWRITE);
    // The streams, still held, release to zero in the usual order after the file has already gone.
    EXPECT_EQ(AVIStreamRelease(recording.compressed), 0u);
    EXPECT_EQ(AVIStreamRelease(recording.video), 0u);
    std::filesystem::remove(path);
}

// Paths are file names, whatever they look like: nothing in them selects another kind of output.
TEST_F(AviFileServicesTest, RelativePathsThatLookLikeUrlsAreFileNames) {
    std::string directory = TempPath("url-like");
    std::filesystem::create_directories(directory + "/http:");
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    for (std::string name : {"pipe:1", "odd:name.avi", "http://x.avi"}) {
        RecordingRequest request;
        request.code = kMjpg;
        request.width = 64;
        request.height = 48;
        request.frames = 2;
        EXPECT_TRUE(Record(name, request).Succeeded()) << name;
        // A regular file at the literal name shows the name was taken as a path and not as a pipe
        // or network target.
        EXPECT_TRUE(std::filesystem::is_regular_file(name)) << name;
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(directory);
}

// A stream created and released with no format and no frames must still give a readable file, with
// the handler's codec and the header's size.
TEST_F(AviFileServicesTest, ARecordingWithoutFramesIsAnEmptyButValidFile) {
    std::string path = TempPath("no-frames.avi");
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
    ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    AVISTREAMINFOA info = VideoInfo(kMjpg, 544, 400);
    ASSERT_EQ(AVIFileCreateStream(file, &video, &info), AVIERR_OK);
    // The stream is released before the file, and each reaches zero on its own release.
    EXPECT_EQ(AVIStreamRelease(video), 0u);
    EXPECT_EQ(AVIFileRelease(file), 0u);
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->codec, "mjpeg");
    EXPECT_EQ(facts->width, 544);
    EXPECT_EQ(facts->frames, 0);
    std::filesystem::remove(path);
}

TEST_F(AviFileServicesTest, FilesThatCannotBeCreatedAreRefused) {
    std::string directory = TempPath("a-directory");
    std::filesystem::create_directories(directory);
    struct Case {
        std::string path;
        UINT mode;
        HRESULT result;
    } cases[] = {
        {"/nonexistent-tesmarin-dir/out.avi", OF_CREATE | OF_WRITE, AVIERR_FILEOPEN},
        {directory, OF_CREATE | OF_WRITE, AVIERR_FILEOPEN},
        {"", OF_CREATE | OF_WRITE, AVIERR_FILEOPEN},
        {TempPath("read.avi"), OF_READ, AVIERR_UNSUPPORTED},
        {TempPath("write-existing.avi"), OF_WRITE, AVIERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        PAVIFILE file = reinterpret_cast<PAVIFILE>(&directory);
        EXPECT_EQ(AVIFileOpen(&file, c.path.c_str(), c.mode, nullptr), c.result) << c.path;
        EXPECT_EQ(file, nullptr);
    }
    // Pins the numeric HRESULT of AVIERR_FILEOPEN, not only its name.
    EXPECT_EQ(static_cast<std::uint32_t>(AVIERR_FILEOPEN), 0x8004406Fu);
    // Trying to create a file over the directory must leave the directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    // A refused read-mode open must not create anything at the path.
    EXPECT_FALSE(std::filesystem::exists(TempPath("read.avi")));
}

// No memory for the muxer is an error result, and nothing is left at the path.
TEST_F(AviFileServicesTest, NoMemoryForTheFileIsAnErrorResult) {
    std::string path = TempPath("no-memory.avi");
    PAVIFILE file = nullptr;
    // Caps every libavutil allocation at 64 bytes, so setting up the muxer fails inside
    // AVIFileOpen. The cap is lifted on the very next line, so only the open runs under it.
    av_max_alloc(64);
    HRESULT result = AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr);
    av_max_alloc(INT_MAX);
    EXPECT_EQ(result, AVIERR_MEMORY);
    EXPECT_EQ(file, nullptr);
    // A failed open leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AviFileServicesTest, StreamsAndCompressorsThatCannotBeMadeAreRefused) {
    std::string path = TempPath("refused-streams.avi");
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    PAVISTREAM video = nullptr;
    // A stream header of type 'txts' instead of video is refused as unsupported. The remaining
    // fields are just zeros.
    AVISTREAMINFOA text = VideoInfo(0, 0, 0);
    text.fccType = mmioFOURCC('t', 'x', 't', 's');
    EXPECT_EQ(AVIFileCreateStream(file, &video, &text), AVIERR_UNSUPPORTED);
    AVISTREAMINFOA noRate = VideoInfo(kMjpg, 64, 48);
    // A zero rate gives no frame rate (0 / 40), so the stream is refused as a bad parameter, not
    // as unsupported.
    noRate.dwRate = 0;
    EXPECT_EQ(AVIFileCreateStream(file, &video, &noRate), AVIERR_BADPARAM);
    AVISTREAMINFOA info = VideoInfo(kMjpg, 64, 48);
    ASSERT_EQ(AVIFileCreateStream(file, &video, &info), AVIERR_OK);

    PAVISTREAM compressed = nullptr;
    AVICOMPRESSOPTIONS unknown = Options(mmioFOURCC('N', 'O', 'N', 'E'));
    // An unknown handler yields AVIERR_NOCOMPRESSOR, and the output handle is left null.
    EXPECT_EQ(AVIMakeCompressedStream(&compressed, video, &unknown, nullptr), AVIERR_NOCOMPRESSOR);
    EXPECT_EQ(compressed, nullptr);
    AVICOMPRESSOPTIONS options = Options(kMjpg);
    ASSERT_EQ(AVIMakeCompressedStream(&compressed, video, &options, nullptr), AVIERR_OK);
    PAVISTREAM second = nullptr;
    // A video stream takes only one compressed stream over it; a second one with the same options
    // is refused.
    EXPECT_EQ(AVIMakeCompressedStream(&second, video, &options, nullptr), AVIERR_UNSUPPORTED);

    // Frames go through the compressed stream only.
    auto format = vfwtest::FormatBlock(64, 48, 24);
    EXPECT_EQ(AVIStreamSetFormat(video, 0, format.data(), static_cast<LONG>(format.size())),
              AVIERR_UNSUPPORTED);
    auto pixels = Frame(64, 48, 0);
    EXPECT_EQ(AVIStreamWrite(video, 0, 1, pixels.data(), static_cast<LONG>(pixels.size()), 0,
                             nullptr, nullptr),
              AVIERR_UNSUPPORTED);
    // The refused calls left no extra references: each handle still drops to zero on a single
    // release.
    EXPECT_EQ(AVIStreamRelease(compressed), 0u);
    EXPECT_EQ(AVIStreamRelease(video), 0u);
    EXPECT_EQ(AVIFileRelease(file), 0u);
    std::filesystem::remove(path);
}

// A frame that cannot be stored makes the result of the call an error, and the incomplete file
// is removed when it is released instead of being left looking finished.
TEST_F(AviFileServicesTest, AFrameThatCannotBeStoredLeavesNoFile) {
    struct Case {
        const char* what;
        int width;  // of the frame written into a 64 x 48 stream
        int height;
        int position;
        HRESULT result;
    } cases[] = {
        {"wider frame", 80, 48, 1, AVIERR_BADSIZE},
        {"shorter frame", 64, 40, 1, AVIERR_BADSIZE},
        {"position taken", 64, 48, 0, AVIERR_BADPARAM},
        {"position skipped", 64, 48, 2, AVIERR_BADPARAM},
    };
    // Each case opens a fresh recording and writes a good frame 0 first, so only the second write
    // differs from case to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = TempPath("bad-frame.avi");
        OpenRecording recording(path, kMjpg, 64, 48);
        ASSERT_EQ(recording.Write(0, Frame(64, 48, 0)), AVIERR_OK);
        // An 80 x 48 or 64 x 40 frame does not match the 64 x 48 stream, so its size is refused.
        // Position 0 is already taken and position 2 skips position 1, so both are refused as bad
        // parameters.
        EXPECT_EQ(recording.Write(c.position, Frame(c.width, c.height, 1)), c.result);
        recording.ReleaseAll();
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Pins the numeric HRESULT of AVIERR_BADSIZE.
    EXPECT_EQ(static_cast<std::uint32_t>(AVIERR_BADSIZE), 0x8004406Bu);
}

TEST_F(AviFileServicesTest, AFormatTheCompressorRefusesLeavesNoFile) {
    struct Case {
        const char* what;
        int width;
        int height;
        int bits;
        LONG size;  // 0: the whole format block
    } cases[] = {
        {"1-bit frames", 64, 48, 1, 0},
        {"4-bit frames", 64, 48, 4, 0},
        {"colour table cut short", 64, 48, 8, 40 + 16},
        {"header cut short", 64, 48, 24, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = TempPath("bad-format.avi");
        PAVIFILE file = nullptr;
        PAVISTREAM video = nullptr;
        PAVISTREAM compressed = nullptr;
        ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
        AVISTREAMINFOA info = VideoInfo(kMjpg, c.width, c.height);
        ASSERT_EQ(AVIFileCreateStream(file, &video, &info), AVIERR_OK);
        AVICOMPRESSOPTIONS options = Options(kMjpg);
        ASSERT_EQ(AVIMakeCompressedStream(&compressed, video, &options, nullptr), AVIERR_OK);
        auto format = vfwtest::FormatBlock(c.width, c.height, c.bits);
        // A size of 0 means the whole block. "colour table cut short" passes the 40-byte header
        // plus 16 bytes, which is four palette entries of an 8-bit table. "header cut short"
        // passes 20 bytes, less than the header itself.
        LONG size = c.size != 0 ? c.size : static_cast<LONG>(format.size());
        // Only refusal is required here, not a particular error code.
        EXPECT_NE(AVIStreamSetFormat(compressed, 0, format.data(), size), AVIERR_OK);
        auto pixels = Frame(c.width, c.height, 0);
        // The format was never accepted, so the first frame fails with AVIERR_BADFORMAT whatever
        // went wrong with the format.
        EXPECT_EQ(AVIStreamWrite(compressed, 0, 1, pixels.data(), static_cast<LONG>(pixels.size()),
                                 0, nullptr, nullptr),
                  AVIERR_BADFORMAT);
        // The streams' counts are not checked; the file must still reach zero and leave nothing at
        // the path.
        AVIStreamRelease(compressed);
        AVIStreamRelease(video);
        EXPECT_EQ(AVIFileRelease(file), 0u);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(AviFileServicesTest, AFullDiskIsReportedAndTheDeviceLeftAlone) {
    // Every write to /dev/full fails for lack of space, which stands in for a full disk.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    RecordingRequest request;
    request.code = kFfv1;
    request.frames = 20;
    auto results = Record("/dev/full", request);
    EXPECT_EQ(results.write, AVIERR_FILEWRITE);
    EXPECT_LT(results.framesWritten, 20);
    // The clean-up of an incomplete file must not remove the device itself.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// 8-bit palette frames, 32-bit frames and top-down rows reach a lossless compressor unchanged.
TEST_F(AviFileServicesTest, PaletteAndThirtyTwoBitFramesKeepTheirColours) {
    if (avcodec_find_encoder_by_name("ffv1") == nullptr) GTEST_SKIP() << "no FFV1";
    // -24 encodes top-down 24-bit frames in one loop value: the bit depth is its absolute value
    // and the negative sign turns on topDown.
    for (int bits : {8, 32, -24}) {
        SCOPED_TRACE(bits < 0 ? "top-down 24-bit" : std::to_string(bits) + "-bit");
        std::string path = TempPath("bit-depth.avi");
        RecordingRequest request;
        request.code = kFfv1;
        request.bits = bits < 0 ? -bits : bits;
        request.topDown = bits < 0;
        request.frames = 3;
        ASSERT_TRUE(Record(path, request).Succeeded());
        auto decoded = DecodeAviFramesBgr(path, 544, 400);
        ASSERT_EQ(decoded.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(decoded[i] == vfwtest::Picture(544, 400, i, request.bits == 8)) << i;
        std::filesystem::remove(path);
    }
}

TEST_F(AviFileServicesTest, QualityTradesSizeForFidelity) {
    std::vector<double> sizes;
    std::vector<double> psnrs;
    for (DWORD quality : {1000u, 5000u, 9000u}) {
        std::string path = TempPath("quality.avi");
        RecordingRequest request;
        request.code = kMjpg;
        request.quality = quality;
        request.frames = 5;
        ASSERT_TRUE(Record(path, request).Succeeded());
        // Records the file size for each quality in order 1000, 5000, 9000, so the indices line up
        // with the PSNRs.
        sizes.push_back(static_cast<double>(std::filesystem::file_size(path)));
        auto decoded = DecodeAviFramesBgr(path, 544, 400);
        ASSERT_EQ(decoded.size(), 5u);
        // Only the last of the five frames is measured for fidelity.
        psnrs.push_back(PsnrOf(decoded[4], vfwtest::Picture(544, 400, 4, false)));
        std::filesystem::remove(path);
    }
    // Both size and PSNR must rise strictly from one quality to the next.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_LT(psnrs[0], psnrs[1]);
    EXPECT_LT(psnrs[1], psnrs[2]);
}

TEST(QualityMapping, PiecewiseLinearThroughTheThreeAnchors) {
    // Anchors at quality 0, 5000 and 10000. The cases show 2500 lands halfway between 31 and 5,
    // giving 18, and 7500 halfway between 5 and 2, giving 3.5. Qualities outside 0..10000 clamp to
    // the end values: -5 gives 31 and 20000 gives 2.
    vfw::QualityAnchors quantiser{31, 5, 2};
    struct Case {
        int quality;
        double value;
    } cases[] = {{0, 31}, {2500, 18}, {5000, 5}, {7500, 3.5}, {10000, 2}, {-5, 31}, {20000, 2}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vfw::EncoderQualityValue(quantiser, c.quality), c.value) << c.quality;
}

// What the user chose in a compressor's dialog decides over the stream's own options, for the
// rest of the run.
TEST_F(AviFileServicesTest, DialogSettingsReachTheNextRecording) {
    FOURCC code = mmioFOURCC('F', 'M', 'P', '4');
    std::string path = TempPath("dialog-settings.avi");
    RecordingRequest request;
    request.code = code;
    request.width = 160;
    request.height = 120;
    request.keyFrameEvery = 25;
    // Quality 0 gives the plain recording its smallest size, so the chosen quality of 10000 shows
    // up as a much larger file.
    request.quality = 0;

    ASSERT_TRUE(Record(path, request).Succeeded());
    auto plainKeys = vfwtest::KeyFramesOf(path);
    auto plainSize = std::filesystem::file_size(path);

    vfw::SetCompressorDialogProvider([](const vfw::SettingsDialogRequest&) {
        return std::optional<vfw::EncoderSettings>(vfw::EncoderSettings{10000, 4, 0, ""});
    });
    HIC hic = ICOpen(ICTYPE_VIDEO, code, ICMODE_QUERY);
    int window = 0;
    // Opening the configure dialog with a non-null owner runs the provider and remembers its
    // answer for FMP4.
    ICSendMessage(hic, ICM_CONFIGURE, reinterpret_cast<DWORD_PTR>(&window), 0);
    ICClose(hic);
    // The provider is removed before the second recording, so only the remembered settings can
    // explain the change.
    vfw::SetCompressorDialogProvider(nullptr);

    ASSERT_TRUE(Record(path, request).Succeeded());
    auto chosenKeys = vfwtest::KeyFramesOf(path);
    auto chosenSize = std::filesystem::file_size(path);
    EXPECT_EQ(vfwtest::LongestKeyFrameDistance(plainKeys), 25);
    // The remembered key-frame distance overrides the request's own keyFrameEvery of 25.
    EXPECT_EQ(vfwtest::LongestKeyFrameDistance(chosenKeys), 4);
    EXPECT_GT(chosenSize, 2 * plainSize) << "quality 10000 instead of 0";
    std::filesystem::remove(path);
}

}  // namespace
