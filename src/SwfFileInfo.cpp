#include "SwfFileInfo.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/PlatformFile.h"

namespace {

// Enough for the largest stage rectangle (17 bytes), the frame rate and the frame count.
constexpr std::size_t BodyHeadSize = 25;
constexpr std::int64_t SmallestMovieSize = 23;
constexpr std::size_t InflateChunk = 4096;

// Hands the caller's buffer the next piece of compressed input; returns its length, 0 at the end.
using InputSource = std::function<std::size_t(std::uint8_t* buffer, std::size_t capacity)>;

[[noreturn]] void ThrowDecompressionError() {
    throw EZDecompressionError("Error");
}

// Inflates until `size` bytes exist or the input ends; returns the bytes delivered.
std::size_t InflateHead(const InputSource& source, std::uint8_t* out, std::size_t size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) ThrowDecompressionError();
    struct StreamEnd {
        z_stream& stream;
        ~StreamEnd() { inflateEnd(&stream); }
    } streamEnd{stream};

    std::uint8_t input[InflateChunk];
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(size);
    while (stream.avail_out > 0) {
        if (stream.avail_in == 0) {
            stream.avail_in = static_cast<uInt>(source(input, sizeof input));
            stream.next_in = input;
            if (stream.avail_in == 0) break;
        }
        int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // A preset dictionary is never part of a movie: treat it as corrupt data.
        if (status != Z_OK) ThrowDecompressionError();
    }
    return size - stream.avail_out;
}

bool IsSignature(const TSwfHeader& header, const char (&text)[4]) {
    return std::memcmp(header.Signature, text, 3) == 0;
}

std::int32_t SignExtended(std::int32_t value, int bits) {
    if (bits == 0 || (value & (std::int64_t{1} << (bits - 1))) == 0) return value;
    return static_cast<std::int32_t>(value - (std::int64_t{1} << bits));
}

void DecodeBody(const std::uint8_t* body, TSwfHeader& header) {
    int n = ReadBits(body, 0, 5);
    auto count = static_cast<std::uint8_t>(n);
    header.XMin = SignExtended(ReadBits(body, 5, count), n);
    header.XMax = SignExtended(ReadBits(body, 5 + n, count), n);
    header.YMin = SignExtended(ReadBits(body, 5 + 2 * n, count), n);
    header.YMax = SignExtended(ReadBits(body, 5 + 3 * n, count), n);
    int p = (5 + 4 * n + 7) / 8;
    header.FrameRateFraction = body[p];
    header.FrameRate = body[p + 1];
    header.FrameCount = body[p + 2] + 256 * body[p + 3];
}

// The shared part of both readers: `head` is the file's first eight bytes, `source` yields the
// bytes after them. The body head starts zero-filled, so a short file decodes the same way
// every time.
bool ReadFromHead(const std::uint8_t* head, const InputSource& source, TSwfHeader& header) {
    std::memcpy(&header, head, 8);
    std::uint8_t body[BodyHeadSize] = {};
    if (IsSignature(header, "CWS") && header.Version >= 6) {
        InflateHead(source, body, sizeof body);
    } else {
        std::size_t got = 0;
        while (got < sizeof body) {
            std::size_t n = source(body + got, sizeof body - got);
            if (n == 0) break;
            got += n;
        }
        if (!IsSignature(header, "FWS")) return false;
    }
    DecodeBody(body, header);
    return true;
}

}  // namespace

std::int32_t ReadBits(const std::uint8_t* buffer, std::int32_t bitOffset, std::uint8_t count) {
    std::uint32_t value = 0;
    for (std::int32_t i = bitOffset; i < bitOffset + count; ++i) {
        std::uint32_t bit = (buffer[i / 8] >> (7 - i % 8)) & 1u;
        value = (value << 1) | bit;
    }
    return static_cast<std::int32_t>(value);
}

bool ReadSwfHeader(const std::uint8_t* data, std::size_t size, TSwfHeader& header) {
    if (size < static_cast<std::size_t>(SmallestMovieSize)) return false;
    std::size_t at = 8;
    InputSource source = [&](std::uint8_t* buffer, std::size_t capacity) {
        std::size_t n = std::min(capacity, size - at);
        std::memcpy(buffer, data + at, n);
        at += n;
        return n;
    };
    return ReadFromHead(data, source, header);
}

bool ReadSwfHeader(const std::string& fileName, TSwfHeader& header) {
    if (!PlatformFile::Exists(fileName)) return false;
    PlatformFile file = PlatformFile::OpenRead(fileName, true);
    if (!file.IsOpen()) {
        throw EFOpenError("Cannot open file \"" + PlatformFile::FullPath(fileName) + "\". " +
                          PlatformFile::ReasonText(file.LastError()));
    }
    auto throwReadError = [&] {
        throw EReadError("Cannot read file \"" + PlatformFile::FullPath(fileName) + "\". " +
                         PlatformFile::ReasonText(file.LastError()));
    };
    auto readOrThrow = [&](std::uint8_t* buffer, std::size_t capacity) {
        std::size_t n = file.Read(buffer, capacity);
        if (n == 0 && file.LastError() != 0) throwReadError();
        return n;
    };
    std::int64_t size = file.Size();
    if (size < 0) throwReadError();
    if (size < SmallestMovieSize) return false;
    std::uint8_t head[8] = {};
    readOrThrow(head, sizeof head);
    // The compressed body is fed to the inflater piece by piece, so a large movie is never
    // copied into memory just to read its first 25 bytes.
    return ReadFromHead(head, readOrThrow, header);
}
