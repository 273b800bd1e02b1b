// One stream's decoder: libavcodec fed the stream's frames in order. It keeps the last picture
// that decoded, so a damaged frame leaves the one before it on show.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace swf {

class VideoDecoder {
  public:
    // A decoder for a VideoCodec value; Ready() is false when libavcodec lacks it.
    explicit VideoDecoder(std::uint8_t codec);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool Ready() const { return context_ != nullptr; }
    // Forgets every earlier frame and the picture on show; the next frame should be a key frame.
    void Restart();
    // Decodes one frame; false (the picture on show kept) when it does not decode. Screen
    // video 2 keeps a key frame's data for the frames after it, so it must know which are.
    bool Decode(std::span<const std::uint8_t> bytes, bool keyFrame);
    // The last picture that decoded, or null.
    const AVFrame* Picture() const;

  private:
    struct Deleter {
        void operator()(AVCodecContext* c) const;
        void operator()(AVFrame* f) const;
        void operator()(AVPacket* p) const;
    };
    std::unique_ptr<AVCodecContext, Deleter> context_;
    std::unique_ptr<AVPacket, Deleter> packet_;
    std::unique_ptr<AVFrame, Deleter> decoded_;
    std::unique_ptr<AVFrame, Deleter> shown_;
    bool hasPicture_ = false;
};

}  // namespace swf
