// Little-endian fields and four-character codes as RIFF files store them, for the direct writer's
// header images and index blocks.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace riffbytes {

// Packs the four characters with the first in the lowest byte, so Put32 writes them back in text
// order; the fifth array slot holds the literal's terminating zero and is not read.
constexpr FOURCC Code(const char (&text)[5]) {
    return static_cast<FOURCC>(static_cast<std::uint8_t>(text[0])) |
           static_cast<FOURCC>(static_cast<std::uint8_t>(text[1])) << 8 |
           static_cast<FOURCC>(static_cast<std::uint8_t>(text[2])) << 16 |
           static_cast<FOURCC>(static_cast<std::uint8_t>(text[3])) << 24;
}

inline void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Lowest byte first: Put32 of 0x12345678 writes 78 56 34 12; Put16 and Put64 use the same order.
inline void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void Put64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void PutCode(std::uint8_t* at, const char (&text)[5]) {
    Put32(at, Code(text));
}

// Reverses Put32, reading four stored bytes back as one little-endian word.
inline std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace riffbytes
