// Reads the chunk structure of a RIFF file (AVI) back from its bytes, independently of any
// writer: every chunk with its code, offset and size, lists and RIFF parts with their children.
// Sizes are taken as the file states them; a chunk that runs past its parent's end is reported
// as malformed instead of being trusted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tesmarin::test {

struct RiffChunk {
    std::string code;          // "RIFF", "LIST", "00db", ...
    std::string listType;      // "AVI ", "movi", ...; empty for plain chunks
    std::uint64_t offset = 0;  // file offset of the code
    std::uint32_t size = 0;    // the size field as stored
    std::vector<RiffChunk> children;

    // Offset of the first data byte (after the size field, and after the list type of lists).
    std::uint64_t DataOffset() const { return offset + 8 + (listType.empty() ? 0 : 4); }
    // Offset just past the chunk, its pad byte included.
    std::uint64_t End() const { return offset + 8 + size + (size & 1); }
    const RiffChunk* Child(const std::string& codeOrListType) const;
};

struct RiffFile {
    std::vector<RiffChunk> parts;  // the top-level chunks, in file order
    bool wellFormed = false;       // every size fits its parent and the parts cover the file
    std::string problem;           // why not, when not
};

RiffFile WalkRiff(const std::vector<std::uint8_t>& bytes);

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Little-endian reads at a byte offset; out-of-range reads give 0.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset);
std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset);
std::uint64_t U64At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset);
std::string CodeAt(const std::vector<std::uint8_t>& bytes, std::uint64_t offset);

}  // namespace tesmarin::test
