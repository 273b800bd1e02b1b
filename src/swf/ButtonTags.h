// DefineButton and DefineButton2. With no mouse over it a button shows its up state, and
// nothing here plays actions, so a button is read as a one-frame sprite of its up-state
// characters; the hit, over and down states are left out.
#pragma once

#include <cstdint>

#include "swf/BitReader.h"
#include "swf/PlaceObjectParser.h"

namespace swf {

// nullptr for a body too short to name the button.
CharacterPtr ParseButtonTag(std::uint16_t tagCode, BitReader& body, const CharacterLookup& lookup);

}  // namespace swf
