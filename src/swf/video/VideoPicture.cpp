/*
 * Turns a decoded libavcodec frame into a premultiplied BGRA DecodedImage. Planar YUV 4:2:0, with
 * or without an alpha plane, goes through fixed-point BT.601 arithmetic, and packed BGR24 is
 * copied with full alpha. ConvertPicture checks size and pixel layout, sizes the output and picks
 * one of the two converters.
 */
#include "swf/video/VideoPicture.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace swf {

namespace {

// BT.601 limited range scaled by 2^16 and rounded, as the reference player computes it.
constexpr int kShift = 16;
// Half of 2^16, added before the shift so that results round to nearest.
constexpr int kRound = 1 << (kShift - 1);
constexpr int kLuma = 76309;    // 255 / 219
constexpr int kRedV = 104597;   // 1.402 * 255 / 224
constexpr int kGreenU = 25675;  // 0.344136 * 255 / 224
constexpr int kGreenV = 53279;  // 0.714136 * 255 / 224
constexpr int kBlueU = 132201;  // 1.772 * 255 / 224

// Drops the 16 fraction bits and clamps the result to a byte.
std::uint8_t Clamp(int v) {
    return static_cast<std::uint8_t>(std::clamp(v >> kShift, 0, 255));
}

void ConvertYuv(const AVFrame& p, int width, int height, bool withAlpha, DecodedImage& out) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* luma = p.data[0] + static_cast<std::ptrdiff_t>(y) * p.linesize[0];
        // Chroma has half the rows and half the columns, so each sample serves a 2 x 2 block of
        // pixels.
        const std::uint8_t* cb = p.data[1] + static_cast<std::ptrdiff_t>(y / 2) * p.linesize[1];
        const std::uint8_t* cr = p.data[2] + static_cast<std::ptrdiff_t>(y / 2) * p.linesize[2];
        const std::uint8_t* alpha =
            withAlpha ? p.data[3] + static_cast<std::ptrdiff_t>(y) * p.linesize[3] : nullptr;
        std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.stride;
        for (int x = 0; x < width; ++x, dst += 4) {
            // Example: luma 16 with neutral chroma gives 0 in every channel; luma 235 gives (219 *
            // 76309 + 32768) >> 16 = 255.
            const int l = kLuma * (luma[x] - 16) + kRound;
            const int u = cb[x / 2] - 128, v = cr[x / 2] - 128;
            std::uint8_t r = Clamp(l + kRedV * v);
            std::uint8_t g = Clamp(l - kGreenU * u - kGreenV * v);
            std::uint8_t b = Clamp(l + kBlueU * u);
            std::uint8_t a = 255;
            if (alpha) {
                // The colour planes of an alpha stream hold premultiplied colour.
                a = alpha[x];
                // Keeping each colour at or below alpha holds the premultiplied rule even where
                // conversion rounding overshoots.
                r = std::min(r, a);
                g = std::min(g, a);
                b = std::min(b, a);
            }
            dst[0] = b;
            dst[1] = g;
            dst[2] = r;
            dst[3] = a;
        }
    }
}

void ConvertBgr(const AVFrame& p, int width, int height, DecodedImage& out) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = p.data[0] + static_cast<std::ptrdiff_t>(y) * p.linesize[0];
        std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.stride;
        for (int x = 0; x < width; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
    }
}

}  // namespace

bool ConvertPicture(const AVFrame& picture, int width, int height, DecodedImage& out) {
    // Asking for more than the picture has is cut down to it; the pixel count is multiplied in
    // size_t so that a large width times height cannot overflow int.
    width = std::min(width, picture.width);
    height = std::min(height, picture.height);
    if (width <= 0 || height <= 0 || static_cast<std::size_t>(width) * height > kMaxBitmapPixels) {
        return false;
    }
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVA420P &&
        format != AV_PIX_FMT_BGR24) {
        return false;
    }
    out.width = width;
    out.height = height;
    // Rows are packed with no padding, four bytes per pixel, stored blue, green, red, alpha.
    out.stride = width * 4;
    // resize() keeps the capacity: a picture no bigger than the last touches no fresh memory.
    out.pixels.resize(static_cast<std::size_t>(out.stride) * height);
    if (format == AV_PIX_FMT_BGR24) {
        ConvertBgr(picture, width, height, out);
    } else {
        ConvertYuv(picture, width, height, format == AV_PIX_FMT_YUVA420P, out);
    }
    return true;
}

}  // namespace swf
