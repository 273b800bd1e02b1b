/*
 * Reads little-endian integers, bit fields and composite records from a span without indexing past
 * it. Byte reads align first, which discards any bits left in bitBuffer_. Bit reads pull one byte
 * at a time into bitBuffer_ and take bits from its top. A short read sets failed_ and returns
 * zero.
 */
#include "swf/BitReader.h"

#include <algorithm>

namespace swf {

std::uint8_t BitReader::U8() {
    Align();
    if (pos_ >= bytes_.size()) {
        failed_ = true;
        return 0;
    }
    return bytes_[pos_++];
}

bool BitReader::Need(std::size_t n) {
    Align();
    if (Remaining() >= n) return true;
    failed_ = true;
    pos_ = bytes_.size();
    return false;
}

std::uint16_t BitReader::U16() {
    if (!Need(2)) return 0;
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    const std::uint16_t value = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return value;
}

std::uint32_t BitReader::U32() {
    if (!Need(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes_[pos_ + i];
    pos_ += 4;
    return value;
}

std::uint32_t BitReader::EncodedU32() {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 5; ++i) {
        const std::uint32_t byte = U8();
        // Each byte carries seven bits, lowest group first, and its high bit means another byte
        // follows: 0x80 0x01 gives 128. The fifth byte is shifted by 28, so only its low four bits
        // survive.
        value |= (byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) break;
    }
    return value;
}

std::uint32_t BitReader::UB(unsigned n) {
    n = std::min(n, 32u);
    std::uint32_t value = 0;
    while (n > 0) {
        if (bitCount_ == 0) {
            if (pos_ >= bytes_.size()) {
                failed_ = true;
                return 0;
            }
            bitBuffer_ = bytes_[pos_++];
            bitCount_ = 8;
        }
        const unsigned take = std::min(n, bitCount_);
        const unsigned shift = bitCount_ - take;
        // Takes the highest unread bits first. With bitBuffer_ 0b10110000 and eight bits left,
        // UB(3) shifts by 5 and yields 0b101 = 5, leaving five bits.
        const std::uint32_t bits = (bitBuffer_ >> shift) & ((1u << take) - 1);
        // Widened before shifting so that n = 32 stays defined.
        value = static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) << take) | bits);
        bitCount_ -= take;
        n -= take;
    }
    return value;
}

std::int32_t BitReader::SB(unsigned n) {
    n = std::min(n, 32u);
    if (n == 0) return 0;
    const std::uint32_t raw = UB(n);
    if (n == 32) return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1u << (n - 1);
    // Sign-extends by flipping and subtracting the top bit. For n = 3, raw 0b111 gives (7 ^ 4) - 4
    // = -1 and raw 0b011 gives 7 - 4 = 3. A failed UB returns 0, which stays 0.
    return static_cast<std::int32_t>((raw ^ sign) - sign);
}

Rect BitReader::ReadRect() {
    Align();
    // A five-bit field gives the bit width shared by the four coordinates that follow.
    const unsigned bits = UB(5);
    Rect r;
    r.xMin = SB(bits);
    r.xMax = SB(bits);
    r.yMin = SB(bits);
    r.yMax = SB(bits);
    Align();
    return r;
}

Matrix BitReader::ReadMatrix() {
    Align();
    Matrix m;
    // The scale pair and the rotate pair are each read only when their flag is set; otherwise
    // those fields keep Matrix's defaults. The translate pair is always read.
    if (Flag()) {
        const unsigned bits = UB(5);
        m.a = FB(bits);
        m.d = FB(bits);
    }
    if (Flag()) {
        const unsigned bits = UB(5);
        m.b = FB(bits);
        m.c = FB(bits);
    }
    const unsigned bits = UB(5);
    m.tx = SB(bits);
    m.ty = SB(bits);
    Align();
    return m;
}

ColorTransform BitReader::ReadCxform(bool withAlpha) {
    Align();
    ColorTransform cx;
    // The add flag comes first among the bits, but the multiply values come first in the data.
    const bool hasAdd = Flag();
    const bool hasMult = Flag();
    const unsigned bits = UB(4);
    if (hasMult) {
        cx.rMult = SB(bits);
        cx.gMult = SB(bits);
        cx.bMult = SB(bits);
        if (withAlpha) cx.aMult = SB(bits);
    }
    if (hasAdd) {
        cx.rAdd = SB(bits);
        cx.gAdd = SB(bits);
        cx.bAdd = SB(bits);
        if (withAlpha) cx.aAdd = SB(bits);
    }
    Align();
    return cx;
}

Rgba BitReader::ReadRgb() {
    Rgba c;
    c.r = U8();
    c.g = U8();
    c.b = U8();
    return c;
}

Rgba BitReader::ReadRgba() {
    Rgba c = ReadRgb();
    c.a = U8();
    return c;
}

Rgba BitReader::ReadArgb() {
    Rgba c;
    c.a = U8();
    c.r = U8();
    c.g = U8();
    c.b = U8();
    return c;
}

std::string BitReader::ReadString() {
    Align();
    const auto rest = bytes_.subspan(pos_);
    const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (zero == rest.end()) {
        failed_ = true;
        pos_ = bytes_.size();
        return {};
    }
    std::string s(rest.begin(), zero);
    pos_ += s.size() + 1;
    return s;
}

std::span<const std::uint8_t> BitReader::Bytes(std::size_t n) {
    Align();
    if (n > Remaining()) {
        failed_ = true;
        n = Remaining();
    }
    // Returns a view into the reader's span, not a copy, so it stays valid only as long as the
    // bytes the reader was built on.
    const auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
}

BitReader BitReader::Sub(std::size_t n) {
    return BitReader(Bytes(n));
}

}  // namespace swf
