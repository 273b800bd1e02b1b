// Bounded little-endian byte and bit reader over a movie's bytes.
//
// Reading past the end never touches memory outside the span: the read returns 0 (an empty
// string, a zero rectangle) and sets a sticky failure flag that the caller checks once after a
// record, so parsers stay linear and a truncated tag simply ends as if its remaining fields were
// zero. Nothing here throws; FormatError is for callers that turn a failed read into an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "swf/Geometry.h"

namespace swf {

class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class BitReader {
  public:
    BitReader() = default;
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Byte reads first drop any partly read byte, as every byte-aligned field in a movie does.
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
    // 8.8 and 16.16 signed fixed-point values.
    double Fixed8() { return S16() / 256.0; }
    double Fixed16() { return S32() / 65536.0; }
    // Variable-length 1..5 byte unsigned integer (EncodedU32).
    std::uint32_t EncodedU32();

    // Bit fields, most significant bit first; n is 0..32.
    std::uint32_t UB(unsigned n);
    std::int32_t SB(unsigned n);
    // Signed 16.16 fixed point stored in n bits.
    double FB(unsigned n) { return SB(n) / 65536.0; }
    bool Flag() { return UB(1) != 0; }
    // Drops the rest of a partly read byte.
    void Align() { bitCount_ = 0; }

    Rect ReadRect();
    Matrix ReadMatrix();
    ColorTransform ReadCxform(bool withAlpha);
    Rgba ReadRgb();
    Rgba ReadRgba();
    Rgba ReadArgb();
    // Up to the terminating zero byte, which is consumed; a string running to the end of the
    // span is a failed read.
    std::string ReadString();
    // Exactly n bytes, clamped to what is left (a short read sets the failure flag).
    std::span<const std::uint8_t> Bytes(std::size_t n);
    void Skip(std::size_t n) { Bytes(n); }

    // A reader over the next n bytes, which this reader steps over; clamped to what is left.
    BitReader Sub(std::size_t n);
    // The rest of the span, which this reader steps over.
    std::span<const std::uint8_t> Rest() { return Bytes(Remaining()); }

    std::size_t Position() const { return pos_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    bool Failed() const { return failed_; }
    void SetFailed() { failed_ = true; }

  private:
    // Aligns; false (with the failure flag set and the reader at its end) if fewer than n bytes
    // are left.
    bool Need(std::size_t n);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::uint8_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;  // unread bits left in bitBuffer_
    bool failed_ = false;
};

}  // namespace swf
