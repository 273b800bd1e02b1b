// Audio streams of the AVI file services, and plain video streams that store uncompressed
// frames: what is written reads back with FFmpeg, picture for picture and sample for sample, and
// streams that cannot be made or fed are refused with the file left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vfw/Vfw.h"
#include "platform/vfw/VfwRecording.h"
#include "support/AviReadBack.h"
#include "support/RiffWalk.h"

namespace {

using vfwtest::TempPath;

constexpr int kWidth = 64, kHeight = 48;
constexpr int kFrames = 10;
// Ten frames give 17640 samples per channel in all.
constexpr int kSamplesPerFrame = 1764;  // 25 frames per second at 44.1 kHz

// Builds 16-bit stereo PCM. One block is 2 channels of 2 bytes, 4 bytes in all, so at 44.1 kHz the
// rate is 176400 bytes per second.
WAVEFORMATEX Pcm(DWORD rate = 44100) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = rate * 4;
    return format;
}

// Builds an MP3 target that keeps Pcm()'s channels and rate. The average byte rate comes from the
// bit rate, for example 128000 / 8 = 16000.
WAVEFORMATEX Mp3(DWORD bitsPerSecond) {
    WAVEFORMATEX format = Pcm();
    format.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    format.nAvgBytesPerSec = bitsPerSecond / 8;
    format.nBlockAlign = 1;
    format.wBitsPerSample = 0;
    return format;
}

AVISTREAMINFOA StreamInfo(FOURCC type) {
    AVISTREAMINFOA info{};
    info.fccType = type;
    if (type == streamtypeVIDEO) {
        info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
        info.dwScale = 1;
        info.dwRate = 25;
        info.rcFrame = RECT{0, 0, kWidth, kHeight};
    } else {
        // dwRate / dwScale = 44100 samples per second, and each sample is one 4-byte stereo block.
        info.dwScale = 4;
        info.dwRate = 44100 * 4;
        info.dwSampleSize = 4;
    }
    return info;
}

// Stereo samples of frame `frame`: a ramp on the left, its negation on the right.
std::vector<std::int16_t> Samples(int frame) {
    std::vector<std::int16_t> s(2 * kSamplesPerFrame);
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        // n keeps counting across frames, so the ramp runs on without a break. Its range is
        // -10000..9999, so the negation always fits in int16.
        const int n = frame * kSamplesPerFrame + i;
        s[2 * i] = static_cast<std::int16_t>(n % 20000 - 10000);
        s[2 * i + 1] = static_cast<std::int16_t>(-s[2 * i]);
    }
    return s;
}

