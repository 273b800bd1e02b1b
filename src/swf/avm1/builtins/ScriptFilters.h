// The flash.filters objects the renderer draws (BitmapFilter's eight kinds besides the
// displacement map), and `filters` of clips and text fields, which turns them into the filters a
// placement stores and back.
#pragma once

#include <memory>

#include "swf/Movie.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/Runtime.h"

namespace swf::avm1 {

// The filter a script object stands for, as a placement would store it; null for anything
// that is not a filter object of a kind the renderer draws.
std::shared_ptr<const Filter> FilterOfScriptObject(Object* object);
// A new filter object of the filter's class holding its settings; undefined for bytes that do
// not decode.
Value ScriptObjectOfFilter(Runtime& rt, const Filter& filter);
// A new object of the same class with the same settings; undefined for other objects.
Value CloneScriptFilter(Runtime& rt, Object* object);

// `filters` of a clip or text field: a new array of new filter objects on every read; a write
// keeps copies of the array's filter objects, skipping anything else.
Value ClipFilters(Runtime& rt, ClipObject& clip);
void SetClipFilters(Runtime& rt, ClipObject& clip, const Value& list);

// BitmapFilter and its eight drawn kinds into the flash.filters package object; returns
// BitmapFilter.prototype, for other filter classes to build on.
Object* RegisterBitmapFilterClasses(Runtime& rt, Object* package);

}  // namespace swf::avm1
