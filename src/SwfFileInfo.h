// Reads the fixed head of a Flash movie file without playing it: signature, version, stored
// length, stage rectangle, frame rate and frame count. Accepts uncompressed ("FWS") movies and
// zlib-compressed ("CWS", version 6 or higher) ones, of which only the first 25 body bytes are
// inflated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exception.h"

#pragma pack(push, 1)
struct TSwfHeader {
    char Signature[3];
    std::uint8_t Version;
    std::int32_t FileLength;
    std::int32_t XMin;
    std::int32_t XMax;
    std::int32_t YMin;
    std::int32_t YMax;
    std::uint8_t FrameRate;
    std::uint8_t FrameRateFraction;
    std::int32_t FrameCount;
};
#pragma pack(pop)
static_assert(sizeof(TSwfHeader) == 30);

// Raised when a compressed body cannot be inflated (bad zlib header, corrupt data, no memory).
class EZDecompressionError : public Exception {
  public:
    using Exception::Exception;
};

// Raised when an existing file cannot be opened; the message names the full path and the reason.
class EFOpenError : public Exception {
  public:
    using Exception::Exception;
};

// Raised when reading an open file fails.
class EReadError : public Exception {
  public:
    using Exception::Exception;
};

// count bits starting at bitOffset, the first bit read becoming the most significant; bit 0 is
// the top bit of buffer[0]. No bounds checks: the caller keeps the read inside its buffer.
std::int32_t ReadBits(const std::uint8_t* buffer, std::int32_t bitOffset, std::uint8_t count);

// True when the file is an accepted movie and every field of header was filled; false for a
// missing file, a folder, a file of 22 bytes or less or another signature (then only the first
// eight bytes' fields may have changed). Throws EFOpenError, EReadError or EZDecompressionError.
bool ReadSwfHeader(const std::string& fileName, TSwfHeader& header);

// The same over a whole file's bytes held in memory.
bool ReadSwfHeader(const std::uint8_t* data, std::size_t size, TSwfHeader& header);