std::vector<std::int16_t> DecodedAudio(const std::string& path) {
    const std::string raw = path + ".raw";
    // Decodes the first audio stream into raw 16-bit stereo at 44.1 kHz, reads the result back and
    // deletes it. If ffmpeg fails, the vector is empty.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -i '" + path +
                                "' -map 0:a:0 -f s16le -ac 2 -ar 44100 '" + raw + "'";
    if (std::system(command.c_str()) != 0) return {};
    const auto bytes = tesmarin::test::ReadWholeFile(raw);
    std::filesystem::remove(raw);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// A file with a plain DIB video stream and an audio stream, PCM or through the MP3 encoder.
struct AudioRecording {
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
    PAVISTREAM audio = nullptr;
    PAVISTREAM mp3 = nullptr;

    // The constructor uses EXPECT rather than ASSERT, since gtest's ASSERT can return only from a
    // function that returns void.
    explicit AudioRecording(const std::string& path) {
        EXPECT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
        AVISTREAMINFOA videoInfo = StreamInfo(streamtypeVIDEO);
        AVISTREAMINFOA audioInfo = StreamInfo(streamtypeAUDIO);
        EXPECT_EQ(AVIFileCreateStream(file, &video, &videoInfo), AVIERR_OK);
        EXPECT_EQ(AVIFileCreateStream(file, &audio, &audioInfo), AVIERR_OK);
    }
    HRESULT MakeMp3(DWORD bitsPerSecond) {
        WAVEFORMATEX target = Mp3(bitsPerSecond);
        AVICOMPRESSOPTIONS options{};
        options.fccType = streamtypeAUDIO;
        options.lpFormat = &target;
        options.cbFormat = sizeof target;
        // Wraps the audio stream in an encoder. Sound() then returns this stream, so formats and
        // samples go through the encoder.
        return AVIMakeCompressedStream(&mp3, audio, &options, nullptr);
    }
    PAVISTREAM Sound() const { return mp3 != nullptr ? mp3 : audio; }
    HRESULT SetFormats(const WAVEFORMATEX& pcm) {
        auto format = vfwtest::FormatBlock(kWidth, kHeight, 24);
        const HRESULT videoSet =
            AVIStreamSetFormat(video, 0, format.data(), static_cast<LONG>(format.size()));
        // The video format is set first; if it fails, its error is returned and the sound format
        // is not touched.
        if (videoSet != AVIERR_OK) return videoSet;
        return AVIStreamSetFormat(Sound(), 0, &pcm, sizeof pcm);
    }
    void WriteAll() {
        for (int k = 0; k < kFrames; ++k) {
            auto pixels = vfwtest::DibPixels(vfwtest::Picture(kWidth, kHeight, k, false), kWidth,
                                             kHeight, 24);
            // Each frame's picture is written as a keyframe at position k, and then its sound.
            // This gives the interleaved order the RIFF check expects. ASSERT leaves WriteAll
            // early on the first failed write.
            ASSERT_EQ(AVIStreamWrite(video, k, 1, pixels.data(), static_cast<LONG>(pixels.size()),
                                     AVIIF_KEYFRAME, nullptr, nullptr),
                      AVIERR_OK);
            const auto samples = Samples(k);
            ASSERT_EQ(
                AVIStreamWrite(Sound(), k * kSamplesPerFrame, kSamplesPerFrame, samples.data(),
                               static_cast<LONG>(samples.size() * 2), 0, nullptr, nullptr),
                AVIERR_OK);
        }
    }
    void ReleaseAll() {
        if (mp3 != nullptr) AVIStreamRelease(mp3);
        AVIStreamRelease(audio);
        AVIStreamRelease(video);
        // AVIFileRelease returns the references still left, so the loop releases until the count
        // reaches zero.
        while (AVIFileRelease(file) > 0) {
        }
    }
};

TEST(AviAudioStreams, PcmAndUncompressedFramesReadBackAsWritten) {
    const std::string path = TempPath("pcm.avi");
    AudioRecording recording(path);
    ASSERT_EQ(recording.SetFormats(Pcm()), AVIERR_OK);
    recording.WriteAll();
    recording.ReleaseAll();

    const auto frames = DecodeAviFramesBgr(path, kWidth, kHeight);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    for (int k = 0; k < kFrames; ++k)
        EXPECT_TRUE(frames[k] == vfwtest::Picture(kWidth, kHeight, k, false)) << k;
    std::vector<std::int16_t> expected;
    for (int k = 0; k < kFrames; ++k) {
        const auto s = Samples(k);
        expected.insert(expected.end(), s.begin(), s.end());
    }
    // PCM is stored uncompressed, so the decoded samples must match exactly.
    EXPECT_TRUE(DecodedAudio(path) == expected);

    // Frame, then its sound: one chunk each, in turn.
    const auto riff = tesmarin::test::WalkRiff(tesmarin::test::ReadWholeFile(path));
    ASSERT_TRUE(riff.wellFormed) << riff.problem;
    std::string order;
    for (const auto& chunk : riff.parts.at(0).Child("movi")->children)
        order += chunk.code.substr(2, 1);
    EXPECT_EQ(order, "dwdwdwdwdwdwdwdwdwdw");
    std::filesystem::remove(path);
}

TEST(AviAudioStreams, Mp3StreamEncodesThePcmWrittenToIt) {
    const std::string path = TempPath("mp3.avi");
    AudioRecording recording(path);
    ASSERT_EQ(recording.MakeMp3(128000), AVIERR_OK);
    ASSERT_EQ(recording.SetFormats(Pcm()), AVIERR_OK);
    recording.WriteAll();
    recording.ReleaseAll();
    // ffprobe prints the codec name and bit rate of the first audio stream as one CSV line.
    const auto output = vfwtest::CommandOutput(
        "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,bit_rate -of csv=p=0 "
        "'" +
        path + "'");
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, "mp3,128000\n");
    const auto decoded = DecodedAudio(path);
    // As long as what was written, up to the last MP3 frame's padding.
    EXPECT_GE(decoded.size() / 2, static_cast<std::size_t>(kFrames * kSamplesPerFrame));
    // Layer III frames hold 1152 samples each. The decoded length can therefore exceed the 17640
    // samples written by less than one frame.
    EXPECT_LT(decoded.size() / 2, static_cast<std::size_t>(kFrames * kSamplesPerFrame + 1152));
    std::filesystem::remove(path);
}

