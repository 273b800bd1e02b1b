/*
 * Wraps one libavcodec encoder for a stream of device-independent frames. Open checks the format
 * with the compressor, opens the codec with the stream options merged with the remembered dialog
 * settings, and builds the converter, palette and packet. Encode converts each frame into a pooled
 * frame, sends it and drains the packets to the sink; Finish flushes the encoder once.
 */
#include "platform/vfw/FrameEncoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/vfw/EncoderSettings.h"

namespace vfw {
namespace {

// The caller keeps its pixels; the reference only lends them to the converter for one call.
void KeepCallersPixels(void*, std::uint8_t*) {}

// Converts in slices on all cores, as FFmpeg's own tools do.
SwsContext* CreateConverter(int width, int height, AVPixelFormat from, AVPixelFormat to) {
    SwsContext* converter = sws_alloc_context();
    if (converter == nullptr) return nullptr;
    // The && chain stops at the first step that fails, so sws_init_context runs only after every
    // size and format has been set.
    bool ready = av_opt_set_int(converter, "srcw", width, 0) >= 0 &&
                 av_opt_set_int(converter, "srch", height, 0) >= 0 &&
                 av_opt_set_int(converter, "src_format", from, 0) >= 0 &&
                 av_opt_set_int(converter, "dstw", width, 0) >= 0 &&
                 av_opt_set_int(converter, "dsth", height, 0) >= 0 &&
                 av_opt_set_int(converter, "dst_format", to, 0) >= 0 &&
                 av_opt_set_int(converter, "sws_flags", SWS_BICUBIC, 0) >= 0 &&
                 av_opt_set_int(converter, "threads", 0, 0) >= 0 &&
                 sws_init_context(converter, nullptr, nullptr) >= 0;
    // A half-configured context is freed here, so the caller only ever sees null.
    if (!ready) sws_freeContext(converter);
    return ready ? converter : nullptr;
}

}  // namespace

HRESULT FrameEncoder::Open(const InstalledCompressor& compressor, const BITMAPINFOHEADER& format,
                           const RGBQUAD* colours, std::size_t colourCount,
                           const StreamOptions& options, AVRational frameDuration,
                           std::unique_ptr<FrameEncoder>& encoder) {
    // Cleared first so that every failure leaves the caller with no encoder; early returns free
    // the partial object through its destructor.
    encoder.reset();
    if (QueryCompress(compressor, &format, nullptr) != ICERR_OK) return AVIERR_BADFORMAT;
    std::unique_ptr<FrameEncoder> opened(new FrameEncoder);
    opened->format_ = format;
    opened->frameBytes_ = DibImageSize(format);
    int width = format.biWidth;
    // A negative height marks top-down rows; the codec gets the absolute size.
    int height = format.biHeight < 0 ? -format.biHeight : format.biHeight;

    opened->context_ = avcodec_alloc_context3(compressor.codec);
    if (opened->context_ == nullptr) return AVIERR_MEMORY;
    AVCodecContext* context = opened->context_;
    context->width = width;
    context->height = height;
    context->pix_fmt = compressor.pixelFormat;
    // Reduces the frame duration to lowest terms within int32, so 2/60 becomes 1/30; positions
    // passed to Encode count in this base.
    av_reduce(&context->time_base.num, &context->time_base.den, frameDuration.num,
              frameDuration.den, INT32_MAX);
    context->framerate = av_inv_q(context->time_base);
    AVDictionary* openOptions = nullptr;
    opened->frameQuality_ =
        ApplyEncoderOptions(*compressor.entry, options, RememberedSettings(compressor.entry->code),
                            context, &openOptions);
    int opening = avcodec_open2(context, compressor.codec, &openOptions);
    // Frees whatever options the encoder did not consume, whether opening succeeded or failed.
    av_dict_free(&openOptions);
    if (opening < 0) return AVIERR_COMPRESSOR;

    AVPixelFormat source = DibPixelFormat(format.biBitCount);
    opened->scaler_ = CreateConverter(width, height, source, compressor.pixelFormat);
    opened->input_ = av_frame_alloc();
    if (opened->scaler_ == nullptr || opened->input_ == nullptr) return AVIERR_COMPRESSOR;
    opened->input_->format = source;
    opened->input_->width = width;
    opened->input_->height = height;
    if (source == AV_PIX_FMT_PAL8) {
        // The palette libswscale reads is RGBQUAD's byte order with an opaque alpha byte.
        opened->palette_ = static_cast<std::uint32_t*>(av_mallocz(256 * sizeof(std::uint32_t)));
        if (opened->palette_ == nullptr) return AVIERR_MEMORY;
        // Entries beyond colourCount or beyond 256 stay zero from av_mallocz.
        for (std::size_t i = 0; i < colourCount && i < 256; ++i) {
            opened->palette_[i] = std::uint32_t{colours[i].rgbBlue} |
                                  std::uint32_t{colours[i].rgbGreen} << 8 |
                                  std::uint32_t{colours[i].rgbRed} << 16 | 0xFF000000u;
        }
    }
    opened->packet_ = av_packet_alloc();
    if (opened->packet_ == nullptr) return AVIERR_MEMORY;
    encoder = std::move(opened);
    return AVIERR_OK;
}

FrameEncoder::~FrameEncoder() {
    for (AVFrame*& frame : frames_) av_frame_free(&frame);
    av_frame_free(&input_);
    av_packet_free(&packet_);
    av_free(palette_);
    sws_freeContext(scaler_);
    avcodec_free_context(&context_);
}

// Returns a pooled frame whose buffer no other reference holds, and otherwise allocates one more,
// so the pool grows only while the encoder keeps frames.
AVFrame* FrameEncoder::WritableFrame() {
    for (AVFrame* frame : frames_)
        if (av_frame_is_writable(frame)) return frame;
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) return nullptr;
    frame->format = context_->pix_fmt;
    frame->width = context_->width;
    frame->height = context_->height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    frames_.push_back(frame);
    return frame;
}

