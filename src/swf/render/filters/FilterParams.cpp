#include "swf/render/filters/FilterParams.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "swf/BitReader.h"

namespace swf {

namespace {

float ReadFloat(BitReader& r) {
    return std::bit_cast<float>(r.U32());
}

// The flag byte shared by the blur-based filters: inner, knockout, composite source, then
// either on-top and four bits of passes (bevels, gradients) or five bits of passes.
void ReadFlags(BitReader& r, FilterParams& p, bool hasOnTop) {
    const std::uint8_t flags = r.U8();
    p.inner = flags & 0x80;
    p.knockout = flags & 0x40;
    p.compositeSource = flags & 0x20;
    if (hasOnTop) {
        p.onTop = flags & 0x10;
        p.passes = flags & 0x0F;
    } else {
        p.passes = flags & 0x1F;
    }
}

}  // namespace

std::vector<Rgba> GradientRamp(const std::vector<Rgba>& colors,
                               const std::vector<std::uint8_t>& ratios) {
    std::vector<Rgba> ramp(256);
    if (colors.empty()) return ramp;
    for (int i = 0; i < 256; ++i) {
        std::size_t k = 0;
        while (k < ratios.size() && ratios[k] < i) ++k;
        if (k == 0) {
            ramp[i] = colors.front();
        } else if (k >= ratios.size()) {
            ramp[i] = colors.back();
        } else {
            const int r0 = ratios[k - 1], r1 = ratios[k];
            const double t = r1 > r0 ? static_cast<double>(i - r0) / (r1 - r0) : 1.0;
            auto mix = [t](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
            };
            const Rgba& a = colors[k - 1];
            const Rgba& b = colors[k];
            ramp[i] = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
        }
    }
    return ramp;
}

std::optional<FilterParams> DecodeFilter(const Filter& filter) {
    BitReader r(filter.data);
    FilterParams p;
    p.kind = static_cast<FilterKind>(filter.type);
    switch (p.kind) {
        case FilterKind::DropShadow:
            p.color = r.ReadRgba();
            p.blurX = r.Fixed16();
            p.blurY = r.Fixed16();
            p.angle = r.Fixed16();
            p.distance = r.Fixed16();
            p.strength = r.Fixed8();
            ReadFlags(r, p, false);
            break;
        case FilterKind::Blur: {
            p.blurX = r.Fixed16();
            p.blurY = r.Fixed16();
            p.passes = r.U8() >> 3;
            break;
        }
        case FilterKind::Glow:
            p.color = r.ReadRgba();
            p.blurX = r.Fixed16();
            p.blurY = r.Fixed16();
            p.strength = r.Fixed8();
            ReadFlags(r, p, false);
            break;
        case FilterKind::Bevel:
            // Files hold the highlight first, whatever the order of the names suggests.
            p.highlight = r.ReadRgba();
            p.color = r.ReadRgba();
            p.blurX = r.Fixed16();
            p.blurY = r.Fixed16();
            p.angle = r.Fixed16();
            p.distance = r.Fixed16();
            p.strength = r.Fixed8();
            ReadFlags(r, p, true);
            break;
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel: {
            const std::size_t n = r.U8();
            std::vector<Rgba> colors(n);
            std::vector<std::uint8_t> ratios(n);
            for (auto& c : colors) c = r.ReadRgba();
            for (auto& v : ratios) v = r.U8();
            p.ramp = GradientRamp(colors, ratios);
            p.blurX = r.Fixed16();
            p.blurY = r.Fixed16();
            p.angle = r.Fixed16();
            p.distance = r.Fixed16();
            p.strength = r.Fixed8();
            ReadFlags(r, p, true);
            break;
        }
        case FilterKind::Convolution: {
            p.matrixX = r.U8();
            p.matrixY = r.U8();
            p.divisor = ReadFloat(r);
            p.bias = ReadFloat(r);
            p.kernel.resize(static_cast<std::size_t>(p.matrixX) * p.matrixY);
            for (auto& k : p.kernel) k = ReadFloat(r);
            p.defaultColor = r.ReadRgba();
            const std::uint8_t flags = r.U8();
            p.clamp = flags & 0x02;
            p.preserveAlpha = flags & 0x01;
            break;
        }
        case FilterKind::ColorMatrix:
            for (auto& v : p.matrix) v = ReadFloat(r);
            break;
        default:
            return std::nullopt;
    }
    if (r.Failed()) return std::nullopt;
    return p;
}

}  // namespace swf
