// `filters` of clips and text fields. The display object's list is what the renderer draws; a
// script's list is kept beside it as copies of the objects it gave, so that reading gives the
// settings as set (not as the placement's fixed-point fields round them) until the timeline
// gives the clip other filters.
#include "swf/DisplayTree.h"
#include "swf/avm1/builtins/ArrayElements.h"
#include "swf/avm1/builtins/ScriptFilters.h"

namespace swf::avm1 {

namespace {

// As many as a placement can give: each costs the renderer a pass over the clip's layer.
constexpr std::size_t kMaxFilters = 255;

}  // namespace

Value ClipFilters(Runtime& rt, ClipObject& clip) {
    const DisplayObject* d = clip.display;
    if (!d) return {};
    std::vector<Value> items;
    if (clip.filtersByScript && clip.filtersByScript->made == d->filters) {
        for (Object* f : clip.filtersByScript->objects) items.push_back(CloneScriptFilter(rt, f));
    } else {
        for (const auto& f : d->filters)
            if (const Value v = ScriptObjectOfFilter(rt, *f); v.IsObject()) items.push_back(v);
    }
    return Value(rt.NewArray(items));
}

void SetClipFilters(Runtime& rt, ClipObject& clip, const Value& list) {
    if (!clip.display) return;
    ClipObject::FiltersByScript set;
    Object* array = list.AsObject();
    if (array && array->Kind() == ObjectKind::Array) {
        for (const Value& item : ArrayItems(rt, array)) {
            if (set.made.size() == kMaxFilters) break;
            auto filter = FilterOfScriptObject(item.AsObject());
            if (!filter) continue;
            set.made.push_back(std::move(filter));
            set.objects.push_back(CloneScriptFilter(rt, item.AsObject()).AsObject());
        }
    }
    // Reading the array may run scripts, which may remove the clip.
    DisplayObject* d = clip.display;
    if (!d) return;
    d->filters = set.made;
    clip.filtersByScript = std::move(set);
}

}  // namespace swf::avm1
