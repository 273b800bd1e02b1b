// The player's yellow focus rectangle: whether the object with keyboard focus shows it, and the
// _focusrect property that decides. Before SWF 6 _focusrect is one switch for the whole movie,
// set and read through any clip; from SWF 6 each clip has its own, unset (null) meaning "as the
// root says", and the root's is the movie's default. Text fields never show the rectangle: a
// focused field shows its selection instead.
#pragma once

#include <optional>

#include "swf/avm1/Runtime.h"
#include "swf/avm1/Value.h"

namespace swf::avm1 {

class ClipObject;

// Marks on the stage what the focused object shows (its rectangle, or a field's selection),
// clearing the mark of the one that showed it before. Call after a field's selection or any
// _focusrect changes.
void RefreshFocusHighlight(Runtime& rt);
// Call after focus moves: whether a clip can show its rectangle is settled as it takes focus. One
// with nothing in it then shows none, even once it draws, until focus leaves it and comes back.
void FocusMoved(Runtime& rt);

// _focusrect: before SWF 6 one switch for the movie, read as a number; from SWF 6 a clip's own
// flag, null until set (the root's is the movie's).
Value GetFocusRect(Runtime& rt, ClipObject& clip);
// Sets the switch `clip` reaches; no value returns a clip to following the movie's.
void SetFocusRect(Runtime& rt, ClipObject& clip, std::optional<bool> on);

}  // namespace swf::avm1
