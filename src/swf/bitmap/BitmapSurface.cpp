/*
 * Creates, fills and copies a size-bounded buffer of premultiplied ARGB words, and converts
 * colours into and out of premultiplied form with rounding.
 */
#include "swf/bitmap/BitmapSurface.h"

#include <algorithm>

namespace swf {

std::unique_ptr<BitmapSurface> BitmapSurface::Create(int width, int height, bool transparent,
                                                     std::uint32_t argb) {
    // The area is computed in 64 bits; 4096 x 4096 is 16,777,216, one over kMaxPixels, so it is
    // refused.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels)
        return nullptr;
    std::unique_ptr<BitmapSurface> s(new BitmapSurface(width, height, transparent));
    s->Fill(0, 0, width, height, argb);
    return s;
}

void BitmapSurface::Fill(int x, int y, int w, int h, std::uint32_t argb) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The ends are summed in 64 bits and clipped; for example, Fill(-5, 0, 10, 1) on a width of 3
    // covers columns 0 to 2.
    const auto x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + w, width_));
    const auto y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + h, height_));
    if (x0 >= x1 || y0 >= y1) return;
    const std::uint32_t p = Premultiply(transparent_ ? argb : argb | 0xFF000000u);
    for (int row = y0; row < y1; ++row)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x0, x1 - x0, p);
}

std::unique_ptr<BitmapSurface> BitmapSurface::Clone() const {
    std::unique_ptr<BitmapSurface> s(new BitmapSurface(width_, height_, transparent_));
    s->pixels_ = pixels_;
    return s;
}

std::uint32_t BitmapSurface::Premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    std::uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((argb >> shift) & 0xFF) * a + 127) / 255 << shift;
    return out;
}

std::uint32_t BitmapSurface::Unpremultiply(std::uint32_t premultiplied) {
    const std::uint32_t a = premultiplied >> 24;
    if (a == 255 || a == 0) return a == 0 ? 0 : premultiplied;
    // Halves round down, as the reference reads colours back.
    std::uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Adding (a - 1) / 2 rounds with halves going down: 0x80800000 gives red (128 * 255 + 63)
        // / 128 = 255. Channels above the alpha are capped at 255.
        const std::uint32_t c = (((premultiplied >> shift) & 0xFF) * 255 + (a - 1) / 2) / a;
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

}  // namespace swf
