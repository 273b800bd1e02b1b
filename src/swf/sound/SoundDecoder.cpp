/*
 * Decodes SWF sound data through libavcodec and libswresample into interleaved 44.1 kHz stereo
 * 16-bit samples. An AudioDecoder is fed the bytes of one sound in order. PCM is unpacked
 * directly, MP3 passes through a parser that rebuilds whole frames, Nellymoser goes in whole
 * 64-byte blocks, and Speex is split into frames and drained after each piece. Every decoded frame
 * goes through one resampler, created on the first output. Finish must follow the last Feed so
 * that the decoder and the resampler give up the samples they hold back. DecodeSound trims a skip
 * from the start of a whole sound, and DecodeStream records where each block lies in one decoded
 * track.
 */
#include "swf/sound/SoundDecoder.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace swf {

namespace {

// Work at twice the rates so that 5512.5 Hz is whole; only the ratio matters to the resampler.
constexpr int kDoubleMixRate = 2 * kMixRate;
// Nellymoser data comes in 64-byte blocks; a packet of many keeps the calls few.
constexpr std::size_t kNellymoserPacket = 64 * 64;

// One deleter for every libav object held here, overloaded by pointer type so that AvPtr<T> picks
// the matching free call; the free functions that take a pointer to the pointer get a local copy
// to null.
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
    void operator()(AVPacket* p) const { av_packet_free(&p); }
    void operator()(SwrContext* s) const { swr_free(&s); }
};
template <typename T>
using AvPtr = std::unique_ptr<T, CodecDeleter>;

// Speex frames are stored back to back, each padded to a whole byte, with no lengths: a frame's
// length follows from the modes at the start of its narrowband and wideband layers. Bits per
// frame of each mode, the mode's own header bits included.
constexpr int kSpeexNarrowbandBits[16] = {5,  43, 119, 160, 220, 300, 364, 492,
                                          79, 0,  0,   0,   0,   0,   0,   0};
constexpr int kSpeexWidebandBits[8] = {4, 36, 112, 192, 352, 0, 0, 0};

// The frames of Speex data; a frame whose mode is unknown (or a stream that signals in band)
// ends the splitting, and the rest goes to the decoder as one piece.
std::vector<std::span<const std::uint8_t>> SplitSpeexFrames(std::span<const std::uint8_t> data) {
    std::vector<std::span<const std::uint8_t>> frames;
    const std::size_t totalBits = data.size() * 8;
    // Reads `count` bits from bit `at`, most significant bit first within each byte. Bits past the
    // end of the data read as zero, so a header cut short at the end still yields a value.
    auto bitsAt = [&](std::size_t at, int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++at)
            value = value << 1 | (at < totalBits ? (data[at / 8] >> (7 - at % 8)) & 1 : 0);
        return value;
    };
    std::size_t at = 0;
    // Five bits are the least a narrowband layer needs: its leading 0 bit and its 4-bit mode.
    while (at + 5 <= totalBits) {
        std::size_t bit = at;
        if (bitsAt(bit, 1) != 0) break;  // a frame starts with its narrowband layer
        const int narrow = kSpeexNarrowbandBits[bitsAt(bit + 1, 4)];
        if (narrow == 0) break;
        bit += static_cast<std::size_t>(narrow);
        // A wideband layer follows only when the next bit is 1; at the very end of the data there
        // is none.
        if (bit < totalBits && bitsAt(bit, 1) == 1) {
            const int wide = kSpeexWidebandBits[bitsAt(bit + 1, 3)];
            if (wide == 0) break;
            bit += static_cast<std::size_t>(wide);
        }
        // The frame is rounded up to whole bytes but clipped to the data, so a truncated last
        // frame still goes out. For example, a frame starting at bit 0 and ending at bit 43 takes
        // bytes 0 to 5, and the next frame starts at bit 48.
        const std::size_t end = std::min(data.size(), (bit + 7) / 8);
        frames.push_back(data.subspan(at / 8, end - at / 8));
        at = end * 8;
    }
    if (at / 8 < data.size()) frames.push_back(data.subspan(at / 8));
    return frames;
}

// Maps the SWF codec number to a libavcodec decoder id. The three Nellymoser variants share one
// decoder and differ only in the rate and channel count that AudioDecoder sets. An unknown codec
// gives AV_CODEC_ID_NONE, so no decoder is found and the sound stays silent.
AVCodecID CodecOf(std::uint8_t codec) {
    switch (codec) {
        case SoundFormat::Adpcm:
            return AV_CODEC_ID_ADPCM_SWF;
        case SoundFormat::Mp3:
            return AV_CODEC_ID_MP3;
        case SoundFormat::Nellymoser16k:
        case SoundFormat::Nellymoser8k:
        case SoundFormat::Nellymoser:
            return AV_CODEC_ID_NELLYMOSER;
        case SoundFormat::Speex:
            return AV_CODEC_ID_SPEEX;
        default:
            return AV_CODEC_ID_NONE;
    }
}

