/*
 * Encodes interleaved 16-bit PCM into MP3 with libavcodec's libmp3lame encoder. Open checks the
 * input against the target wave format and opens the codec. Encode then buffers samples in
 * pending_ and passes whole frames to EncodeFrame, which splits them into one plane per channel
 * and calls Collect to hand each finished packet to the sink. Finish encodes what remains, minus
 * the encoder's initial padding, then flushes the codec and collects the rest; after Finish,
 * Encode is refused. samplesIn_ counts input and samplesOut_ stamps output, both in samples.
 */
#include "platform/vfw/AudioEncoder.h"

#include <algorithm>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace vfw {

namespace {

// Bit rates MPEG-1 Layer III has frames for (32, 44.1 and 48 kHz), in kbit/s. LAME would
// quietly pick another for any other; a rate asked for is kept or refused.
bool IsMp3BitRate(std::uint32_t bitsPerSecond, std::uint32_t sampleRate) {
    // Entries are kbit/s, so the caller's bit/s value is divided by 1000 before the lookup.
    constexpr std::uint32_t kRates[] = {32,  40,  48,  56,  64,  80,  96,
                                        112, 128, 160, 192, 224, 256, 320};
    if (sampleRate != 32000 && sampleRate != 44100 && sampleRate != 48000) return false;
    // Both tests are needed. nAvgBytesPerSec 16000 gives 128000 bit/s, which is 128 and an exact
    // multiple of 1000, so it is accepted. 16001 gives 128008, which still divides down to 128 but
    // leaves 8, so it is refused.
    return std::find(std::begin(kRates), std::end(kRates), bitsPerSecond / 1000) !=
               std::end(kRates) &&
           bitsPerSecond % 1000 == 0;
}

}  // namespace

HRESULT AudioEncoder::Open(const WAVEFORMATEX& input, const WAVEFORMATEX& target,
                           std::unique_ptr<AudioEncoder>& encoder) {
    // The out-parameter is emptied first, so every failing return leaves the caller with no
    // encoder.
    encoder.reset();
    if (target.wFormatTag != WAVE_FORMAT_MPEGLAYER3) return AVIERR_NOCOMPRESSOR;
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (codec == nullptr) return AVIERR_NOCOMPRESSOR;
    // The input must match the target in rate and channel count, because no resampling or remixing
    // is done here; nBlockAlign must be 2 bytes per channel, for example 4 for stereo.
    if (input.wFormatTag != WAVE_FORMAT_PCM || input.wBitsPerSample != 16 || input.nChannels < 1 ||
        input.nChannels > 2 || input.nChannels != target.nChannels ||
        input.nSamplesPerSec != target.nSamplesPerSec || input.nBlockAlign != 2 * input.nChannels)
        return AVIERR_BADFORMAT;

    // The bit rate is derived from the target's byte rate, so a WAVEFORMATEX naming 16000 bytes
    // per second asks for 128 kbit/s.
    if (!IsMp3BitRate(target.nAvgBytesPerSec * 8, target.nSamplesPerSec)) return AVIERR_COMPRESSOR;

    // Until the move at the end, `opened` owns everything allocated here, so any early return
    // destroys it and its destructor frees what was made.
    std::unique_ptr<AudioEncoder> opened(new AudioEncoder);
    opened->input_ = input;
    opened->context_ = avcodec_alloc_context3(codec);
    opened->frame_ = av_frame_alloc();
    opened->packet_ = av_packet_alloc();
    if (!opened->context_ || !opened->frame_ || !opened->packet_) return AVIERR_MEMORY;
    AVCodecContext* context = opened->context_;
    context->sample_rate = static_cast<int>(input.nSamplesPerSec);
    // The planar format means EncodeFrame must de-interleave the caller's samples into one plane
    // per channel.
    context->sample_fmt = AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&context->ch_layout, input.nChannels);
    context->bit_rate = std::int64_t{target.nAvgBytesPerSec} * 8;
    // One tick per sample, so the pts values that EncodeFrame sets are plain sample counts.
    context->time_base = {1, context->sample_rate};
    // AVI keeps no per-stream header for MP3 beyond the wave format.
    if (avcodec_open2(context, codec, nullptr) < 0 || context->frame_size <= 0)
        return AVIERR_COMPRESSOR;
    encoder = std::move(opened);
    return AVIERR_OK;
}

// Frees the packet, the frame and the codec context that Open allocated.
AudioEncoder::~AudioEncoder() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

