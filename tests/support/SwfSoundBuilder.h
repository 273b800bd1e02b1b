// Sound tags for the test SWF writer: definitions, starts with their sound info, and a stream's
// head and blocks, encoded bit for bit as movies store them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/SwfBuilder.h"

namespace tesmarin::test {

struct SoundSpec {
    std::uint8_t codec = 3;     // 0/3 PCM, 1 ADPCM, 2 MP3, 4-6 Nellymoser, 11 Speex
    std::uint8_t rateCode = 3;  // 0: 5.5 kHz, 1: 11 kHz, 2: 22 kHz, 3: 44 kHz
    bool sixteenBit = true;
    bool stereo = false;

    std::uint8_t FormatByte() const;
};

struct Envelope {
    std::uint32_t position = 0;
    std::uint16_t left = 32768, right = 32768;
};

struct SoundInfoSpec {
    bool syncStop = false;
    bool noMultiple = false;
    std::optional<std::uint32_t> inPoint, outPoint;
    std::optional<std::uint16_t> loops;
    std::vector<Envelope> envelope;
};

// Little-endian 16-bit samples (interleaved when stereo).
Bytes Pcm16(const std::vector<std::int16_t>& samples);

// mp3Seek is written only for MP3 (codec 2).
Bytes DefineSoundBody(std::uint16_t id, const SoundSpec& spec, std::uint32_t sampleCount,
                      const Bytes& data, std::int16_t mp3Seek = 0);
Bytes StartSoundBody(std::uint16_t id, const SoundInfoSpec& info);
Bytes SoundStreamHeadBody(const SoundSpec& spec, std::uint16_t samplesPerBlock);
// MP3 blocks carry their sample count and seek before the data.
Bytes SoundStreamBlockBody(const Bytes& data);
Bytes Mp3StreamBlockBody(std::uint16_t sampleCount, std::int16_t seek, const Bytes& data);

namespace sound_tag {
constexpr std::uint16_t DefineSound = 14, StartSound = 15, SoundStreamHead = 18,
                        SoundStreamBlock = 19, SoundStreamHead2 = 45;
}

}  // namespace tesmarin::test