bool IsPcm(std::uint8_t codec) {
    return codec == SoundFormat::PcmNative || codec == SoundFormat::PcmLittle;
}

// Decodes pieces of one sound in order, appending 44.1 kHz stereo samples to `out`.
class AudioDecoder {
  public:
    // Any failure leaves context_ null, after which Feed drops all compressed data and the track
    // stays empty. PCM needs no decoder at all.
    AudioDecoder(const SoundFormat& format, PcmTrack& out) : format_(format), out_(out) {
        if (IsPcm(format.codec)) return;
        // Speex goes to the reference decoder, libspeex, one frame per packet.
        const bool speex = format.codec == SoundFormat::Speex;
        const AVCodec* codec = speex ? avcodec_find_decoder_by_name("libspeex")
                                     : avcodec_find_decoder(CodecOf(format.codec));
        if (!codec) return;
        context_.reset(avcodec_alloc_context3(codec));
        if (!context_) return;
        // DoubleRate halves back to the stored rate; for example, rate code 2 gives 44100 / 2 =
        // 22050.
        context_->sample_rate = format.DoubleRate() / 2;
        // Nellymoser 8k, Nellymoser 16k and Speex are always decoded as mono, whatever the stereo
        // flag says.
        const bool mono = !format.stereo || format.codec == SoundFormat::Nellymoser8k ||
                          format.codec == SoundFormat::Nellymoser16k || speex;
        av_channel_layout_default(&context_->ch_layout, mono ? 1 : 2);
        if (avcodec_open2(context_.get(), codec, nullptr) < 0) {
            context_.reset();
            return;
        }
        // Only MP3 gets a parser. The stored bytes need not break on MP3 frame boundaries, and the
        // parser rebuilds whole frames across Feed calls.
        if (format.codec == SoundFormat::Mp3) parser_.reset(av_parser_init(AV_CODEC_ID_MP3));
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        // Without a frame or a packet nothing can be decoded, so the decoder is disabled.
        if (!frame_ || !packet_) context_.reset();
    }

    // Samples decoded so far at the source rate.
    std::size_t SourceFrames() const { return sourceFrames_; }

    // May be called once per stream block for one sound; the parser, the decoder and the resampler
    // all keep their state between calls.
    void Feed(std::span<const std::uint8_t> data) {
        if (IsPcm(format_.codec)) return FeedPcm(data);
        if (!context_) return;
        if (parser_) return FeedParsed(data, false);
        if (format_.codec == SoundFormat::Speex) return FeedSpeex(data);
        // Nellymoser goes in packets of kNellymoserPacket bytes. Other codecs get the whole piece
        // as one packet, and the max with 1 keeps the loop step nonzero for empty data.
        const std::size_t step = CodecOf(format_.codec) == AV_CODEC_ID_NELLYMOSER
                                     ? kNellymoserPacket
                                     : std::max<std::size_t>(data.size(), 1);
        for (std::size_t at = 0; at < data.size(); at += step) {
            auto piece = data.subspan(at, std::min(step, data.size() - at));
            // Bytes short of a whole 64-byte block are dropped. For example, 4100 bytes send one
            // packet of 4096, and the trailing 4 bytes become empty and are not sent.
            if (CodecOf(format_.codec) == AV_CODEC_ID_NELLYMOSER)
                piece = piece.first(piece.size() / 64 * 64);
            if (!piece.empty()) Send(piece);
        }
    }

    // Sends the end-of-stream packet so the decoder emits the frames it held back, then drains the
    // resampler. It must come after the last Feed.
    void Finish() {
        if (context_) {
            if (parser_) FeedParsed({}, true);
            avcodec_send_packet(context_.get(), nullptr);
            Receive();
        }
        // A null input asks swr_convert for the samples still held in the resampler's filter
        // delay.
        if (resampler_) Resample(nullptr, 0);
    }

  private:
    // A piece holds whole frames: it is decoded to its end before the next, so that a stream
    // block's samples are all counted before the next block starts.
    void FeedSpeex(std::span<const std::uint8_t> data) {
        if (data.empty()) return;
        for (const auto frame : SplitSpeexFrames(data)) Send(frame);
        // The null packet drains the decoder. The flush afterwards lets it accept packets again
        // for the next piece.
        avcodec_send_packet(context_.get(), nullptr);
        Receive();
        avcodec_flush_buffers(context_.get());
    }

