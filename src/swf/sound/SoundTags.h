// Sounds as a movie stores them: event sounds in the dictionary, the instructions that start and
// stop them on a frame, and a timeline's stream sound cut into one block per frame. Sample data
// stays encoded until a sound is first played.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/BitReader.h"
#include "swf/Character.h"

namespace swf {

struct SoundFormat {
    enum Codec : std::uint8_t {
        PcmNative = 0,  // uncompressed, the authoring machine's byte order (little endian)
        Adpcm = 1,
        Mp3 = 2,
        PcmLittle = 3,
        Nellymoser16k = 4,
        Nellymoser8k = 5,
        Nellymoser = 6,
        Speex = 11
    };
    std::uint8_t codec = PcmLittle;
    std::uint8_t rateCode = 3;  // 0: 5512.5 Hz, 1: 11025, 2: 22050, 3: 44100
    bool sixteenBit = true;
    bool stereo = false;

    // Twice the stored sampling rate, so that 5512.5 Hz stays an integer.
    int DoubleRate() const;
};

// Decoded audio: interleaved stereo 16-bit samples at 44.1 kHz.
struct PcmTrack {
    std::vector<std::int16_t> samples;
    std::size_t Frames() const { return samples.size() / 2; }
};

class SoundCharacter : public Character {
  public:
    SoundCharacter(std::uint16_t id, SoundFormat format, std::vector<std::uint8_t> data,
                   std::uint32_t skipSamples = 0, std::uint32_t sampleCount = 0)
        : Character(id),
          format_(format),
          data_(std::move(data)),
          skip_(skipSamples),
          sampleCount_(sampleCount) {}
    CharacterKind Kind() const override { return CharacterKind::Sound; }
    const SoundFormat& Format() const { return format_; }
    // Decoded on first use; a sound that cannot be decoded is silent.
    const PcmTrack& Samples() const;
    // How long the file says the sound lasts, in milliseconds (its sample count at its rate),
    // without decoding it.
    double DurationMs() const;

  private:
    SoundFormat format_;
    std::vector<std::uint8_t> data_;
    std::uint32_t skip_;  // MP3: the encoder's delay, in source samples, dropped from the start
    std::uint32_t sampleCount_;  // per channel, at the stored rate
    mutable std::once_flag decoded_;
    mutable PcmTrack samples_;
};

struct EnvelopePoint {
    std::uint32_t position = 0;                 // in 44.1 kHz samples from the start of playback
    std::uint16_t left = 32768, right = 32768;  // 0 silent .. 32768 full
};

// StartSound / StartSound2 with its SOUNDINFO. StartSound2 names its sound by the name the
// movie exports it under; it is looked up when the sound starts.
struct SoundStart {
    std::shared_ptr<const SoundCharacter> sound;
    std::string exportedName;  // StartSound2 only
    bool syncStop = false;
    bool noMultiple = false;
    std::optional<std::uint32_t> inPoint, outPoint;  // in 44.1 kHz samples
    std::uint16_t loops = 1;
    std::vector<EnvelopePoint> envelope;
};

// A timeline's stream sound: the SoundStreamHead format and the blocks of its frames, decoded
// together on first use so that MP3 frames spanning blocks decode as one stream.
class SoundStream {
  public:
    struct Block {
        std::vector<std::uint8_t> data;  // codec data (after the MP3 sample count and seek)
        std::uint32_t frame = 0;         // timeline frame holding the block
        std::uint16_t mp3SampleCount = 0;
        std::int16_t mp3Seek = 0;
    };
    // Where a block's sound lies in the decoded track, in 44.1 kHz sample frames.
    struct Placement {
        std::size_t start = 0;
        std::size_t runEnd = 0;  // end of the run of blocks on consecutive frames
    };
    struct Decoded {
        PcmTrack track;
        std::vector<Placement> blocks;
    };

    SoundFormat format;
    std::vector<Block> blocks;

    const Decoded& Decode() const;

  private:
    mutable std::once_flag decoded_;
    mutable Decoded result_;
};

// Names characters are exported under: ExportAssets (linkage names, which scripts use to
// attach sounds and clips) and SymbolClass (class names, which StartSound2 uses).
using ExportedNames = std::unordered_map<std::string, std::uint16_t>;
// Adds the names an ExportAssets or SymbolClass tag gives (a name given again goes to the later
// character, as in the reference player); other tags are left alone. Returns whether the tag
// was one of the two.
bool ReadExportedNames(std::uint16_t code, BitReader body, ExportedNames& names);

// Tag parsers; nothing for a body too short to hold what it claims.
std::shared_ptr<SoundCharacter> ParseDefineSound(BitReader& body);
std::optional<SoundStart> ParseStartSound(std::uint16_t code, BitReader& body,
                                          const std::function<CharacterPtr(std::uint16_t)>& lookup);
std::optional<SoundFormat> ParseSoundStreamHead(BitReader& body);
std::optional<SoundStream::Block> ParseSoundStreamBlock(const SoundFormat& format, BitReader& body);

}  // namespace swf
