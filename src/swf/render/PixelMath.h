// Byte arithmetic on premultiplied ARGB32 pixels.
#pragma once

#include <cstdint>

namespace swf {

// x * y / 255, rounded, for bytes.
inline std::uint32_t MulDiv255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Every channel of p scaled by factor / 256, factor 0..256.
inline std::uint32_t ScalePixel(std::uint32_t p, std::uint32_t factor) {
    const std::uint32_t rb = (((p & 0x00FF00FFu) * factor + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((p >> 8) & 0x00FF00FFu) * factor + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Premultiplied src over dst.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t keep = 255 - (src >> 24);
    if (keep == 0) return src;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t v = ((src >> shift) & 0xFF) + MulDiv255((dst >> shift) & 0xFF, keep);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

}  // namespace swf
