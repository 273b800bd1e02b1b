/*
 * Writes 16-bit little-endian PCM in three steps. The constructor writes a 44-byte header with
 * zero sizes, Append adds sample bytes and counts them, and Finish seeks back to rewrite the
 * header with the real sizes before closing. A file that is never finished keeps the zero sizes.
 */
#include "cli/WavFile.h"

#include <array>
#include <stdexcept>

namespace cli {

namespace {

// The canonical 44-byte header: RIFF, "fmt " for PCM, then the "data" chunk's header.
std::array<char, 44> Header(int sampleRate, int channels, std::uint32_t dataBytes) {
    std::array<char, 44> h{};
    std::size_t at = 0;
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i) h[at++] = four[i];
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at++] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    auto u16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i) h[at++] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    // Bytes per sample frame at 16 bits per sample. For 44100 Hz stereo, block is 4 and the byte
    // rate written below is 176400.
    const auto block = static_cast<std::uint32_t>(channels * 2);
    text("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the remaining 36 bytes of header plus
    // the data.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(static_cast<std::uint32_t>(channels));
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * block);
    u16(block);
    u16(16);
    text("data");
    u32(dataBytes);
    return h;
}

}  // namespace

WavFile::WavFile(const std::filesystem::path& path, int sampleRate, int channels)
    : path_(path),
      out_(path, std::ios::binary | std::ios::trunc),
      sampleRate_(sampleRate),
      channels_(channels) {
    const auto header = Header(sampleRate_, channels_, 0);
    out_.write(header.data(), header.size());
    if (!out_) throw std::runtime_error("cannot write the sound file " + path_.string());
}

void WavFile::Append(const std::vector<std::int16_t>& samples) {
    std::vector<char> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Going through uint16_t keeps the two's complement bits, so -2 is written low byte first
        // as FE FF.
        const auto v = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    dataBytes_ += bytes.size();
    if (!out_) throw std::runtime_error("cannot write the sound file " + path_.string());
}

void WavFile::Finish() {
    // A WAV file counts its data in 32 bits.
    if (dataBytes_ > 0xFFFFFFFFull - 36)
        throw std::runtime_error("the sound is too long for a WAV file (" + path_.string() + ")");
    // The limit above keeps 36 + dataBytes within 32 bits, so this cast loses nothing.
    const auto header = Header(sampleRate_, channels_, static_cast<std::uint32_t>(dataBytes_));
    out_.seekp(0);
    out_.write(header.data(), header.size());
    out_.close();
    if (!out_) throw std::runtime_error("cannot write the sound file " + path_.string());
}

}  // namespace cli
