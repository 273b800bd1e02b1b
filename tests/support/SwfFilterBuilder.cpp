/*
 * Builds filter records for tests, each in a fresh BitWriter: the filter's type byte, then its
 * fields in file order. Shared helpers turn doubles into 16.16 or 8.8 fixed point, floats into raw
 * IEEE bits and degrees into radians, and pack the flags byte of the blur-based filters.
 * FilterList goes last, after the records are built.
 */
#include "support/SwfFilterBuilder.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace tesmarin::test {

namespace {

// 16.16 fixed point, rounded: 4 px becomes 262144 (0x00040000), and negatives wrap through int32
// into two's complement.
void Fixed16(BitWriter& w, double v) {
    w.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))));
}
// 8.8 fixed point, rounded: strength 1 becomes 256.
void Fixed8(BitWriter& w, double v) {
    w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 256))));
}
void Float(BitWriter& w, float v) {
    w.U32(std::bit_cast<std::uint32_t>(v));
}
double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}
// Inner, knockout and composite source take the top three bits. With the on-top bit the passes
// keep four bits, otherwise five. The defaults (composite source, 1 pass) give 0x21.
std::uint8_t Flags(const BlurSettings& s, bool withOnTop) {
    std::uint8_t f =
        (s.inner ? 0x80 : 0) | (s.knockout ? 0x40 : 0) | (s.compositeSource ? 0x20 : 0);
    if (withOnTop) return f | (s.onTop ? 0x10 : 0) | (s.passes & 0x0F);
    return f | (s.passes & 0x1F);
}

}  // namespace

Bytes BlurFilter(double blurX, double blurY, int passes) {
    BitWriter w;
    w.U8(1);
    Fixed16(w, blurX);
    Fixed16(w, blurY);
    // Passes fill the top five bits and the low three stay zero, so 1 pass gives 0x08.
    w.U8(static_cast<std::uint8_t>((passes & 0x1F) << 3));
    return w.Take();
}

Bytes GlowFilter(Color color, const BlurSettings& s) {
    BitWriter w;
    w.U8(2);
    w.Rgba(color);
    Fixed16(w, s.blurX);
    Fixed16(w, s.blurY);
    Fixed8(w, s.strength);
    w.U8(Flags(s, false));
    return w.Take();
}

Bytes DropShadowFilter(Color color, const BlurSettings& s) {
    BitWriter w;
    w.U8(0);
    w.Rgba(color);
    Fixed16(w, s.blurX);
    Fixed16(w, s.blurY);
    // The angle is stored in radians: 45 degrees is about 0.7854, which is written as 51472.
    Fixed16(w, Radians(s.angle));
    Fixed16(w, s.distance);
    Fixed8(w, s.strength);
    w.U8(Flags(s, false));
    return w.Take();
}

Bytes BevelFilter(Color highlight, Color shadow, const BlurSettings& s) {
    BitWriter w;
    w.U8(3);
    w.Rgba(highlight);  // files hold the highlight colour first
    w.Rgba(shadow);
    Fixed16(w, s.blurX);
    Fixed16(w, s.blurY);
    Fixed16(w, Radians(s.angle));
    Fixed16(w, s.distance);
    Fixed8(w, s.strength);
    w.U8(Flags(s, true));
    return w.Take();
}

Bytes GradientFilter(std::uint8_t type, const std::vector<Color>& colors,
                     const std::vector<std::uint8_t>& ratios, const BlurSettings& s) {
    BitWriter w;
    w.U8(type);
    // The colour count is truncated to a byte, and the ratios are written as given, so callers
    // keep the two vectors the same length.
    w.U8(static_cast<std::uint8_t>(colors.size()));
    for (Color c : colors) w.Rgba(c);
    for (std::uint8_t r : ratios) w.U8(r);
    Fixed16(w, s.blurX);
    Fixed16(w, s.blurY);
    Fixed16(w, Radians(s.angle));
    Fixed16(w, s.distance);
    Fixed8(w, s.strength);
    w.U8(Flags(s, true));
    return w.Take();
}

Bytes ConvolutionFilter(int columns, int rows, float divisor, float bias,
                        const std::vector<float>& matrix, Color defaultColor, bool clamp,
                        bool preserveAlpha) {
    BitWriter w;
    w.U8(5);
    w.U8(static_cast<std::uint8_t>(columns));
    w.U8(static_cast<std::uint8_t>(rows));
    Float(w, divisor);
    Float(w, bias);
    // Matrix entries are written as given; nothing checks that there are columns times rows of
    // them.
    for (float v : matrix) Float(w, v);
    w.Rgba(defaultColor);
    w.U8((clamp ? 0x02 : 0) | (preserveAlpha ? 0x01 : 0));
    return w.Take();
}

Bytes ColorMatrixFilter(const std::array<float, 20>& matrix) {
    BitWriter w;
    w.U8(6);
    for (float v : matrix) Float(w, v);
    return w.Take();
}

Bytes FilterList(const std::vector<Bytes>& filters) {
    // The count byte comes first and wraps past 255 records; the records follow back to back.
    Bytes out{static_cast<std::uint8_t>(filters.size())};
    for (const Bytes& f : filters) out.insert(out.end(), f.begin(), f.end());
    return out;
}

}  // namespace tesmarin::test
