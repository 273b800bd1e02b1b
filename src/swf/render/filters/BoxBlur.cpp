/*
 * Separable box blur on premultiplied ARGB or one-byte alpha planes. BoxFor turns a blur amount
 * into a kernel of whole pixels plus one fractionally weighted pixel at each end. BlurPlane runs
 * every row and then every column once per pass. Each BlurLine copies its line into pooled scratch
 * first, so the running sum reads unblurred values while the line is overwritten.
 */
#include "swf/render/filters/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace swf {

namespace {

// Blurs one line of `len` elements of `Channels` bytes, `step` bytes apart, through `tmp`.
template <int Channels>
void BlurLine(std::uint8_t* line, int len, std::ptrdiff_t step, const BoxKernel& box,
              std::uint8_t* tmp) {
    // Without this copy, the sum would pick up pixels already written by this line.
    for (int i = 0; i < len; ++i) std::memcpy(tmp + i * Channels, line + i * step, Channels);
    // out = (256 * whole + edgeWeight * edges) / width256, rounded down.
    auto at = [&](int i, int c) -> std::uint64_t {
        return i < 0 || i >= len ? 0 : tmp[i * Channels + c];
    };
    std::uint64_t sum[Channels] = {};
    // Seeds the window for pixel 0 with pixels 0..full. The left half lies outside and counts as
    // zero.
    for (int i = 0; i <= box.full && i < len; ++i) {
        for (int c = 0; c < Channels; ++c) sum[c] += tmp[i * Channels + c];
    }
    for (int i = 0; i < len; ++i) {
        std::uint8_t* out = line + i * step;
        for (int c = 0; c < Channels; ++c) {
            const std::uint64_t edges = at(i - box.full - 1, c) + at(i + box.full + 1, c);
            // Example: blur 2 has full 0, edgeWeight 128 and width256 512, so out = (256 * centre
            // + 128 * (left + right)) / 512.
            const std::uint64_t weighted = 256 * sum[c] + box.edgeWeight * edges;
            const std::uint64_t v = weighted / box.width256;
            out[c] = static_cast<std::uint8_t>(std::min<std::uint64_t>(v, 255));
        }
        // Slides the window from i - full..i + full to one pixel on: pixel i + full + 1 enters and
        // pixel i - full leaves.
        const int in = i + box.full + 1;
        const int gone = i - box.full;
        for (int c = 0; c < Channels; ++c) sum[c] += at(in, c) - at(gone, c);
    }
}

template <int Channels>
void BlurPlane(std::uint8_t* data, int width, int height, std::ptrdiff_t rowBytes, double blurX,
               double blurY, int passes, PixelPool& pool) {
    if (width <= 0 || height <= 0) return;
    const BoxKernel boxX = BoxFor(blurX), boxY = BoxFor(blurY);
    if (boxX.Identity() && boxY.Identity()) return;
    // One scratch buffer, sized for the longer of a row and a column, serves both directions.
    auto tmp = pool.TakeBytes(static_cast<std::size_t>(std::max(width, height)) * Channels);
    for (int pass = 0; pass < passes; ++pass) {
        if (!boxX.Identity()) {
            for (int y = 0; y < height; ++y) {
                BlurLine<Channels>(data + y * rowBytes, width, Channels, boxX, tmp.Bytes());
            }
        }
        if (!boxY.Identity()) {
            for (int x = 0; x < width; ++x) {
                // A column steps a whole row of bytes between elements.
                BlurLine<Channels>(data + x * Channels, height, rowBytes, boxY, tmp.Bytes());
            }
        }
    }
}

}  // namespace

BoxKernel BoxFor(double blur) {
    // The negated test also sends NaN to the identity box.
    if (!(blur > 1)) return {};
    blur = std::min(blur, 4096.0);
    // Pixel j covers j - 0.5 .. j + 0.5 of a box reaching blur / 2 each way.
    const double half = blur / 2;
    BoxKernel box;
    // Example: blur 3 gives half 1.5, full = floor(1.0) = 1 and edgeWeight = lround(0) = 0, so
    // width256 = 768.
    box.full = static_cast<int>(std::floor(half - 0.5));
    box.edgeWeight = static_cast<std::uint32_t>(std::lround((half - (box.full + 0.5)) * 256));
    // Rounding can make the edge weigh a full 256. It then becomes another whole pixel.
    if (box.edgeWeight >= 256) {
        ++box.full;
        box.edgeWeight = 0;
    }
    box.width256 = static_cast<std::uint32_t>(256 * (2 * box.full + 1) + 2 * box.edgeWeight);
    return box;
}

int BlurReach(double blur, int passes) {
    // Negative pass counts reach nowhere.
    return BoxFor(blur).Reach() * std::max(passes, 0);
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
