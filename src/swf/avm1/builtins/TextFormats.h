// TextFormat objects and the per-character formats of text fields they stand for.
#pragma once

#include <vector>

#include "swf/avm1/Runtime.h"
#include "swf/avm1/TextFieldObject.h"

namespace swf::avm1 {

// Gives Selection its focus and text selection (Selection must exist).
void RegisterSelectionFocus(Runtime& rt);

// Puts TextFormat on _global; returns its prototype.
Object* RegisterTextFormat(Runtime& rt);

// A TextFormat with every property null.
Object* NewTextFormat(Runtime& rt, Object* prototype);
// A TextFormat of the formats of [begin, end): a property the range does not share is null.
Object* TextFormatOf(Runtime& rt, Object* prototype, const std::vector<TextAttrs>& attrs,
                     std::size_t begin, std::size_t end);
// Stores `v` in the field `name` of a TextFormat as it stands, past the setters' conversions.
void SetTextFormatValue(Object* format, std::string_view name, const Value& v);

// Puts StyleSheet on the TextField constructor; its transform makes TextFormats.
void RegisterStyleSheet(Runtime& rt, Object* textFieldCtor, Object* formatProto);

// Sets in `attrs` what the TextFormat `format` sets (its null properties leave them as they are).
void ApplyTextFormat(Runtime& rt, Object* format, TextAttrs& attrs);

}  // namespace swf::avm1
