#include "swf/render/filters/FilterParams.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "swf/BitReader.h"

namespace swf {

namespace {

// One bit of a packed flag byte and the setting it holds.
struct FlagBit {
    std::uint8_t mask;
    bool FilterParams::*field;
};

// A byte of flags with, below them, a count of passes (none when passesBits is 0).
struct FlagByte {
    std::span<const FlagBit> bits;
    unsigned passesShift = 0;
    unsigned passesBits = 0;
};

constexpr FlagBit kBlurredBits[] = {{0x80, &FilterParams::inner},
                                    {0x40, &FilterParams::knockout},
                                    {0x20, &FilterParams::compositeSource}};
constexpr FlagBit kBevelledBits[] = {{0x80, &FilterParams::inner},
                                     {0x40, &FilterParams::knockout},
                                     {0x20, &FilterParams::compositeSource},
                                     {0x10, &FilterParams::onTop}};
constexpr FlagBit kConvolutionBits[] = {{0x02, &FilterParams::clamp},
                                        {0x01, &FilterParams::preserveAlpha}};

// Shadows and glows keep five bits of passes; bevels and gradient filters give one to on-top.
constexpr FlagByte kBlurredFlags{kBlurredBits, 0, 5};
constexpr FlagByte kBevelledFlags{kBevelledBits, 0, 4};
// The plain blur keeps its passes in the top five bits, the rest reserved.
constexpr FlagByte kBlurPasses{{}, 3, 5};
constexpr FlagByte kConvolutionFlags{kConvolutionBits};

// Each kind's fields in the order the format stores them, walked by a FieldReader to decode
// (Params is FilterParams) or by a FieldWriter to encode (Params is const FilterParams). False
// for a kind the format does not have.
template <class Io, class Params>
bool VisitFields(Io& io, Params& p) {
    // Blur, offset and strength, in this order wherever they appear.
    auto blurred = [&](bool offset) {
        io.Fixed16(p.blurX);
        io.Fixed16(p.blurY);
        if (offset) {
            io.Fixed16(p.angle);
            io.Fixed16(p.distance);
        }
        io.Fixed8(p.strength);
    };
    switch (p.kind) {
        case FilterKind::DropShadow:
            io.Color(p.color);
            blurred(true);
            io.Flags(p, kBlurredFlags);
            return true;
        case FilterKind::Blur:
            io.Fixed16(p.blurX);
            io.Fixed16(p.blurY);
            io.Flags(p, kBlurPasses);
            return true;
        case FilterKind::Glow:
            io.Color(p.color);
            blurred(false);
            io.Flags(p, kBlurredFlags);
            return true;
        case FilterKind::Bevel:
            // Files hold the highlight first, whatever the order of the names suggests.
            io.Color(p.highlight);
            io.Color(p.color);
            blurred(true);
            io.Flags(p, kBevelledFlags);
            return true;
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel: {
            const std::size_t n = io.Count(std::min(p.stops.size(), p.ratios.size()));
            io.List(p.stops, n);
            io.List(p.ratios, n);
            blurred(true);
            io.Flags(p, kBevelledFlags);
            return true;
        }
        case FilterKind::Convolution: {
            const std::size_t columns = io.CountField(p.matrixX);
            const std::size_t rows = io.CountField(p.matrixY);
            io.Float(p.divisor);
            io.Float(p.bias);
            io.List(p.kernel, columns * rows);
            io.Color(p.defaultColor);
            io.Flags(p, kConvolutionFlags);
            return true;
        }
        case FilterKind::ColorMatrix:
            for (auto& v : p.matrix) io.Float(v);
            return true;
    }
    return false;
}

// Reads the fields VisitFields names from a placement's bytes.
class FieldReader {
  public:
    explicit FieldReader(BitReader& r) : r_(r) {}
    void Color(Rgba& c) { c = r_.ReadRgba(); }
    void Float(float& v) { v = std::bit_cast<float>(r_.U32()); }
    void Fixed16(double& v) { v = r_.Fixed16(); }
    void Fixed8(double& v) { v = r_.Fixed8(); }
    std::size_t Count(std::size_t) { return r_.U8(); }
    std::size_t CountField(int& v) {
        v = r_.U8();
        return static_cast<std::size_t>(v);
    }
    template <class T>
    void List(std::vector<T>& items, std::size_t n) {
        items.resize(n);
        for (T& item : items) One(item);
    }
    void Flags(FilterParams& p, const FlagByte& layout) {
        const unsigned flags = r_.U8();
        for (const FlagBit& bit : layout.bits) p.*bit.field = flags & bit.mask;
        if (layout.passesBits > 0)
            p.passes =
                static_cast<int>(flags >> layout.passesShift & ((1u << layout.passesBits) - 1));
    }

  private:
    void One(Rgba& c) { Color(c); }
    void One(std::uint8_t& v) { v = r_.U8(); }
    void One(float& v) { Float(v); }

    BitReader& r_;
};

// Little-endian writer of the fields VisitFields names. Counts and numbers are held to what
// their fields can store.
class FieldWriter {
  public:
    explicit FieldWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void Color(const Rgba& c) {
        U8(c.r);
        U8(c.g);
        U8(c.b);
        U8(c.a);
    }
    void Float(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    // 16.16 and 8.8 fixed point.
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
    std::size_t Count(std::size_t n) {
        n = std::min(n, std::size_t{255});
        U8(static_cast<unsigned>(n));
        return n;
    }
    std::size_t CountField(int v) { return Count(static_cast<std::size_t>(std::clamp(v, 0, 255))); }
    // n items, zeros past the end of the list.
    template <class T>
    void List(const std::vector<T>& items, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) One(i < items.size() ? items[i] : T{});
    }
    void Flags(const FilterParams& p, const FlagByte& layout) {
        unsigned flags = 0;
        for (const FlagBit& bit : layout.bits)
            if (p.*bit.field) flags |= bit.mask;
        if (layout.passesBits > 0) {
            const int most = (1 << layout.passesBits) - 1;
            flags |= static_cast<unsigned>(std::clamp(p.passes, 0, most)) << layout.passesShift;
        }
        U8(flags);
    }

  private:
    void U8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(v >> (8 * i) & 0xFF);
    }
    void One(const Rgba& c) { Color(c); }
    void One(std::uint8_t v) { U8(v); }
    void One(float v) { Float(v); }

    std::vector<std::uint8_t>& out_;
};

}  // namespace

Filter EncodeFilter(const FilterParams& p) {
    Filter filter;
    filter.type = static_cast<std::uint8_t>(p.kind);
    FieldWriter w(filter.data);
    VisitFields(w, p);
    return filter;
}

std::optional<FilterParams> DecodeFilter(const Filter& filter) {
    BitReader r(filter.data);
    FieldReader fields(r);
    FilterParams p;
    p.kind = static_cast<FilterKind>(filter.type);
    if (!VisitFields(fields, p) || r.Failed()) return std::nullopt;
    if (p.kind == FilterKind::GradientGlow || p.kind == FilterKind::GradientBevel)
        p.ramp = GradientRamp(p.stops, p.ratios);
    return p;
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

}  // namespace swf
