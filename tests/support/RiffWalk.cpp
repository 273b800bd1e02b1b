/*
 * Parses a RIFF byte buffer into a tree of chunks, recursing into RIFF and LIST chunks and
 * stopping at the first size that does not fit. WalkRange checks each chunk's stated end against
 * its parent's end before reading inside it. The little-endian readers give 0 or an empty code for
 * reads past the buffer, so neither the walk nor a caller inspecting chunk data reads outside the
 * vector. ReadWholeFile supplies the bytes that WalkRiff and the readers work on.
 */
#include "support/RiffWalk.h"

#include <fstream>
#include <iterator>

namespace tesmarin::test {

namespace {

bool IsList(const std::string& code) {
    return code == "RIFF" || code == "LIST";
}

// Reads the chunks in [begin, end); false with a reason when one does not fit.
bool WalkRange(const std::vector<std::uint8_t>& bytes, std::uint64_t begin, std::uint64_t end,
               std::vector<RiffChunk>& out, std::string& problem) {
    std::uint64_t at = begin;
    while (at < end) {
        // Fewer than 8 bytes cannot hold a code and a size field.
        if (end - at < 8) {
            problem = "stray bytes at " + std::to_string(at);
            return false;
        }
        RiffChunk chunk;
        chunk.code = CodeAt(bytes, at);
        chunk.offset = at;
        chunk.size = U32At(bytes, at + 4);
        // The sum is 64-bit, so a size near 4 GiB cannot wrap around and pass the check below.
        std::uint64_t chunkEnd = at + 8 + chunk.size;
        if (chunkEnd > end) {
            problem = "chunk '" + chunk.code + "' at " + std::to_string(at) + " runs past " +
                      std::to_string(end);
            return false;
        }
        if (IsList(chunk.code)) {
            // A list's first 4 data bytes are its type, so a smaller size cannot describe a list.
            if (chunk.size < 4) {
                problem = "list at " + std::to_string(at) + " has no type";
                return false;
            }
            chunk.listType = CodeAt(bytes, at + 8);
            // Children are bounded by this chunk's own end. A failure at any depth stops the whole
            // walk, and problem keeps the innermost reason.
            if (!WalkRange(bytes, at + 12, chunkEnd, chunk.children, problem)) return false;
        }
        // An odd size is followed by a pad byte, so a 5-byte chunk at offset 0 puts the next one
        // at 14. The pad is not checked against end here; the check after the loop catches it.
        at = chunkEnd + (chunk.size & 1);
        out.push_back(std::move(chunk));
    }
    // at can only pass end when the last chunk's pad byte lies beyond the range.
    if (at != end) {
        problem = "pad byte runs past " + std::to_string(end);
        return false;
    }
    return true;
}

}  // namespace

const RiffChunk* RiffChunk::Child(const std::string& codeOrListType) const {
    for (const RiffChunk& child : children)
        if (child.code == codeOrListType || child.listType == codeOrListType) return &child;
    return nullptr;
}

RiffFile WalkRiff(const std::vector<std::uint8_t>& bytes) {
    RiffFile file;
    // On failure, parts still holds the chunks read before the bad one; the bad chunk itself is
    // not added.
    file.wellFormed = WalkRange(bytes, 0, bytes.size(), file.parts, file.problem);
    return file;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    if (offset + 4 > bytes.size()) return 0;
    // The top byte is widened to 32 bits before the 24-bit shift, so a value of 0x80 or more is
    // not shifted into an int's sign bit.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    if (offset + 2 > bytes.size()) return 0;
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::uint64_t U64At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    // The low half comes first. Each half is bounds-checked on its own, so a half that lies past
    // the end reads as 0.
    return U32At(bytes, offset) | std::uint64_t{U32At(bytes, offset + 4)} << 32;
}

std::string CodeAt(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    if (offset + 4 > bytes.size()) return {};
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
}

}  // namespace tesmarin::test