TEST(AviAudioStreams, AudioThatCannotBeEncodedOrStoredIsRefused) {
    const std::string path = TempPath("refused-audio.avi");
    {
        AudioRecording recording(path);
        EXPECT_EQ(recording.MakeMp3(100000), AVIERR_OK);
        // 100 kbit/s is no MP3 rate; 22.05 kHz input is not the target's rate.
        EXPECT_EQ(recording.SetFormats(Pcm(22050)), AVIERR_BADFORMAT);
        // A format size of 0 is refused as a bad parameter. The block passed as the format here is
        // not a wave format at all.
        EXPECT_EQ(AVIStreamSetFormat(recording.mp3, 0, &recording.mp3, 0), AVIERR_BADPARAM);
        WAVEFORMATEX pcm = Pcm();
        EXPECT_EQ(AVIStreamSetFormat(recording.mp3, 0, &pcm, sizeof pcm), AVIERR_COMPRESSOR);
        recording.ReleaseAll();
        // Nothing was written, so the file is not kept.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    {
        AudioRecording recording(path);
        WAVEFORMATEX adpcm = Mp3(64000);
        // Keeps the MP3 target but changes its format tag to 2. No encoder is found for that tag.
        adpcm.wFormatTag = 2;
        AVICOMPRESSOPTIONS options{};
        options.fccType = streamtypeAUDIO;
        options.lpFormat = &adpcm;
        options.cbFormat = sizeof adpcm;
        EXPECT_EQ(AVIMakeCompressedStream(&recording.mp3, recording.audio, &options, nullptr),
                  AVIERR_NOCOMPRESSOR);
        WAVEFORMATEX eightBit = Pcm();
        eightBit.wBitsPerSample = 8;
        // 8-bit stereo blocks are 2 bytes. The plain audio stream still refuses this format.
        eightBit.nBlockAlign = 2;
        EXPECT_EQ(AVIStreamSetFormat(recording.audio, 0, &eightBit, sizeof eightBit),
                  AVIERR_BADFORMAT);
        ASSERT_EQ(recording.SetFormats(Pcm()), AVIERR_OK);
        // Samples(0) is 7056 bytes. The 7-byte length below is not a whole number of 4-byte
        // blocks.
        const auto samples = Samples(0);
        // Samples must come in whole blocks, each write where the last ended.
        EXPECT_EQ(AVIStreamWrite(recording.audio, 0, kSamplesPerFrame, samples.data(), 7, 0,
                                 nullptr, nullptr),
                  AVIERR_BADSIZE);
        // Nothing has been written yet, so the stream ends at 0. A write starting at sample 5
        // would leave a gap.
        EXPECT_EQ(AVIStreamWrite(recording.audio, 5, kSamplesPerFrame, samples.data(),
                                 static_cast<LONG>(samples.size() * 2), 0, nullptr, nullptr),
                  AVIERR_BADPARAM);
        recording.ReleaseAll();
        // A refused write means missing sound: the file is not kept.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
