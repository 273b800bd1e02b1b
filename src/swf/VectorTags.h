// The hand-over from the movie reader to the vector parsers. The tag dispatcher passes each
// definition tag it does not handle itself to ParseVectorTag, which covers:
//   shapes        2 DefineShape, 22 DefineShape2, 32 DefineShape3, 83 DefineShape4
//   morph shapes  46 DefineMorphShape, 84 DefineMorphShape2
//   fonts         10 DefineFont, 48 DefineFont2, 75 DefineFont3
//   font info     13 DefineFontInfo, 62 DefineFontInfo2 (return the font with its info added;
//                 the dispatcher replaces the dictionary entry of the same id)
//   text          11 DefineText, 33 DefineText2
// 73 DefineFontAlignZones and 88 DefineFontName may be ignored (return nullptr).
#pragma once

#include <cstdint>
#include <functional>

#include "swf/BitReader.h"
#include "swf/Character.h"

namespace swf {

// What the vector parsers need to know about the movie being read.
struct MovieContext {
    std::uint8_t version = 0;
    // Characters already defined, by id; nullptr for an unknown id.
    std::function<CharacterPtr(std::uint16_t)> lookup;
};

// The parsed character for a vector tag, nullptr for any other tag code or a body too broken to
// use. `body` holds exactly the tag's bytes.
CharacterPtr ParseVectorTag(std::uint16_t tagCode, BitReader& body, MovieContext& ctx);

}  // namespace swf
