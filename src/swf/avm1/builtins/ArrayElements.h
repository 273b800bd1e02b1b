// Element access shared by the Array methods, for arrays and for array-like objects a script
// hands them as `this`.
#pragma once

#include <vector>

#include "swf/avm1/Builtins.h"

namespace swf::avm1 {

std::size_t ArrayLength(Runtime& rt, Object* a);
Value ArrayElement(Runtime& rt, Object* a, std::size_t i);
std::vector<Value> ArrayItems(Runtime& rt, Object* a);
// Replaces every element and the length.
void StoreArrayItems(Runtime& rt, Object* a, const std::vector<Value>& items);

// Array.prototype.sort and sortOn.
Value SortArray(Runtime& rt, Object* self, Args& args);
Value SortArrayOn(Runtime& rt, Object* self, Args& args);

}  // namespace swf::avm1
