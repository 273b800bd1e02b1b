// The player's yellow focus rectangle: whether the object with keyboard focus shows it, and the
// _focusrect property that decides. Before SWF 6 _focusrect is one switch for the whole movie,
// set and read through any clip; from SWF 6 each clip has its own, unset (null) meaning "as the
// root says", and the root's is the movie's default. Text fields never show the rectangle: a
// focused field shows its selection instead.
#pragma once

#include "swf/avm1/Runtime.h"
#include "swf/avm1/Value.h"

namespace swf::avm1 {

class ClipObject;

// Marks on the stage what the focused object shows (its rectangle, or a field's selection),
// clearing the mark of the one that showed it before. Call after focus, a field's selection or
// any _focusrect changes.
void RefreshFocusHighlight(Runtime& rt);

Value GetFocusRect(Runtime& rt, ClipObject& clip);
void SetFocusRect(Runtime& rt, ClipObject& clip, const Value& v);

}  // namespace swf::avm1
