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

// Little-endian writer for the fields DecodeFilter reads.
class FieldWriter {
  public:
    explicit FieldWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void U8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(v >> (8 * i) & 0xFF);
    }
    void Color(const Rgba& c) {
        U8(c.r);
        U8(c.g);
        U8(c.b);
        U8(c.a);
    }
    void Float(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    // 16.16 and 8.8 fixed point, held to what the fields can store.
    void Fixed16(double v) {
        const double scaled = std::isnan(v) ? 0 : std::round(v * 65536.0);
        U32(static_cast<std::uint32_t>(
            static_cast<std::int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0))));
    }
    void Fixed8(double v) {
        const double scaled = std::isnan(v) ? 0 : std::round(v * 256.0);
        const auto s16 = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
        const auto u16 = static_cast<std::uint16_t>(s16);
        U8(u16 & 0xFF);
        U8(u16 >> 8);
    }
    void Flags(const FilterParams& p, bool hasOnTop) {
        const unsigned passes = static_cast<unsigned>(std::clamp(p.passes, 0, hasOnTop ? 15 : 31));
        U8((p.inner ? 0x80 : 0) | (p.knockout ? 0x40 : 0) | (p.compositeSource ? 0x20 : 0) |
           (hasOnTop && p.onTop ? 0x10 : 0) | passes);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace

Filter EncodeFilter(const FilterParams& p) {
    Filter filter;
    filter.type = static_cast<std::uint8_t>(p.kind);
    FieldWriter w(filter.data);
    switch (p.kind) {
        case FilterKind::DropShadow:
            w.Color(p.color);
            w.Fixed16(p.blurX);
            w.Fixed16(p.blurY);
            w.Fixed16(p.angle);
            w.Fixed16(p.distance);
            w.Fixed8(p.strength);
            w.Flags(p, false);
            break;
        case FilterKind::Blur:
            w.Fixed16(p.blurX);
            w.Fixed16(p.blurY);
            w.U8(static_cast<unsigned>(std::clamp(p.passes, 0, 31)) << 3);
            break;
        case FilterKind::Glow:
            w.Color(p.color);
            w.Fixed16(p.blurX);
            w.Fixed16(p.blurY);
            w.Fixed8(p.strength);
            w.Flags(p, false);
            break;
        case FilterKind::Bevel:
            w.Color(p.highlight);
            w.Color(p.color);
            w.Fixed16(p.blurX);
            w.Fixed16(p.blurY);
            w.Fixed16(p.angle);
            w.Fixed16(p.distance);
            w.Fixed8(p.strength);
            w.Flags(p, true);
            break;
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel: {
            const std::size_t n = std::min({p.stops.size(), p.ratios.size(), std::size_t{255}});
            w.U8(static_cast<unsigned>(n));
            for (std::size_t i = 0; i < n; ++i) w.Color(p.stops[i]);
            for (std::size_t i = 0; i < n; ++i) w.U8(p.ratios[i]);
            w.Fixed16(p.blurX);
            w.Fixed16(p.blurY);
            w.Fixed16(p.angle);
            w.Fixed16(p.distance);
            w.Fixed8(p.strength);
            w.Flags(p, true);
            break;
        }
        case FilterKind::Convolution: {
            const int columns = std::clamp(p.matrixX, 0, 255);
            const int rows = std::clamp(p.matrixY, 0, 255);
            w.U8(static_cast<unsigned>(columns));
            w.U8(static_cast<unsigned>(rows));
            w.Float(p.divisor);
            w.Float(p.bias);
            for (std::size_t i = 0; i < static_cast<std::size_t>(columns) * rows; ++i)
                w.Float(i < p.kernel.size() ? p.kernel[i] : 0.0f);
            w.Color(p.defaultColor);
            w.U8((p.clamp ? 0x02 : 0) | (p.preserveAlpha ? 0x01 : 0));
            break;
        }
        case FilterKind::ColorMatrix:
            for (float v : p.matrix) w.Float(v);
            break;
    }
    return filter;
}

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
            p.stops.resize(n);
            p.ratios.resize(n);
            for (auto& c : p.stops) c = r.ReadRgba();
            for (auto& v : p.ratios) v = r.U8();
            p.ramp = GradientRamp(p.stops, p.ratios);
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
