// One compressed stream's encoder: takes device-independent frames (rows bottom-up, or top-down
// for a negative height, each padded to 4 bytes), converts them once into the encoder's pixel
// format and hands every packet the encoder produces to a sink. Conversion context, frames and
// packet are made once and reused for the whole stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "platform/vfw/CompressorCatalogue.h"
#include "platform/vfw/EncoderOptions.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace vfw {

// Receives a packet (timestamps in the encoder's time base); returns AVIERR_OK or a failure.
using PacketSink = std::function<HRESULT(AVPacket* packet)>;

class FrameEncoder {
  public:
    // Opens the encoder for frames of `format` (a BITMAPINFOHEADER followed by `colours`, the
    // colour table of an 8-bit format) at one frame per `frameDuration` seconds.
    // AVIERR_BADFORMAT when the compressor does not take the format, AVIERR_COMPRESSOR when the
    // encoder cannot be opened, AVIERR_MEMORY.
    static HRESULT Open(const InstalledCompressor& compressor, const BITMAPINFOHEADER& format,
                        const RGBQUAD* colours, std::size_t colourCount,
                        const StreamOptions& options, AVRational frameDuration,
                        std::unique_ptr<FrameEncoder>& encoder);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    const AVCodecContext* Context() const { return context_; }
    const BITMAPINFOHEADER& Format() const { return format_; }
    std::size_t FrameBytes() const { return frameBytes_; }

    // Compresses one frame of FrameBytes() bytes shown at `position` (in frame durations).
    // AVIERR_COMPRESSOR when the encoder fails, or the sink's failure.
    HRESULT Encode(const std::uint8_t* pixels, std::int64_t position, const PacketSink& sink);
    // Passes on the frames the encoder still holds; later calls do nothing.
    HRESULT Finish(const PacketSink& sink);

  private:
    FrameEncoder() = default;
    AVFrame* WritableFrame();
    HRESULT Collect(const PacketSink& sink);

    BITMAPINFOHEADER format_{};
    std::size_t frameBytes_ = 0;
    int frameQuality_ = 0;
    bool finished_ = false;
    AVCodecContext* context_ = nullptr;
    SwsContext* scaler_ = nullptr;
    std::uint32_t* palette_ = nullptr;
    AVFrame* input_ = nullptr;  // the caller's pixels, described for the converter
    // The encoder may keep frames it was given, so a few are kept and reused in turn.
    std::vector<AVFrame*> frames_;
    AVPacket* packet_ = nullptr;
};

}  // namespace vfw
