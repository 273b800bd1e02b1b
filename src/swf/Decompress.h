// Decompression of movie bodies. Both decoders stop at a caller-given output limit, so a small
// file claiming or unpacking to gigabytes costs no more than the limit; they grow their output
// as data actually arrives instead of trusting a stored length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace swf {

struct Decompressed {
    std::vector<std::uint8_t> bytes;
    // False when the data ended early or was damaged; `bytes` then holds what came out before.
    bool complete = false;
};

// zlib stream (CWS bodies, lossless bitmaps, JPEG alpha planes).
Decompressed InflateZlib(std::span<const std::uint8_t> data, std::size_t limit);

// LZMA as stored in ZWS bodies: 5 bytes of properties, then raw data of `expectedSize` bytes.
Decompressed InflateLzma(std::span<const std::uint8_t> propsAndData, std::uint64_t expectedSize,
                         std::size_t limit);

}  // namespace swf
