/*
 * Reads the sound tags of a movie into the structures of SoundTags.h and decodes their sample data
 * lazily. Each parser reads a tag body through BitReader and returns null or nullopt once the
 * reader reports a failed read. DefineSound data stays encoded. Samples() and Decode() run the
 * decoder once, under std::call_once, the first time they are asked. ReadExportedNames gathers the
 * names from ExportAssets and SymbolClass that StartSound2 relies on.
 */
#include "swf/sound/SoundTags.h"

#include <algorithm>

#include "swf/TagReader.h"
#include "swf/sound/SoundDecoder.h"

namespace swf {

namespace {

constexpr std::uint16_t kExportAssets = 56;
constexpr std::uint16_t kSymbolClass = 76;

// Unpacks a sound format byte: the codec in the top four bits, the rate code in the next two, then
// the 16-bit flag and the stereo flag. For example, 0x3F is codec 3, rate code 3, 16-bit stereo.
SoundFormat ReadFormatByte(std::uint8_t bits) {
    SoundFormat f;
    f.codec = static_cast<std::uint8_t>(bits >> 4);
    f.rateCode = static_cast<std::uint8_t>((bits >> 2) & 3);
    f.sixteenBit = (bits & 2) != 0;
    f.stereo = (bits & 1) != 0;
    return f;
}

}  // namespace

// Nellymoser 16k and Speex are fixed at 16 kHz and Nellymoser 8k at 8 kHz, whatever the rate code.
// Other codecs double the coded rate; for example, rate code 2 gives 11025 << 2 = 44100, that is
// 22050 Hz.
int SoundFormat::DoubleRate() const {
    switch (codec) {
        case Nellymoser16k:
        case Speex:
            return 32000;
        case Nellymoser8k:
            return 16000;
        default:
            return 11025 << rateCode;
    }
}

const PcmTrack& SoundCharacter::Samples() const {
    // With call_once, concurrent first calls decode only once and the rest wait; the track is then
    // kept for the character's life.
    std::call_once(decoded_, [this] { samples_ = DecodeSound(format_, data_, skip_); });
    return samples_;
}

double SoundCharacter::DurationMs() const {
    // sampleCount_ is at the stored rate, so multiplying by 2000 over DoubleRate cancels the
    // doubling; 22050 samples at 22050 Hz give 22050 * 2000 / 44100 = 1000 ms.
    return static_cast<double>(sampleCount_) * 2000.0 / format_.DoubleRate();
}

const SoundStream::Decoded& SoundStream::Decode() const {
    std::call_once(decoded_, [this] { result_ = DecodeStream(format, blocks); });
    return result_;
}

std::shared_ptr<SoundCharacter> ParseDefineSound(BitReader& body) {
    const std::uint16_t id = body.U16();
    const SoundFormat format = ReadFormatByte(body.U8());
    const std::uint32_t sampleCount = body.U32();
    // Only MP3 sounds carry the seek field, and a negative value counts as no skip.
    const std::int16_t seek = format.codec == SoundFormat::Mp3 ? body.S16() : 0;
    if (body.Failed()) return nullptr;
    const auto rest = body.Rest();
    return std::make_shared<SoundCharacter>(
        id, format, std::vector<std::uint8_t>(rest.begin(), rest.end()),
        static_cast<std::uint32_t>(std::max<int>(seek, 0)), sampleCount);
}

std::optional<SoundStart> ParseStartSound(
    std::uint16_t code, BitReader& body, const std::function<CharacterPtr(std::uint16_t)>& lookup) {
    SoundStart start;
    // StartSound2 names its sound; StartSound gives an id, and an id that is not a sound leaves
    // `sound` null.
    if (code == tag::StartSound2)
        start.exportedName = body.ReadString();
    else
        start.sound = std::dynamic_pointer_cast<const SoundCharacter>(lookup(body.U16()));
    // The optional fields follow in a fixed order (in point, out point, loop count, envelope), so
    // the reads must keep that order.
    const std::uint8_t flags = body.U8();
    start.syncStop = (flags & 0x20) != 0;
    start.noMultiple = (flags & 0x10) != 0;
    if (flags & 0x01) start.inPoint = body.U32();
    if (flags & 0x02) start.outPoint = body.U32();
    if (flags & 0x04) start.loops = body.U16();
    if (flags & 0x08) {
        const std::uint8_t points = body.U8();
        // A short body ends the loop, and the whole start is rejected below.
        for (unsigned i = 0; i < points && !body.Failed(); ++i) {
            EnvelopePoint p;
            p.position = body.U32();
            p.left = body.U16();
            p.right = body.U16();
            start.envelope.push_back(p);
        }
    }
    if (body.Failed() || (!start.sound && start.exportedName.empty())) return std::nullopt;
    return start;
}

// Takes the reader by value, so the caller's reader is not advanced.
bool ReadExportedNames(std::uint16_t code, BitReader body, ExportedNames& names) {
    if (code != kExportAssets && code != kSymbolClass) return false;
    const std::uint16_t count = body.U16();
    // Stops at the first failed read and keeps the names read up to it; empty names are skipped.
    for (unsigned i = 0; i < count && !body.Failed(); ++i) {
        const std::uint16_t id = body.U16();
        std::string name = body.ReadString();
        // A name exported again belongs to the later character.
        if (!body.Failed() && !name.empty()) names.insert_or_assign(std::move(name), id);
    }
    return true;
}

std::optional<SoundFormat> ParseSoundStreamHead(BitReader& body) {
    body.U8();  // the playback format the author asked for; the stream's own format decides
    const SoundFormat format = ReadFormatByte(body.U8());
    body.U16();  // average samples per block
    if (body.Failed()) return std::nullopt;
    return format;
}

std::optional<SoundStream::Block> ParseSoundStreamBlock(const SoundFormat& format,
                                                        BitReader& body) {
    SoundStream::Block block;
    // Only MP3 blocks begin with a sample count and a seek; the rest of the body is codec data.
    if (format.codec == SoundFormat::Mp3) {
        block.mp3SampleCount = body.U16();
        block.mp3Seek = body.S16();
    }
    if (body.Failed()) return std::nullopt;
    const auto rest = body.Rest();
    block.data.assign(rest.begin(), rest.end());
    return block;
}

}  // namespace swf
