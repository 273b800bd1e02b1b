/*
 * Encodes sound tag bodies for tests, each with a fresh BitWriter. SoundSpec::FormatByte supplies
 * the shared codec, rate, size and channel byte used by both definitions and stream heads.
 */
#include "support/SwfSoundBuilder.h"

namespace tesmarin::test {

// Codec in the high nibble, rate code in bits 2-3, 16-bit in bit 1, stereo in bit 0: the defaults
// give 0x30|0x0C|0x02 = 0x3E.
std::uint8_t SoundSpec::FormatByte() const {
    return static_cast<std::uint8_t>(codec << 4 | rateCode << 2 | (sixteenBit ? 2 : 0) |
                                     (stereo ? 1 : 0));
}

Bytes Pcm16(const std::vector<std::int16_t>& samples) {
    BitWriter w;
    for (std::int16_t s : samples) w.U16(static_cast<std::uint16_t>(s));
    return w.Take();
}

Bytes DefineSoundBody(std::uint16_t id, const SoundSpec& spec, std::uint32_t sampleCount,
                      const Bytes& data, std::int16_t mp3Seek) {
    BitWriter w;
    w.U16(id);
    w.U8(spec.FormatByte());
    w.U32(sampleCount);
    // The seek value exists only for MP3, so other codecs go straight from the sample count to the
    // data.
    if (spec.codec == 2) w.U16(static_cast<std::uint16_t>(mp3Seek));
    w.Append(data);
    return w.Take();
}

Bytes StartSoundBody(std::uint16_t id, const SoundInfoSpec& info) {
    BitWriter w;
    w.U16(id);
    // Two reserved zero bits, then one flag per option. The optional fields that follow run in the
    // reverse order of their flags: in, out, loops, envelope.
    w.UB(0, 2);
    w.UB(info.syncStop, 1);
    w.UB(info.noMultiple, 1);
    w.UB(!info.envelope.empty(), 1);
    w.UB(info.loops.has_value(), 1);
    w.UB(info.outPoint.has_value(), 1);
    w.UB(info.inPoint.has_value(), 1);
    if (info.inPoint) w.U32(*info.inPoint);
    if (info.outPoint) w.U32(*info.outPoint);
    if (info.loops) w.U16(*info.loops);
    if (!info.envelope.empty()) {
        w.U8(static_cast<std::uint8_t>(info.envelope.size()));
        for (const Envelope& e : info.envelope) {
            w.U32(e.position);
            w.U16(e.left);
            w.U16(e.right);
        }
    }
    return w.Take();
}

Bytes SoundStreamHeadBody(const SoundSpec& spec, std::uint16_t samplesPerBlock) {
    BitWriter w;
    // The low nibble keeps the rate, size and channels with codec 0, so 0x3E gives 0x0E.
    w.U8(spec.FormatByte() & 0x0F);  // playback: PCM at the stream's rate
    w.U8(spec.FormatByte());
    w.U16(samplesPerBlock);
    if (spec.codec == 2) w.U16(0);  // latency seek
    return w.Take();
}

Bytes SoundStreamBlockBody(const Bytes& data) {
    // Non-MP3 blocks are the raw sample bytes, returned unchanged.
    return data;
}

Bytes Mp3StreamBlockBody(std::uint16_t sampleCount, std::int16_t seek, const Bytes& data) {
    BitWriter w;
    w.U16(sampleCount);
    w.U16(static_cast<std::uint16_t>(seek));
    w.Append(data);
    return w.Take();
}

}  // namespace tesmarin::test
