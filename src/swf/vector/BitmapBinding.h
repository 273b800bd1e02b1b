// A shape names its bitmaps by id, and the id may be defined after the shape, or freed and
// defined again (movies written by FFmpeg do both, once per frame). A shape is therefore bound
// to the bitmaps its ids name when it is placed, not when it is read.
#pragma once

#include "swf/Character.h"
#include "swf/PlaceObjectParser.h"

namespace swf {

// The shape with each bitmap fill (of fill and line styles) pointing at the bitmap `lookup`
// gives for its id now: the same object when nothing changes, a copy otherwise. Other
// characters are returned as they are.
CharacterPtr BindBitmaps(const CharacterPtr& character, const CharacterLookup& lookup);

}  // namespace swf
