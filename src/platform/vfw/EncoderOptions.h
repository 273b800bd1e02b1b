// How the options of a compressed stream (quality, key-frame interval, data rate) and the
// settings remembered from a compressor's dialog become libavcodec encoder settings.
//
// Quality, 0 (worst) to 10000 (best), onto each encoder's own scale: piecewise linear through
// three anchors, the encoder value at 0, at 5000 and at 10000 (the stream default, -1, counts as
// 5000; values above 10000 as 10000):
//   Cinepak      quantiser (as frame lambda)  31 / 2 / 1    (2 is close to the encoder's default)
//   Motion JPEG  fixed quantiser               31 / 5 / 2
//   MPEG-4, Xvid fixed quantiser               31 / 5 / 2
//   H.264 (x264) constant rate factor          51 / 23 / 10 (23 is x264's default; below 10 only
//                                                            the size grows)
// The other compressors are lossless or have no quality control; quality does not affect them.
// A data rate (the dialog's bit rate, else dwBytesPerSecond with AVICOMPRESSF_DATARATE) replaces
// the quality on encoders that take one. A key-frame interval (the dialog's, else
// dwKeyFrameEvery with AVICOMPRESSF_KEYFRAMES) bounds the distance between key frames;
// without one the encoder keeps its own default. Every encoder picks its thread count itself.
#pragma once

#include "platform/vfw/CompressorCatalogue.h"
#include "platform/vfw/EncoderSettings.h"

struct AVCodecContext;
struct AVDictionary;

namespace vfw {

struct StreamOptions {
    DWORD quality = 0xFFFFFFFF;  // 0 to 10000, or -1 for the default
    DWORD keyFrameEvery = 0;     // 0: the encoder's default
    DWORD bytesPerSecond = 0;    // 0: no data rate
};

// The encoder value that quality 0 to 10000 stands for.
double EncoderQualityValue(const QualityAnchors& anchors, int quality);

// Sets up `context` (not yet opened) and the open options in `options`; returns the quality
// every frame must carry (libavcodec lambda units), 0 when frames carry none.
int ApplyEncoderOptions(const CompressorEntry& entry, const StreamOptions& stream,
                        const EncoderSettings& settings, AVCodecContext* context,
                        AVDictionary** options);

}  // namespace vfw
