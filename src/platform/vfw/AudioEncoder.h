// A compressed audio stream's encoder: takes interleaved 16-bit PCM in pieces of any length,
// cuts it into the encoder's frames and hands every packet to a sink, its timestamps counted in
// samples from 0. AVI has no place for the encoder's start-up delay, so the sound comes that
// much late (about 25 ms for MP3); the same number of samples is left off its end, so that the
// track lasts as long as its input, up to one frame of the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vfw/FrameEncoder.h"
#include "platform/vfw/Vfw.h"

namespace vfw {

class AudioEncoder {
  public:
    // Opens an encoder from `input` (16-bit PCM) into `target`. AVIERR_NOCOMPRESSOR for a
    // target no encoder here writes, AVIERR_BADFORMAT for an input it cannot take (another
    // rate or channel count than the target's), AVIERR_COMPRESSOR when the encoder refuses to
    // open or the bit rate is not one MP3 has at that sample rate (32 to 320 kbit/s at 32, 44.1 or
    // 48 kHz), AVIERR_MEMORY.
    static HRESULT Open(const WAVEFORMATEX& input, const WAVEFORMATEX& target,
                        std::unique_ptr<AudioEncoder>& encoder);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    const AVCodecContext* Context() const { return context_; }
    const WAVEFORMATEX& Input() const { return input_; }

    // Encodes `count` blocks of interleaved samples; the encoder's failure (AVIERR_COMPRESSOR)
    // or the sink's.
    HRESULT Encode(const std::int16_t* samples, std::size_t count, const PacketSink& sink);
    // Encodes what is left and passes on what the encoder still holds; later calls do nothing.
    HRESULT Finish(const PacketSink& sink);

  private:
    AudioEncoder() = default;
    HRESULT EncodeFrame(const std::int16_t* samples, std::size_t count, const PacketSink& sink);
    HRESULT Collect(const PacketSink& sink);

    WAVEFORMATEX input_{};
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<std::int16_t> pending_;  // interleaved samples short of a whole frame
    std::int64_t samplesIn_ = 0;
    std::int64_t samplesOut_ = 0;
    bool finished_ = false;
};

}  // namespace vfw
