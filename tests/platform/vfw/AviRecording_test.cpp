// Recordings through the AVI file services, read back by FFmpeg's own tools.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "platform/vfw/EncoderSettings.h"
#include "platform/vfw/Vfw.h"
#include "platform/vfw/VfwRecording.h"
#include "support/AviReadBack.h"

namespace {

using vfwtest::Record;
using vfwtest::RecordingRequest;
using vfwtest::TempPath;

struct CompressorCase {
    const char* code;
    const char* encoder;  // libavcodec encoder behind it
    const char* readsAs;  // FFmpeg's name of the codec it reads back
    // Decoded against the input; infinity: lossless, exact. The test picture's coloured edges
    // cost 4:2:0 codecs about 29 dB before any quantisation, and Cinepak and Video 1 quantise
    // colours coarsely, so the bounds sit a little below what default quality gives.
    double minimumPsnr;
    bool temporal;  // has frames that are not key frames
    // Cinepak's vector quantiser and ZMBV's motion search take seconds per large frame, so
    // they record a smaller picture to keep the suite quick.
    bool slow = false;
};

constexpr double kExact = INFINITY;

// The encoders report statistics at information level; the tests need FFmpeg's errors only.
class QuietFfmpeg : public ::testing::Environment {
  public:
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
};
const ::testing::Environment* const quietFfmpeg =
    ::testing::AddGlobalTestEnvironment(new QuietFfmpeg);

const CompressorCase kCompressors[] = {
    {"cvid", "cinepak", "cinepak", 25.0, true, true},
    {"MSVC", "msvideo1", "msvideo1", 25.0, true},
    {"MJPG", "mjpeg", "mjpeg", 27.0, false},
    {"FMP4", "mpeg4", "mpeg4", 27.0, true},
    {"XVID", "libxvid", "mpeg4", 27.0, true},
    {"H264", "libx264", "h264", 27.0, true},
    {"FFV1", "ffv1", "ffv1", kExact, true},
    {"HFYU", "huffyuv", "huffyuv", kExact, false},
    {"ULRG", "utvideo", "utvideo", kExact, false},
    {"MAGY", "magicyuv", "magicyuv", kExact, false},
    {"ZMBV", "zmbv", "zmbv", kExact, true, true},
    {"MPNG", "png", "png", kExact, false},
};

FOURCC CodeOf(const char* text) {
    return mmioStringToFOURCC(text, 0);
}

std::string CaseName(const ::testing::TestParamInfo<CompressorCase>& info) {
    return info.param.code;
}

class CompressorRecordingTest : public ::testing::TestWithParam<CompressorCase> {
  protected:
    void SetUp() override {
        vfw::ForgetRememberedSettings();
        if (avcodec_find_encoder_by_name(GetParam().encoder) == nullptr)
            GTEST_SKIP() << GetParam().encoder << " is not in this libavcodec";
    }
};

TEST_P(CompressorRecordingTest, RecordingReadsBackAsWritten) {
    const CompressorCase& c = GetParam();
    std::string path = TempPath(std::string("recording-") + c.code + ".avi");
    RecordingRequest request;
    request.code = CodeOf(c.code);
    if (c.slow) {
        request.width = 176;
        request.height = 144;
    }
    auto results = Record(path, request);
    ASSERT_TRUE(results.Succeeded()) << std::hex << results.format << " " << results.write;

    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->codec, c.readsAs);
    EXPECT_EQ(vfwtest::HandlerCodeOf(path), c.code);
    EXPECT_EQ(facts->width, request.width);
    EXPECT_EQ(facts->height, request.height);
    EXPECT_EQ(facts->frames, 30);
    EXPECT_DOUBLE_EQ(facts->fps, 25.0);

    auto decoded = DecodeAviFramesBgr(path, request.width, request.height);
    ASSERT_EQ(decoded.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        auto expected = vfwtest::Picture(request.width, request.height, i, false);
        double psnr = PsnrOf(decoded[i], expected);
        if (std::isinf(c.minimumPsnr)) {
            ASSERT_TRUE(decoded[i] == expected) << "frame " << i << " PSNR " << psnr;
        } else {
            ASSERT_GE(psnr, c.minimumPsnr) << "frame " << i;
        }
    }
    std::filesystem::remove(path);
}

// The key-frame interval of the compress options bounds the distance between key frames, and
// compressors with inter frames use them.
TEST_P(CompressorRecordingTest, KeyFramesAtMostTheIntervalApart) {
    const CompressorCase& c = GetParam();
    std::string path = TempPath(std::string("keyframes-") + c.code + ".avi");
    RecordingRequest request;
    request.code = CodeOf(c.code);
    request.width = 160;
    request.height = 120;
    request.keyFrameEvery = 5;
    ASSERT_TRUE(Record(path, request).Succeeded());

    auto keys = vfwtest::KeyFramesOf(path);
    ASSERT_EQ(keys.size(), 30u);
    EXPECT_TRUE(keys[0]);
    EXPECT_LE(vfwtest::LongestKeyFrameDistance(keys), 5);
    if (c.temporal) {
        EXPECT_LT(std::count(keys.begin(), keys.end(), true), 30);
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CompressorRecordingTest, ::testing::ValuesIn(kCompressors),
                         CaseName);

}  // namespace
