/*
 * Inflates zlib and raw LZMA streams into a buffer that grows in steps up to a caller's byte
 * limit. Both return whatever was produced, even from damaged input. complete is true when the
 * stream reached its end or the output reached the limit. InflateLzma also counts producing the
 * expected size as complete.
 */
#include "swf/Decompress.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace swf {

namespace {

// Output grows in steps so that a stored size cannot make us allocate up front.
constexpr std::size_t kFirstChunk = 64 * 1024;

std::size_t NextSize(std::size_t current, std::size_t limit) {
    // Sizes grow from 0 to 64 KiB, then 128 KiB, 256 KiB and so on, never beyond limit.
    return std::min(limit, std::max(kFirstChunk, current * 2));
}

}  // namespace

Decompressed InflateZlib(std::span<const std::uint8_t> data, std::size_t limit) {
    Decompressed out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return out;
    z.next_in = const_cast<Bytef*>(data.data());
    std::size_t inLeft = data.size();
    std::size_t produced = 0;
    int status = Z_OK;
    while (produced < limit) {
        if (produced == out.bytes.size()) out.bytes.resize(NextSize(out.bytes.size(), limit));
        // zlib counts in uInt, so each call gets at most UINT_MAX bytes of room and input; the
        // loop goes round again for the rest.
        const std::size_t room = std::min<std::size_t>(out.bytes.size() - produced, UINT_MAX);
        const std::size_t feed = std::min<std::size_t>(inLeft, UINT_MAX);
        z.avail_in = static_cast<uInt>(feed);
        z.next_out = out.bytes.data() + produced;
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        produced += room - z.avail_out;
        inLeft -= feed - z.avail_in;
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) break;  // damaged or truncated data (Z_BUF_ERROR: input ran out)
    }
    inflateEnd(&z);
    out.bytes.resize(produced);
    // Reaching the limit counts as complete even if the stream continues past it.
    out.complete = status == Z_STREAM_END || produced >= limit;
    return out;
}

Decompressed InflateLzma(std::span<const std::uint8_t> propsAndData, std::uint64_t expectedSize,
                         std::size_t limit) {
    Decompressed out;
    if (propsAndData.size() < 5) return out;
    lzma_stream z = LZMA_STREAM_INIT;
    // The dictionary a file may ask for is bounded by this memory limit.
    if (lzma_alone_decoder(&z, 256u * 1024 * 1024) != LZMA_OK) return out;
    // The .lzma container the decoder reads: properties, then the 64-bit uncompressed size.
    std::array<std::uint8_t, 13> head{};
    std::copy_n(propsAndData.begin(), 5, head.begin());
    // The size is written little-endian; UINT64_MAX is the .lzma header's value for an unknown
    // size.
    for (int i = 0; i < 8; ++i) head[5 + i] = static_cast<std::uint8_t>(expectedSize >> (8 * i));
    lzma_ret status = LZMA_OK;
    std::size_t produced = 0;
    auto pump = [&](std::span<const std::uint8_t> input, lzma_action action) {
        z.next_in = input.data();
        z.avail_in = input.size();
        while (produced < limit) {
            if (produced == out.bytes.size()) out.bytes.resize(NextSize(out.bytes.size(), limit));
            z.next_out = out.bytes.data() + produced;
            z.avail_out = out.bytes.size() - produced;
            const std::size_t before = z.avail_out;
            status = lzma_code(&z, action);
            produced += before - z.avail_out;
            if (status != LZMA_OK) return;
            // Input is used up while output room is left, so the decoder wants more input;
            // returning lets the next pump call feed it.
            if (z.avail_in == 0 && z.avail_out != 0) return;
        }
    };
    pump(head, LZMA_RUN);
    if (status == LZMA_OK) pump(propsAndData.subspan(5), LZMA_RUN);
    // LZMA_FINISH with no input lets the decoder finish the stream and report its end.
    if (status == LZMA_OK && produced < limit) pump({}, LZMA_FINISH);
    lzma_end(&z);
    out.bytes.resize(produced);
    out.complete = status == LZMA_STREAM_END || produced >= limit ||
                   (expectedSize != UINT64_MAX && produced == expectedSize);
    return out;
}

}  // namespace swf
