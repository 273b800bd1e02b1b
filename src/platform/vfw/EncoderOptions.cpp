/*
 * Turns a stream's options and a compressor's remembered dialog settings into settings for one
 * libavcodec encoder. Each chosen value prefers the dialog setting and falls back to the stream
 * option. ApplyEncoderOptions then sends a data rate or a quality, a key-frame interval and a
 * speed preset to whichever control the catalogue entry names.
 */
#include "platform/vfw/EncoderOptions.h"

#include <algorithm>
#include <cmath>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace vfw {
namespace {

constexpr int kMiddleQuality = 5000;
constexpr int kBestQuality = 10000;
constexpr DWORD kDefaultQuality = 0xFFFFFFFF;

// A dialog quality of 0 or more wins over the stream's; either is capped at 10000, so any stream
// value above 10000 other than all ones becomes 10000.
int ChosenQuality(const StreamOptions& stream, const EncoderSettings& settings) {
    if (settings.quality >= 0) return std::min(settings.quality, kBestQuality);
    if (stream.quality == kDefaultQuality) return kMiddleQuality;
    return static_cast<int>(std::min<DWORD>(stream.quality, kBestQuality));
}

std::int64_t ChosenBitRate(const StreamOptions& stream, const EncoderSettings& settings) {
    // Dialog kbit/s times 1000, else stream bytes per second times 8: 250000 bytes/s gives 2000000
    // bit/s, and 0 means no data rate.
    if (settings.bitRateKbps > 0) return std::int64_t{settings.bitRateKbps} * 1000;
    return std::int64_t{stream.bytesPerSecond} * 8;
}

int ChosenKeyFrameEvery(const StreamOptions& stream, const EncoderSettings& settings) {
    if (settings.keyFrameEvery > 0) return settings.keyFrameEvery;
    // Capped so that a huge unsigned interval still fits in an int.
    return static_cast<int>(std::min<DWORD>(stream.keyFrameEvery, 0x7FFFFFFF));
}

}  // namespace

double EncoderQualityValue(const QualityAnchors& anchors, int quality) {
    quality = std::clamp(quality, 0, kBestQuality);
    // Interpolates within the half that the quality falls in: with anchors 31, 5 and 2, quality
    // 2500 gives 31 + (5 - 31) * 2500 / 5000 = 18.
    if (quality <= kMiddleQuality)
        return anchors.worst + (anchors.middle - anchors.worst) * quality / kMiddleQuality;
    return anchors.middle +
           (anchors.best - anchors.middle) * (quality - kMiddleQuality) / kMiddleQuality;
}

int ApplyEncoderOptions(const CompressorEntry& entry, const StreamOptions& stream,
                        const EncoderSettings& settings, AVCodecContext* context,
                        AVDictionary** options) {
    context->thread_count = 0;

    int frameQuality = 0;
    std::int64_t bitRate = ChosenBitRate(stream, settings);
    // A data rate is used only by encoders whose entry accepts one; otherwise the quality decides.
    if (entry.bitRate && bitRate > 0) {
        context->bit_rate = bitRate;
    } else {
        double value = EncoderQualityValue(entry.anchors, ChosenQuality(stream, settings));
        switch (entry.quality) {
            case QualityScale::Quantiser:
                context->flags |= AV_CODEC_FLAG_QSCALE;
                // Rounded to a whole quantiser and then scaled to lambda; the value is also
                // returned so that each frame can carry it.
                frameQuality = static_cast<int>(std::lround(value)) * FF_QP2LAMBDA;
                context->global_quality = frameQuality;
                break;
            case QualityScale::RateFactor:
                // Passed as an open option rather than a context field, written with
                // std::to_string's six decimals.
                av_dict_set(options, "crf", std::to_string(value).c_str(), 0);
                break;
            case QualityScale::None:
                break;
        }
    }

    int keyFrameEvery = ChosenKeyFrameEvery(stream, settings);
    if (keyFrameEvery > 0) {
        switch (entry.keyFrames) {
            case KeyFrameControl::GopSize:
                context->gop_size = keyFrameEvery;
                break;
            case KeyFrameControl::MinInterval:
                context->gop_size = keyFrameEvery;
                context->keyint_min = keyFrameEvery;
                break;
            case KeyFrameControl::GapLength:
                context->keyint_min = keyFrameEvery - 1;
                break;
            case KeyFrameControl::None:
                break;
        }
    }

    // A preset that the entry does not list is dropped silently, so the encoder keeps its own
    // default.
    if (!settings.preset.empty() && std::find(entry.presets.begin(), entry.presets.end(),
                                              settings.preset) != entry.presets.end())
        av_dict_set(options, "preset", settings.preset.c_str(), 0);
    return frameQuality;
}

}  // namespace vfw