    void FeedPcm(std::span<const std::uint8_t> data) {
        const int channels = format_.stereo ? 2 : 1;
        const std::size_t width = format_.sixteenBit ? 2 : 1;
        // Only whole sample frames are used, and a partial frame at the end is dropped; 7 bytes of
        // 16-bit stereo give one frame.
        const std::size_t count = data.size() / (width * static_cast<std::size_t>(channels));
        std::vector<std::int16_t> samples(count * static_cast<std::size_t>(channels));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // 16-bit data is little endian. 8-bit data is unsigned, centred on 128 and scaled to
            // 16 bits, so 0 gives -32768 and 255 gives 32512.
            samples[i] = format_.sixteenBit
                             ? static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8))
                             : static_cast<std::int16_t>((data[i] - 128) * 256);
        }
        // Interleaved S16 is a single plane, so one pointer carries every channel.
        const std::uint8_t* planes[] = {reinterpret_cast<const std::uint8_t*>(samples.data())};
        Convert(planes, static_cast<int>(count), AV_SAMPLE_FMT_S16, channels, format_.DoubleRate());
    }

    // Hands bytes to the MP3 parser until it has used them all, sending each complete frame it
    // returns. With flush set and no data, it repeats until the parser has no buffered frame left.
    void FeedParsed(std::span<const std::uint8_t> data, bool flush) {
        const std::uint8_t* in = data.data();
        int left = static_cast<int>(data.size());
        while (left > 0 || flush) {
            std::uint8_t* out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(parser_.get(), context_.get(), &out, &outSize, in,
                                              left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) return;
            in += used;
            left -= used;
            if (outSize > 0) Send({out, static_cast<std::size_t>(outSize)});
            if (flush && outSize == 0) return;
            // Ends the loop when the parser neither consumes nor returns anything.
            if (!flush && used == 0 && outSize == 0) return;
        }
    }

    void Send(std::span<const std::uint8_t> bytes) {
        // The packet only borrows the bytes for this one send, and the pointers are cleared
        // afterwards.
        packet_->data = const_cast<std::uint8_t*>(bytes.data());
        packet_->size = static_cast<int>(bytes.size());
        const int sent = avcodec_send_packet(context_.get(), packet_.get());
        packet_->data = nullptr;
        packet_->size = 0;
        // Receive runs on success or on EAGAIN; after any other error nothing is read.
        if (sent >= 0 || sent == AVERROR(EAGAIN)) Receive();
    }

    void Receive() {
        // Drains every ready frame, passing its rate doubled to match the doubled-rate units used
        // throughout.
        while (avcodec_receive_frame(context_.get(), frame_.get()) >= 0) {
            Convert(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples,
                    static_cast<AVSampleFormat>(frame_->format), frame_->ch_layout.nb_channels,
                    2 * frame_->sample_rate);
            av_frame_unref(frame_.get());
        }
    }

    void Convert(const std::uint8_t** planes, int count, AVSampleFormat sampleFormat, int channels,
                 int doubleRate) {
        // Empty frames and layouts other than mono or stereo are ignored.
        if (count <= 0 || channels < 1 || channels > 2 || doubleRate <= 0) return;
        // The resampler takes the first frame's channel count, sample format and rate, and
        // converts to S16 at the mix rate with the same channel count. Mono is duplicated later,
        // in Resample.
        if (!resampler_) {
            AVChannelLayout layout;
            av_channel_layout_default(&layout, channels);
            SwrContext* swr = nullptr;
            // Both rates are doubled, so their ratio is kept. For example, an 11025 Hz source
            // (22050 doubled) against 88200 gives 1:4 upsampling.
            if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, kDoubleMixRate, &layout,
                                    sampleFormat, doubleRate, 0, nullptr) < 0 ||
                swr_init(swr) < 0) {
                swr_free(&swr);
                return;
            }
            resampler_.reset(swr);
            channels_ = channels;
            sampleFormat_ = sampleFormat;
            doubleRate_ = doubleRate;
        }
        // A stream that changes its layout midway is cut there.
        if (channels != channels_ || sampleFormat != sampleFormat_ || doubleRate != doubleRate_)
            return;
        // Counts source samples before resampling; DecodeStream uses this count to place the
        // blocks of codecs other than MP3.
        sourceFrames_ += static_cast<std::size_t>(count);
        Resample(planes, count);
    }

    void Resample(const std::uint8_t** planes, int count) {
        // Gives an upper bound on the output for this input plus the buffered samples, so buffer_
        // can hold every frame swr_convert makes.
        const int room = swr_get_out_samples(resampler_.get(), count);
        if (room <= 0) return;
        buffer_.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(channels_));
        std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(buffer_.data())};
        const int made = swr_convert(resampler_.get(), out, room, planes, count);
        if (made <= 0) return;
        const std::size_t n = static_cast<std::size_t>(made);
        // Stereo output is already interleaved. Mono output is written twice, as left and right,
        // so the track stays stereo.
        if (channels_ == 2) {
            out_.samples.insert(out_.samples.end(), buffer_.begin(),
                                buffer_.begin() + static_cast<std::ptrdiff_t>(2 * n));
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                out_.samples.push_back(buffer_[i]);
                out_.samples.push_back(buffer_[i]);
            }
        }
    }

    SoundFormat format_;
    PcmTrack& out_;
    AvPtr<AVCodecContext> context_;
    AvPtr<AVCodecParserContext> parser_;
    AvPtr<AVFrame> frame_;
    AvPtr<AVPacket> packet_;
    AvPtr<SwrContext> resampler_;
    int channels_ = 0;
    AVSampleFormat sampleFormat_ = AV_SAMPLE_FMT_NONE;
    int doubleRate_ = 0;
    std::size_t sourceFrames_ = 0;
    std::vector<std::int16_t> buffer_;
};