HRESULT AudioEncoder::Encode(const std::int16_t* samples, std::size_t count,
                             const PacketSink& sink) {
    if (finished_) return AVIERR_UNSUPPORTED;
    const std::size_t channels = input_.nChannels;
    // New samples are appended after any remainder kept from earlier calls; `count` is in blocks,
    // so stereo appends 2 values per block.
    pending_.insert(pending_.end(), samples, samples + count * channels);
    const auto frameSize = static_cast<std::size_t>(context_->frame_size);
    std::size_t used = 0;
    HRESULT result = AVIERR_OK;
    // The last few samples, as many as the encoder delays its output, are held back: Finish
    // leaves them out, so that the track ends when its input does.
    const std::size_t holdBack = static_cast<std::size_t>(std::max(context_->initial_padding, 0));
    // Example: frame_size 1152, a hold-back of 500 and stereo give a threshold of 3304 values.
    // With 4000 pending values, one frame of 2304 is encoded. The remaining 1696 wait for more
    // input.
    while (result == AVIERR_OK && pending_.size() - used >= (frameSize + holdBack) * channels) {
        result = EncodeFrame(pending_.data() + used, frameSize, sink);
        used += frameSize * channels;
    }
    // Only consumed samples are dropped; the unfinished remainder, including the held-back tail,
    // stays at the front of pending_ for the next call or for Finish.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    return result;
}

HRESULT AudioEncoder::EncodeFrame(const std::int16_t* samples, std::size_t count,
                                  const PacketSink& sink) {
    const int channels = input_.nChannels;
    // The frame's buffer is allocated anew for each call because av_frame_unref below releases it
    // and also clears the channel layout, which is why the layout is copied again first.
    frame_->nb_samples = static_cast<int>(count);
    frame_->format = context_->sample_fmt;
    if (av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout) < 0) return AVIERR_MEMORY;
    if (av_frame_get_buffer(frame_, 0) < 0) return AVIERR_MEMORY;
    for (int c = 0; c < channels; ++c) {
        auto* plane = reinterpret_cast<std::int16_t*>(frame_->extended_data[c]);
        for (std::size_t i = 0; i < count; ++i) plane[i] = samples[i * channels + c];
    }
    // pts counts samples sent so far, in the 1/sample_rate time base set in Open.
    frame_->pts = samplesIn_;
    samplesIn_ += static_cast<std::int64_t>(count);
    const int sent = avcodec_send_frame(context_, frame_);
    av_frame_unref(frame_);
    if (sent < 0) return AVIERR_COMPRESSOR;
    return Collect(sink);
}

HRESULT AudioEncoder::Collect(const PacketSink& sink) {
    for (;;) {
        const int received = avcodec_receive_packet(context_, packet_);
        // EAGAIN means the encoder needs more input; EOF comes after the flush in Finish. Neither
        // is an error.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return AVIERR_OK;
        if (received < 0) return AVIERR_COMPRESSOR;
        // Counted from 0 in samples: the file's audio starts with the video.
        const std::int64_t duration =
            packet_->duration > 0 ? packet_->duration : context_->frame_size;
        // The encoder's own timestamps are replaced by a running sample count, so the first packet
        // is at 0 and each later one follows the previous without a gap.
        packet_->pts = packet_->dts = samplesOut_;
        packet_->duration = duration;
        samplesOut_ += duration;
        const HRESULT stored = sink(packet_);
        av_packet_unref(packet_);
        if (stored != AVIERR_OK) return stored;
    }
}

HRESULT AudioEncoder::Finish(const PacketSink& sink) {
    // A second call returns success without touching the codec, which has already been flushed.
    if (finished_) return AVIERR_OK;
    finished_ = true;
    const std::size_t channels = input_.nChannels;
    const std::size_t held = static_cast<std::size_t>(std::max(context_->initial_padding, 0));
    // Example: 1000 stereo blocks pending (2000 values) with a hold-back of 500 encode a final
    // frame of 500 blocks. With 300 blocks pending, rest is 0 and nothing more is encoded.
    const std::size_t rest =
        pending_.size() / channels - std::min(pending_.size() / channels, held);
    if (rest > 0) {
        if (HRESULT last = EncodeFrame(pending_.data(), rest, sink); last != AVIERR_OK) return last;
    }
    pending_.clear();
    // A null frame starts the flush; Collect then drains packets until EOF.
    if (avcodec_send_frame(context_, nullptr) < 0) return AVIERR_COMPRESSOR;
    return Collect(sink);
}

}  // namespace vfw
