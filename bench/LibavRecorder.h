// The in-process baseline of the compressed route: libswscale, libavcodec and libavformat fed
// the same in-memory bottom-up frames, with the settings the writer component gives the same
// encoder, and the encoder threads left for the library to choose as the component does.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct LibavSettings {
    const char* encoder;        // "mjpeg", "libx264"
    std::uint32_t tag;          // four-character code in the stream header
    AVPixelFormat pixels;       // the encoder's input format
    int quantiser = 0;          // fixed quantiser, 0 for none
    const char* crf = nullptr;  // rate factor, for encoders that take one
    int keyFrameEvery = 0;      // 0: the encoder's own choice
};

inline void KeepPixels(void*, std::uint8_t*) {}

// Writes frames[k % frames.size()] for k < count; each frame is width x height bottom-up BGR.
inline void RecordWithLibav(const std::vector<std::vector<std::uint8_t>>& frames, int count,
                            int width, int height, const LibavSettings& settings,
                            const std::string& path) {
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "libav baseline: %s failed\n", what);
        std::exit(1);
    };
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0) fail("muxer");
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.encoder);
    if (codec == nullptr) fail("encoder lookup");
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = settings.pixels;
    context->time_base = {1, 25};
    context->framerate = {25, 1};
    context->thread_count = 0;
    AVDictionary* options = nullptr;
    int quality = 0;
    if (settings.quantiser > 0) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        quality = settings.quantiser * FF_QP2LAMBDA;
        context->global_quality = quality;
    }
    if (settings.crf != nullptr) av_dict_set(&options, "crf", settings.crf, 0);
    if (settings.keyFrameEvery > 0) context->gop_size = settings.keyFrameEvery;
    if (avcodec_open2(context, codec, &options) < 0) fail("encoder");
    av_dict_free(&options);
    stream->time_base = context->time_base;
    stream->avg_frame_rate = context->framerate;
    avcodec_parameters_from_context(stream->codecpar, context);
    stream->codecpar->codec_tag = settings.tag;
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) fail("file");
    if (avformat_write_header(format, nullptr) < 0) fail("header");

    SwsContext* scaler = sws_alloc_context();
    av_opt_set_int(scaler, "srcw", width, 0);
    av_opt_set_int(scaler, "srch", height, 0);
    av_opt_set_int(scaler, "src_format", AV_PIX_FMT_BGR24, 0);
    av_opt_set_int(scaler, "dstw", width, 0);
    av_opt_set_int(scaler, "dsth", height, 0);
    av_opt_set_int(scaler, "dst_format", settings.pixels, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(scaler, "threads", 0, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0) fail("converter");

    AVFrame* input = av_frame_alloc();
    input->format = AV_PIX_FMT_BGR24;
    input->width = width;
    input->height = height;
    AVFrame* frame = av_frame_alloc();
    frame->format = settings.pixels;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) fail("frame");
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            packet->stream_index = 0;
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            if (av_interleaved_write_frame(format, packet) < 0) fail("write");
        }
    };
    const int rowBytes = width * 3;
    for (int k = 0; k < count; ++k) {
        const std::vector<std::uint8_t>& rows = frames[static_cast<std::size_t>(k) % frames.size()];
        // Bottom-up rows: start at the last stored row, the top of the picture.
        input->data[0] = const_cast<std::uint8_t*>(rows.data()) +
                         static_cast<std::size_t>(rowBytes) * (height - 1);
        input->linesize[0] = -rowBytes;
        input->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(rows.data()), rows.size(),
                                         KeepPixels, nullptr, AV_BUFFER_FLAG_READONLY);
        if (av_frame_make_writable(frame) < 0) fail("frame");
        // Converted in slices on all cores, as the component converts.
        if (sws_scale_frame(scaler, frame, input) < 0) fail("conversion");
        av_buffer_unref(&input->buf[0]);
        frame->pts = k;
        frame->quality = quality;
        if (avcodec_send_frame(context, frame) < 0) fail("encode");
        drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
    if (av_write_trailer(format) < 0) fail("trailer");
    avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_frame_free(&input);
    sws_freeContext(scaler);
    avcodec_free_context(&context);
    avformat_free_context(format);
}

}  // namespace bench
