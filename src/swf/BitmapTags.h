// DefineBits, DefineBitsJPEG2/3/4 and DefineBitsLossless/2 bodies as bitmap characters. The
// image data is kept as stored; decoding waits until the bitmap is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/BitReader.h"
#include "swf/Character.h"

namespace swf {

bool IsBitmapTag(std::uint16_t tagCode);

// nullptr for a body too short to hold its fixed fields.
CharacterPtr ParseBitmapTag(std::uint16_t tagCode, BitReader& body,
                            std::shared_ptr<const std::vector<std::uint8_t>> jpegTables);

}  // namespace swf
