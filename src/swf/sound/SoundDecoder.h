// Turns stored sound data of any SWF codec into 44.1 kHz stereo 16-bit samples. Uncompressed
// data at 44.1 kHz comes out sample for sample; other rates go through a band-limited resampler.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "swf/sound/SoundTags.h"

namespace swf {

constexpr int kMixRate = 44100;

// Damaged data decodes as far as it goes; an unknown codec gives silence.
PcmTrack DecodeSound(const SoundFormat& format, std::span<const std::uint8_t> data,
                     std::uint32_t skipSourceSamples = 0);
SoundStream::Decoded DecodeStream(const SoundFormat& format,
                                  const std::vector<SoundStream::Block>& blocks);

}  // namespace swf
