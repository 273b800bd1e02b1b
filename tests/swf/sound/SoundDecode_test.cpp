// Compressed sounds are checked against the tone they were made from: a 440 Hz sine encoded
// here with libavcodec or with the ffmpeg command, decoded by the engine, and compared by
// correlation and length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>

#include "support/SwfBuilder.h"
#include "support/SwfSoundBuilder.h"
#include "support/TempFolder.h"
#include "swf/sound/MovieSound.h"
#include "swf/sound/SoundDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace swf {
namespace {

using tesmarin::test::Bytes;

constexpr double kTone = 440;

std::vector<std::int16_t> Sine(int rate, std::size_t count) {
    std::vector<std::int16_t> s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(
            12000 * std::sin(2 * std::numbers::pi * kTone * static_cast<double>(i) / rate)));
    return s;
}

// Best normalised correlation of the left channel with the tone at 44.1 kHz, over shifts of up
// to a few codec frames (encoders add a delay).
double ToneCorrelation(const PcmTrack& track) {
    const std::size_t n = track.Frames();
    if (n < 8192) return 0;
    const auto tone = Sine(kMixRate, n);
    double best = 0;
    for (std::size_t shift = 0; shift < 2304; ++shift) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 4096; i + shift < n && i < 20480; ++i) {
            const double x = track.samples[2 * (i + shift)], y = tone[i];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

// Mono packets of `codecName` for `samples`, concatenated; their sizes go to packetSizes.
Bytes Encode(const char* codecName, int rate, const std::vector<std::int16_t>& samples,
             std::vector<std::size_t>* packetSizes = nullptr) {
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    EXPECT_NE(codec, nullptr) << codecName;
    if (!codec) return {};
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    ctx->sample_rate = rate;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    if (codec->sample_fmts) ctx->sample_fmt = codec->sample_fmts[0];
    av_channel_layout_default(&ctx->ch_layout, 1);
    EXPECT_GE(avcodec_open2(ctx.get(), codec, nullptr), 0);
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                       [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                          [](AVPacket* p) { av_packet_free(&p); });
    Bytes out;
    auto drain = [&] {
        while (avcodec_receive_packet(ctx.get(), packet.get()) >= 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            if (packetSizes) packetSizes->push_back(static_cast<std::size_t>(packet->size));
            av_packet_unref(packet.get());
        }
    };
    const auto size = static_cast<std::size_t>(ctx->frame_size);
    for (std::size_t at = 0; at + size <= samples.size(); at += size) {
        frame->nb_samples = static_cast<int>(size);
        frame->format = ctx->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_default(&frame->ch_layout, 1);
        EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        for (std::size_t i = 0; i < size; ++i) {
            if (ctx->sample_fmt == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float*>(frame->data[0])[i] = samples[at + i] / 32768.0f;
            else
                reinterpret_cast<std::int16_t*>(frame->data[0])[i] = samples[at + i];
        }
        EXPECT_GE(avcodec_send_frame(ctx.get(), frame.get()), 0);
        av_frame_unref(frame.get());
        drain();
    }
    avcodec_send_frame(ctx.get(), nullptr);
    drain();
    return out;
}

TEST(SoundDecode, AdpcmAndNellymoserGiveBackTheTone) {
    struct Case {
        const char* encoder;
        std::uint8_t codec;
        std::uint8_t rateCode;
        int rate;
        std::size_t samples;
        std::size_t expectedFrames;  // at 44.1 kHz
        std::size_t tolerance;
    };
    // ADPCM blocks hold 4096 samples and each starts afresh: one block is one stream.
    const std::vector<Case> cases = {
        {"adpcm_swf", SoundFormat::Adpcm, 2, 22050, 4096, 8192, 4},
        {"adpcm_swf", SoundFormat::Adpcm, 1, 11025, 4096, 16384, 8},
        {"nellymoser", SoundFormat::Nellymoser, 2, 22050, 22016, 44032, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " at " + std::to_string(c.rate));
        const Bytes data = Encode(c.encoder, c.rate, Sine(c.rate, c.samples));
        ASSERT_FALSE(data.empty());
        SoundFormat format;
        format.codec = c.codec;
        format.rateCode = c.rateCode;
        const PcmTrack track = DecodeSound(format, data);
        EXPECT_NEAR(static_cast<double>(track.Frames()), static_cast<double>(c.expectedFrames),
                    static_cast<double>(c.tolerance));
        EXPECT_GT(ToneCorrelation(track), 0.95);
        for (std::size_t i = 0; i < track.Frames(); ++i)
            ASSERT_EQ(track.samples[2 * i], track.samples[2 * i + 1]) << "mono goes to both sides";
    }
}

// Every ADPCM stream block starts afresh with its own header; five blocks of 4096 samples at
// 22.05 kHz, one per frame, play as one continuous tone.
TEST(SoundDecode, AdpcmStreamBlocksPlayAsOneTone) {
    using namespace tesmarin::test;
    constexpr double kFps = 1378 / 256.0;  // about 8192 samples per frame at 44.1 kHz
    const auto tone = Sine(22050, 5 * 4096);
    SwfBuilder swf(8, {0, 200, 0, 200}, kFps, 5);
    SoundSpec spec{SoundFormat::Adpcm, 2, true, false};
    swf.Tag(sound_tag::SoundStreamHead2, SoundStreamHeadBody(spec, 4096));
    for (std::size_t b = 0; b < 5; ++b) {
        const std::vector<std::int16_t> piece(
            tone.begin() + static_cast<std::ptrdiff_t>(4096 * b),
            tone.begin() + static_cast<std::ptrdiff_t>(4096 * (b + 1)));
        swf.Tag(sound_tag::SoundStreamBlock,
                SoundStreamBlockBody(Encode("adpcm_swf", 22050, piece)));
        swf.ShowFrame();
    }
    swf.End();
    const auto movie = LoadMovie(swf.Build());
    TimelinePlayer player(movie);
    player.loop = false;
    MovieSound sound(movie, kFps);
    player.SetObserver(&sound);
    PcmTrack mixed;
    std::vector<std::int16_t> frame;
    for (std::uint32_t k = 0; k < 6; ++k) {
        if (k > 0) player.Tick();
        sound.MixFrame(frame);
        mixed.samples.insert(mixed.samples.end(), frame.begin(), frame.end());
    }
    std::size_t last = 0;
    for (std::size_t i = 0; i < mixed.Frames(); ++i)
        if (mixed.samples[2 * i] != 0) last = i;
    EXPECT_NEAR(static_cast<double>(last), 5 * 8192, 8);
    EXPECT_GT(ToneCorrelation(mixed), 0.95);
}

// Speex frames lie back to back without lengths, in event sounds and in stream blocks of many
// frames each; they decode in full, and each block plays from its own frame.
TEST(SoundDecode, SpeexFramesBackToBackGiveBackTheTone) {
    using namespace tesmarin::test;
    const auto tone = Sine(16000, 16000);
    std::vector<std::size_t> packets;
    const Bytes data = Encode("libspeex", 16000, tone, &packets);
    ASSERT_FALSE(data.empty());
    SoundFormat format;
    format.codec = SoundFormat::Speex;
    format.sixteenBit = true;
    const PcmTrack track = DecodeSound(format, data);
    EXPECT_NEAR(static_cast<double>(track.Frames()), 44100, 1024);
    EXPECT_GT(ToneCorrelation(track), 0.9);

    // Five blocks of ten 20 ms frames, one per frame at 5 frames per second.
    constexpr double kFps = 5;
    SwfBuilder swf(10, {0, 200, 0, 200}, kFps, 5);
    SoundSpec spec{SoundFormat::Speex, 1, true, false};
    swf.Tag(sound_tag::SoundStreamHead2, SoundStreamHeadBody(spec, 3200));
    std::size_t at = 0;
    for (std::size_t b = 0; b < 5; ++b) {
        std::size_t bytes = 0;
        for (std::size_t f = 0; f < 10; ++f) bytes += packets.at(10 * b + f);
        swf.Tag(
            sound_tag::SoundStreamBlock,
            SoundStreamBlockBody(Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                       data.begin() + static_cast<std::ptrdiff_t>(at + bytes))));
        at += bytes;
        swf.ShowFrame();
    }
    swf.End();
    const auto movie = LoadMovie(swf.Build());
    const auto& decoded = movie->root.stream->Decode();
    ASSERT_EQ(decoded.blocks.size(), 5u);
    for (std::size_t b = 0; b < 5; ++b)
        EXPECT_NEAR(static_cast<double>(decoded.blocks[b].start), 8820.0 * b, 2) << b;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RunFfmpeg(const std::string& args) {
    const std::string command = "ffmpeg -hide_banner -loglevel error -y " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(SoundDecode, Mp3EventSoundGivesBackTheTone) {
    tesmarin::test::TempFolder folder;
    const auto mp3 = std::filesystem::path(folder.Path()) / "tone.mp3";
    RunFfmpeg(
        "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 -c:a libmp3lame "
        "-b:a 64k -write_xing 0 -id3v2_version 0 -f mp3 '" +
        mp3.string() + "'");
    SoundFormat format;
    format.codec = SoundFormat::Mp3;
    format.rateCode = 2;
    const PcmTrack track = DecodeSound(format, ReadFile(mp3));
    // One second, plus the encoder's delay and padding (under two MP3 frames).
    EXPECT_NEAR(static_cast<double>(track.Frames()), 44100 + 2304, 2304);
    EXPECT_GT(ToneCorrelation(track), 0.95);
}

// Movies written by another program: ffmpeg's SWF writer cuts MP3 into one stream block per
// video frame, with sample counts that follow the MP3 frames rather than the video frames.
TEST(SoundDecode, Mp3StreamFromAnotherWriterPlaysInTimeWithTheFrames) {
    for (const char* rate : {"25", "12", "30000/1001"}) {
        SCOPED_TRACE(rate);
        tesmarin::test::TempFolder folder;
        const auto file = std::filesystem::path(folder.Path()) / "tone.swf";
        RunFfmpeg(std::string("-f lavfi -i color=size=32x32:duration=1:rate=") + rate +
                  " -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 -c:v flv1 "
                  "-c:a libmp3lame -b:a 64k -f swf '" +
                  file.string() + "'");
        const auto movie = LoadMovieFile(file);
        ASSERT_TRUE(MovieHasSound(*movie));
        ASSERT_TRUE(movie->root.stream);
        const double fps = movie->header.frameRate;
        TimelinePlayer player(movie);
        player.loop = false;
        MovieSound sound(movie, fps);
        player.SetObserver(&sound);
        PcmTrack mixed;
        std::vector<std::int16_t> frame;
        for (std::uint32_t k = 0; k < player.FrameCount() + 10; ++k) {
            if (k > 0) player.Tick();
            sound.MixFrame(frame);
            mixed.samples.insert(mixed.samples.end(), frame.begin(), frame.end());
        }
        std::size_t last = 0;
        for (std::size_t i = 0; i < mixed.Frames(); ++i)
            if (mixed.samples[2 * i] != 0) last = i;
        // One second, give or take a frame, plus at most the encoder's delay.
        const double perFrame = 44100 / fps;
        EXPECT_GE(static_cast<double>(last), 44100 - perFrame);
        EXPECT_LE(static_cast<double>(last), 44100 + 2304 + perFrame);
        EXPECT_GT(ToneCorrelation(mixed), 0.95);
    }
}

}  // namespace
}  // namespace swf
