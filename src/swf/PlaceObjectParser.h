// PlaceObject, PlaceObject2/3 and RemoveObject/2 bodies as display-list commands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "swf/BitReader.h"
#include "swf/Movie.h"

namespace swf {

using CharacterLookup = std::function<CharacterPtr(std::uint16_t)>;

// The command for a placement or removal tag; nothing for a body too short to name its depth.
// A placement of an id the dictionary does not hold yet keeps the id, to be looked up when the
// tag runs.
// Clip event actions are read when the movie's version is given.
std::optional<DisplayCommand> ParseDisplayCommand(std::uint16_t tagCode, BitReader& body,
                                                  const CharacterLookup& lookup,
                                                  std::uint8_t version = 0);

// FILTERLIST of PlaceObject3. Filters are kept undecoded with their exact extent; an unknown
// filter type ends the list, since its length cannot be known, and sets the reader's failure
// flag.
std::vector<std::shared_ptr<const Filter>> ParseFilterList(BitReader& body);

}  // namespace swf
