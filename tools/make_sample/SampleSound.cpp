#include "SampleSound.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "support/SwfSoundBuilder.h"

namespace sample_sound {

using namespace tesmarin::test;

namespace {

// 8-bit mono at 5512.5 Hz: a frame of 25 per second holds 220.5 samples, so a stream block
// alternates 220 and 221. Square waves of whole-sample periods repeat byte for byte, so the
// compressed movie grows by little.
constexpr int kRateCode = 0;
constexpr double kRate = 5512.5;
constexpr int kFramesPerSecond = 25;
constexpr int kFramesPerBeat = 5;  // 0.2 s

// Note periods in samples (about A3, C4, D4, E4, G4, A4), 0 for a rest.
constexpr int kTune[] = {25, 21, 17, 14, 17, 21, 25, 0, 19, 17, 14, 13, 14, 17, 19, 0};

std::uint8_t Square(std::size_t i, int period, int level) {
    if (period == 0) return 128;
    return static_cast<std::uint8_t>(
        128 + ((i % period) * 2 < static_cast<std::size_t>(period) ? level : -level));
}

std::size_t StreamSampleAt(int frame) {
    return static_cast<std::size_t>(std::floor(frame * kRate / kFramesPerSecond));
}

Bytes StreamBlock(int frame) {
    Bytes block;
    const double beatLength = kRate * kFramesPerBeat / kFramesPerSecond;
    for (std::size_t i = StreamSampleAt(frame); i < StreamSampleAt(frame + 1); ++i) {
        const auto beat = static_cast<std::size_t>(std::floor(static_cast<double>(i) / beatLength));
        // A short gap ends each note.
        const bool gap =
            static_cast<double>(i) - static_cast<double>(beat) * beatLength > 0.85 * beatLength;
        block.push_back(gap ? 128 : Square(i, kTune[beat % std::size(kTune)], 28));
    }
    return block;
}

Bytes Blip(int period, double seconds, int level) {
    Bytes sound;
    const auto count = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < count; ++i) {
        // Falls away linearly so that it ends without a click.
        const int fading = static_cast<int>(level * (count - i) / count);
        sound.push_back(Square(i, period, fading));
    }
    return sound;
}

SoundSpec EightBitMono() {
    SoundSpec spec;
    spec.codec = 3;
    spec.rateCode = kRateCode;
    spec.sixteenBit = false;
    spec.stereo = false;
    return spec;
}

}  // namespace

void Define(TagList& movie, std::uint16_t firstId) {
    const Bytes bell = Blip(7, 0.3, 40);
    const Bytes knock = Blip(50, 0.12, 50);
    movie.Tag(
        sound_tag::DefineSound,
        DefineSoundBody(firstId, EightBitMono(), static_cast<std::uint32_t>(bell.size()), bell));
    movie.Tag(sound_tag::DefineSound,
              DefineSoundBody(static_cast<std::uint16_t>(firstId + 1), EightBitMono(),
                              static_cast<std::uint32_t>(knock.size()), knock));
    movie.Tag(sound_tag::SoundStreamHead,
              SoundStreamHeadBody(EightBitMono(), static_cast<std::uint16_t>(StreamSampleAt(1) -
                                                                             StreamSampleAt(0))));
}

void AddToFrame(TagList& movie, std::uint16_t firstId, int frame) {
    movie.Tag(sound_tag::SoundStreamBlock, SoundStreamBlockBody(StreamBlock(frame)));
    // The wheel's clip has twelve frames.
    if (frame % 12 == 0) movie.Tag(sound_tag::StartSound, StartSoundBody(firstId, {}));
    if (frame % (4 * kFramesPerBeat) == 0)
        movie.Tag(sound_tag::StartSound,
                  StartSoundBody(static_cast<std::uint16_t>(firstId + 1), {}));
}

}  // namespace sample_sound
