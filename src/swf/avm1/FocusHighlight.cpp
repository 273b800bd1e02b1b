#include "swf/avm1/FocusHighlight.h"

#include "swf/DisplayTree.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/TextFieldObject.h"

namespace swf::avm1 {

namespace {

bool MovieDefault(const Runtime& rt) {
    return !rt.root || rt.root->focusRect.value_or(true);
}

bool ShowsRectangle(const Runtime& rt, const ClipObject& clip) {
    if (clip.Kind() != ObjectKind::Clip || !clip.display) return false;
    if (rt.Version() < 6) return MovieDefault(rt);
    return clip.focusRect.value_or(MovieDefault(rt));
}

}  // namespace

void RefreshFocusHighlight(Runtime& rt) {
    if (rt.focusShown && rt.focusShown->display) {
        rt.focusShown->display->focusRectangle = false;
        rt.focusShown->display->textSelection.reset();
    }
    rt.focusShown = nullptr;
    ClipObject* focused = rt.focus;
    if (!focused || !focused->display) return;
    if (focused->Kind() == ObjectKind::TextField) {
        const auto& field = static_cast<const TextFieldObject&>(*focused);
        if (!field.selectable) return;
        focused->display->textSelection =
            DisplayObject::TextSelection{field.selectionBegin, field.selectionEnd};
    } else if (ShowsRectangle(rt, *focused)) {
        focused->display->focusRectangle = true;
    } else {
        return;
    }
    rt.focusShown = focused;
}

Value GetFocusRect(Runtime& rt, ClipObject& clip) {
    if (rt.Version() < 6 || &clip == rt.root) return Value(MovieDefault(rt));
    return clip.focusRect ? Value(*clip.focusRect) : Value::Null();
}

void SetFocusRect(Runtime& rt, ClipObject& clip, const Value& v) {
    ClipObject* owner = rt.Version() < 6 ? rt.root : &clip;
    if (!owner) return;
    // null and undefined leave the movie's switch alone and return a clip to following it.
    if (v.IsNullish()) {
        if (owner != rt.root) owner->focusRect.reset();
    } else {
        owner->focusRect = rt.ToBoolean(v);
    }
    RefreshFocusHighlight(rt);
}

}  // namespace swf::avm1
