// Reader for DefineMorphShape (46) and DefineMorphShape2 (84) bodies.
#pragma once

#include "swf/BitReader.h"
#include "swf/Character.h"
#include "swf/VectorTags.h"

namespace swf {

// nullptr when the head of the tag is too short to use.
CharacterPtr ParseMorphShape(BitReader& in, bool version2, const MovieContext& ctx);

}  // namespace swf