// Converts source samples to 44.1 kHz frames, rounding to nearest. For example, 576 samples at
// 22050 Hz (44100 doubled) give (576 * 88200 + 22050) / 44100 = 1152.
std::size_t ToMixFrames(std::size_t sourceFrames, int doubleRate) {
    return static_cast<std::size_t>(
        (static_cast<unsigned long long>(sourceFrames) * kDoubleMixRate + doubleRate / 2) /
        static_cast<unsigned long long>(doubleRate));
}

}  // namespace

PcmTrack DecodeSound(const SoundFormat& format, std::span<const std::uint8_t> data,
                     std::uint32_t skipSourceSamples) {
    PcmTrack track;
    AudioDecoder decoder(format, track);
    decoder.Feed(data);
    decoder.Finish();
    // The skip is clipped to the track, so a skip longer than the decoded audio leaves an empty
    // track instead of erasing past the end.
    const std::size_t skip =
        std::min(track.Frames(), ToMixFrames(skipSourceSamples, format.DoubleRate()));
    track.samples.erase(track.samples.begin(),
                        track.samples.begin() + static_cast<std::ptrdiff_t>(2 * skip));
    return track;
}

SoundStream::Decoded DecodeStream(const SoundFormat& format,
                                  const std::vector<SoundStream::Block>& blocks) {
    SoundStream::Decoded result;
    AudioDecoder decoder(format, result.track);
    std::vector<std::size_t> starts;
    // MP3 blocks are placed by their stored sample counts rather than by decoded output.
    // mp3Position is the sum of the counts of earlier blocks, the block's seek shifts its start
    // from there, and a negative start is clamped to 0.
    long long mp3Position = 0;
    for (const auto& block : blocks) {
        if (format.codec == SoundFormat::Mp3) {
            starts.push_back(static_cast<std::size_t>(std::max(0LL, mp3Position + block.mp3Seek)));
            mp3Position += block.mp3SampleCount;
        } else {
            // Other codecs start where the decoded source count stood before the block was fed.
            starts.push_back(decoder.SourceFrames());
        }
        decoder.Feed(block.data);
    }
    decoder.Finish();
    const std::size_t total = result.track.Frames();
    result.blocks.resize(blocks.size());
    // Walks backwards, so that each block can take the run end already found for the next block.
    for (std::size_t i = blocks.size(); i-- > 0;) {
        auto& placement = result.blocks[i];
        // Starts are clipped to the decoded length, so a block beyond the decoded audio sits at
        // the track's end.
        placement.start = std::min(total, ToMixFrames(starts[i], format.DoubleRate()));
        // For example, with blocks on frames 3, 4 and 7: the block on frame 7 runs to the end of
        // the track. Frame 4's run ends at frame 7's start, or at its own start if that is later.
        // Frame 3 is followed by frame 4, so it shares that run end.
        if (i + 1 == blocks.size()) {
            placement.runEnd = total;
        } else if (blocks[i + 1].frame == blocks[i].frame + 1) {
            placement.runEnd = result.blocks[i + 1].runEnd;
        } else {
            placement.runEnd = std::max(placement.start, result.blocks[i + 1].start);
        }
    }
    return result;
}

}  // namespace swf
