#include "swf/video/VideoDecoder.h"

#include <cstring>

#include "swf/video/VideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace swf {

namespace {

AVCodecID CodecOf(std::uint8_t codec) {
    switch (static_cast<VideoCodec>(codec)) {
        case VideoCodec::SorensonH263:
            return AV_CODEC_ID_FLV1;
        case VideoCodec::ScreenVideo:
            return AV_CODEC_ID_FLASHSV;
        case VideoCodec::Vp6:
            return AV_CODEC_ID_VP6F;
        case VideoCodec::Vp6Alpha:
            return AV_CODEC_ID_VP6A;
        case VideoCodec::ScreenVideo2:
            return AV_CODEC_ID_FLASHSV2;
    }
    return AV_CODEC_ID_NONE;
}

// av_new_packet takes an int and adds its padding.
constexpr std::size_t kMaxPacketBytes = 64u * 1024 * 1024;

}  // namespace

void VideoDecoder::Deleter::operator()(AVCodecContext* c) const {
    avcodec_free_context(&c);
}
void VideoDecoder::Deleter::operator()(AVFrame* f) const {
    av_frame_free(&f);
}
void VideoDecoder::Deleter::operator()(AVPacket* p) const {
    av_packet_free(&p);
}

VideoDecoder::VideoDecoder(std::uint8_t codec) {
    const AVCodec* decoder = avcodec_find_decoder(CodecOf(codec));
    if (!decoder) return;
    context_.reset(avcodec_alloc_context3(decoder));
    packet_.reset(av_packet_alloc());
    decoded_.reset(av_frame_alloc());
    shown_.reset(av_frame_alloc());
    if (!context_ || !packet_ || !decoded_ || !shown_) {
        context_.reset();
        return;
    }
    // One thread: frames come out as they go in, and the same bytes give the same pictures.
    context_->thread_count = 1;
    // The reference player's inverse DCT is within about 1e-5 of exact; of libavcodec's, only the
    // floating-point one comes that close. Values that near a half can still round the other way:
    // the reference's rounds a block and its mirror image differently, which no floating-point
    // transform does.
    context_->idct_algo = FF_IDCT_FAAN;
    context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(context_.get(), decoder, nullptr) < 0) context_.reset();
}

VideoDecoder::~VideoDecoder() = default;

void VideoDecoder::Restart() {
    if (context_) avcodec_flush_buffers(context_.get());
    av_frame_unref(shown_.get());
    hasPicture_ = false;
}

bool VideoDecoder::Decode(std::span<const std::uint8_t> bytes, bool keyFrame) {
    if (!context_ || bytes.empty() || bytes.size() > kMaxPacketBytes) return false;
    // libavcodec reads a few bytes past the end of a packet: give it padded memory of its own.
    if (av_new_packet(packet_.get(), static_cast<int>(bytes.size())) < 0) return false;
    std::memcpy(packet_->data, bytes.data(), bytes.size());
    if (keyFrame) packet_->flags |= AV_PKT_FLAG_KEY;
    const int sent = avcodec_send_packet(context_.get(), packet_.get());
    av_packet_unref(packet_.get());
    if (sent < 0) return false;
    bool got = false;
    while (avcodec_receive_frame(context_.get(), decoded_.get()) == 0) {
        if (decoded_->width > 0 && decoded_->height > 0) {
            av_frame_unref(shown_.get());
            av_frame_move_ref(shown_.get(), decoded_.get());
            hasPicture_ = got = true;
        } else {
            av_frame_unref(decoded_.get());
        }
    }
    return got;
}

const AVFrame* VideoDecoder::Picture() const {
    return hasPicture_ ? shown_.get() : nullptr;
}

}  // namespace swf