HRESULT FrameEncoder::Encode(const std::uint8_t* pixels, std::int64_t position,
                             const PacketSink& sink) {
    // Frames after Finish are refused because the encoder has already been flushed.
    if (finished_) return AVIERR_UNSUPPORTED;
    AVFrame* frame = WritableFrame();
    if (frame == nullptr) return AVIERR_MEMORY;

    // Row size comes from the padded image size: 480 rows of 1924 bytes (641 pixels at 24 bits,
    // padded) give 1924.
    auto rowBytes = static_cast<int>(frameBytes_ / static_cast<std::size_t>(context_->height));
    input_->data[0] = const_cast<std::uint8_t*>(pixels);
    input_->linesize[0] = rowBytes;
    if (format_.biHeight > 0) {
        // Bottom-up rows: start at the last stored row, which is the top of the picture.
        input_->data[0] += static_cast<std::size_t>(rowBytes) * (context_->height - 1);
        input_->linesize[0] = -rowBytes;
    }
    if (palette_ != nullptr) input_->data[1] = reinterpret_cast<std::uint8_t*>(palette_);
    // A read-only buffer over the caller's pixels, with a free callback that does nothing, gives
    // the input a buffer reference without copying the pixels or ever freeing them.
    input_->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(pixels), frameBytes_,
                                      KeepCallersPixels, nullptr, AV_BUFFER_FLAG_READONLY);
    if (input_->buf[0] == nullptr) return AVIERR_MEMORY;
    int converted = sws_scale_frame(scaler_, frame, input_);
    // Dropped straight after the conversion, so no reference to the caller's pixels outlives this
    // call.
    av_buffer_unref(&input_->buf[0]);
    if (converted < 0) return AVIERR_COMPRESSOR;

    frame->pts = position;
    // Zero unless the entry uses a fixed quantiser.
    frame->quality = frameQuality_;
    // A reused frame may still carry an earlier picture type; NONE leaves the choice of key frames
    // to the encoder.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(context_, frame) < 0) return AVIERR_COMPRESSOR;
    return Collect(sink);
}

HRESULT FrameEncoder::Finish(const PacketSink& sink) {
    if (finished_) return AVIERR_OK;
    finished_ = true;
    // A null frame asks the encoder to emit everything it still holds.
    if (avcodec_send_frame(context_, nullptr) < 0) return AVIERR_COMPRESSOR;
    return Collect(sink);
}

HRESULT FrameEncoder::Collect(const PacketSink& sink) {
    for (;;) {
        int received = avcodec_receive_packet(context_, packet_);
        // EAGAIN means the encoder needs more frames and EOF means flushing is complete; both end
        // the drain normally.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return AVIERR_OK;
        if (received < 0) return AVIERR_COMPRESSOR;
        HRESULT stored = sink(packet_);
        // Unreferenced before the sink's result is checked, so the packet is empty for the next
        // call even after a failure.
        av_packet_unref(packet_);
        if (stored != AVIERR_OK) return stored;
    }
}

}  // namespace vfw
