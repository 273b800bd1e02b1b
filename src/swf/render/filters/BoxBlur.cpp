#include "swf/render/filters/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace swf {

namespace {

// Blurs one line of `len` elements of `Channels` bytes, `step` bytes apart, through `tmp`.
template <int Channels>
void BlurLine(std::uint8_t* line, int len, std::ptrdiff_t step, BoxSpan span, std::uint8_t* tmp) {
    for (int i = 0; i < len; ++i) std::memcpy(tmp + i * Channels, line + i * step, Channels);
    const std::uint64_t n = static_cast<std::uint64_t>(span.Size());
    const std::uint64_t inv = ((std::uint64_t{1} << 24) + n / 2) / n;
    std::uint32_t sum[Channels] = {};
    for (int i = 0; i <= span.after && i < len; ++i) {
        for (int c = 0; c < Channels; ++c) sum[c] += tmp[i * Channels + c];
    }
    for (int i = 0; i < len; ++i) {
        std::uint8_t* out = line + i * step;
        for (int c = 0; c < Channels; ++c) {
            out[c] = static_cast<std::uint8_t>((sum[c] * inv + (std::uint64_t{1} << 23)) >> 24);
        }
        const int in = i + span.after + 1;
        const int gone = i - span.before;
        if (in < len) {
            for (int c = 0; c < Channels; ++c) sum[c] += tmp[in * Channels + c];
        }
        if (gone >= 0) {
            for (int c = 0; c < Channels; ++c) sum[c] -= tmp[gone * Channels + c];
        }
    }
}

template <int Channels>
void BlurPlane(std::uint8_t* data, int width, int height, std::ptrdiff_t rowBytes, double blurX,
               double blurY, int passes, PixelPool& pool) {
    if (width <= 0 || height <= 0) return;
    const BoxSpan spanX = BoxFor(blurX), spanY = BoxFor(blurY);
    if (spanX.Size() == 1 && spanY.Size() == 1) return;
    auto tmp = pool.TakeBytes(static_cast<std::size_t>(std::max(width, height)) * Channels);
    for (int pass = 0; pass < passes; ++pass) {
        if (spanX.Size() > 1) {
            for (int y = 0; y < height; ++y) {
                BlurLine<Channels>(data + y * rowBytes, width, Channels, spanX, tmp.Bytes());
            }
        }
        if (spanY.Size() > 1) {
            for (int x = 0; x < width; ++x) {
                BlurLine<Channels>(data + x * Channels, height, rowBytes, spanY, tmp.Bytes());
            }
        }
    }
}

}  // namespace

BoxSpan BoxFor(double blur) {
    // Amounts are rounded down to whole pixels; an even box leans forward by one pixel.
    const int size = static_cast<int>(std::clamp(std::floor(blur), 1.0, 4096.0));
    return {(size - 1) / 2, size / 2};
}

int BlurReach(double blur, int passes) {
    const BoxSpan span = BoxFor(blur);
    return std::max(span.before, span.after) * std::max(passes, 0);
}

void BlurPixels(std::uint32_t* pixels, int width, int height, int stride, double blurX,
                double blurY, int passes, PixelPool& pool) {
    BlurPlane<4>(reinterpret_cast<std::uint8_t*>(pixels), width, height,
                 static_cast<std::ptrdiff_t>(stride) * 4, blurX, blurY, passes, pool);
}

void BlurAlpha(std::uint8_t* alpha, int width, int height, double blurX, double blurY, int passes,
               PixelPool& pool) {
    BlurPlane<1>(alpha, width, height, width, blurX, blurY, passes, pool);
}

}  // namespace swf
