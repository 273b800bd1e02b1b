/*
 * Blends premultiplied ARGB pixels by blend mode. Most modes go through Separable, which works out
 * source-over alpha once and runs a per-channel lambda on the colour bytes. It clamps each result
 * to that alpha, so colour never exceeds alpha. Add, Alpha and Erase treat all four bytes alike,
 * and Normal and Layer use Over.
 */
#include "swf/render/filters/BlendModes.h"

#include <algorithm>

#include "swf/render/PixelMath.h"

namespace swf {

namespace {

std::uint32_t Channel(std::uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

// Applies f(s, d, sa, da) to each colour channel; alpha is source-over alpha.
template <typename F>
std::uint32_t Separable(std::uint32_t src, std::uint32_t dst, F f) {
    const int sa = static_cast<int>(src >> 24), da = static_cast<int>(dst >> 24);
    // Source-over alpha: the sum of both alphas less their product over 255.
    const int alpha = sa + da - static_cast<int>(MulDiv255(sa, da));
    std::uint32_t out = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = static_cast<int>(Channel(src, shift));
        const int d = static_cast<int>(Channel(dst, shift));
        // Clamping to alpha rather than 255 keeps the output validly premultiplied even when a
        // lambda overshoots.
        out |= static_cast<std::uint32_t>(std::clamp(f(s, d, sa, da), 0, alpha)) << shift;
    }
    return out;
}

int Mul(int x, int y) {
    return static_cast<int>(
        MulDiv255(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
}

// What lies outside the other's coverage: s * (1 - da) + d * (1 - sa).
int Uncovered(int s, int d, int sa, int da) {
    return Mul(s, 255 - da) + Mul(d, 255 - sa);
}

// Overlay and hard light on straight colour, mixed back with the uncovered parts.
int HardLightChannel(int top, int bottom, int topA, int bottomA) {
    // top and bottom are premultiplied; the result for both covered is
    // topA * bottomA * B(top / topA, bottom / bottomA).
    if (topA == 0 || bottomA == 0) return -1;
    const double t = static_cast<double>(top) / topA, b = static_cast<double>(bottom) / bottomA;
    // Hard light on straight colour in 0..1: multiply below half, screen above. Example: t 0.25, b
    // 0.6 gives 2 * 0.25 * 0.6 = 0.3.
    const double v = t <= 0.5 ? 2 * t * b : 1 - 2 * (1 - t) * (1 - b);
    // Multiplying by topA * bottomA / 255 premultiplies the result by the overlap's alpha, rounded
    // to nearest.
    return static_cast<int>(v * topA * bottomA / 255.0 + 0.5);
}

}  // namespace

BlendMode BlendModeFromByte(std::uint8_t value) {
    // Value 1 is Normal by its own number. Everything outside 2..14 is folded into Normal too.
    if (value < 2 || value > 14) return BlendMode::Normal;
    return static_cast<BlendMode>(value);
}

std::uint32_t Blend(BlendMode mode, std::uint32_t src, std::uint32_t dst) {
    switch (mode) {
        case BlendMode::Normal:
        case BlendMode::Layer:
            return Over(src, dst);
        case BlendMode::Multiply:
            return Separable(src, dst, [](int s, int d, int sa, int da) {
                return Mul(s, d) + Uncovered(s, d, sa, da);
            });
        case BlendMode::Screen:
            // Screen works directly on premultiplied bytes and needs no alpha terms.
            return Separable(src, dst, [](int s, int d, int, int) { return s + d - Mul(s, d); });
        case BlendMode::Lighten:
            return Separable(src, dst, [](int s, int d, int sa, int da) {
                return std::max(Mul(s, da), Mul(d, sa)) + Uncovered(s, d, sa, da);
            });
        case BlendMode::Darken:
            return Separable(src, dst, [](int s, int d, int sa, int da) {
                return std::min(Mul(s, da), Mul(d, sa)) + Uncovered(s, d, sa, da);
            });
        case BlendMode::Difference:
            return Separable(src, dst, [](int s, int d, int sa, int da) {
                // Difference takes twice the smaller alpha-weighted term away from the plain sum.
                return s + d - 2 * std::min(Mul(s, da), Mul(d, sa));
            });
        case BlendMode::Add: {
            // Add saturates each byte at 255, alpha included, with no clamp of colour to alpha.
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                out |= std::min<std::uint32_t>(Channel(src, shift) + Channel(dst, shift), 255)
                       << shift;
            }
            return out;
        }
        case BlendMode::Subtract:
            // The source is taken from the destination and floored at zero. Alpha still comes from
            // Separable.
            return Separable(src, dst, [](int s, int d, int, int) { return std::max(d - s, 0); });
        case BlendMode::Invert:
            return Separable(src, dst, [](int, int d, int sa, int da) {
                // Where the source covers, the destination colour is replaced by its inverse
                // within its alpha (da - d), weighted by sa. Elsewhere it stays.
                return Mul(da - d, sa) + Mul(d, 255 - sa);
            });
        case BlendMode::Alpha: {
            // Alpha keeps the destination scaled by the source's alpha. Erase below scales it by
            // the complement.
            const std::uint32_t sa = src >> 24;
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= MulDiv255(Channel(dst, shift), sa) << shift;
            return out;
        }
        case BlendMode::Erase: {
            const std::uint32_t keep = 255 - (src >> 24);
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= MulDiv255(Channel(dst, shift), keep) << shift;
            return out;
        }
        case BlendMode::Overlay:
            return Separable(src, dst, [](int s, int d, int sa, int da) {
                // Overlay is hard light with the roles swapped, so the destination picks the
                // multiply or screen branch.
                const int both = HardLightChannel(d, s, da, sa);
                return (both < 0 ? 0 : both) + Uncovered(s, d, sa, da);
            });
        case BlendMode::Hardlight:
            return Separable(src, dst, [](int s, int d, int sa, int da) {
                const int both = HardLightChannel(s, d, sa, da);
                return (both < 0 ? 0 : both) + Uncovered(s, d, sa, da);
            });
    }
    // Reached only for a mode value outside the named enumerators.
    return Over(src, dst);
}

}  // namespace swf
