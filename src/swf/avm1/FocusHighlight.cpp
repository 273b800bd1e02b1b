/*
 * Keeps the focus marks on display objects in step with rt.focus. RefreshFocusHighlight clears the
 * mark of rt.focusShown and marks the focused object; FocusMoved first records whether a newly
 * focused clip has no content. The _focusrect accessors choose the root or the clip by version,
 * then refresh.
 */
#include "swf/avm1/FocusHighlight.h"

#include "swf/DisplayBounds.h"
#include "swf/DisplayTree.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/TextFieldObject.h"

namespace swf::avm1 {

namespace {

bool MovieDefault(const Runtime& rt) {
    // With no root, or the root's switch unset, the default is to show the rectangle.
    return !rt.root || rt.root->focusRect.value_or(true);
}

bool ShowsRectangle(const Runtime& rt, const ClipObject& clip) {
    if (clip.Kind() != ObjectKind::Clip || !clip.display || rt.focusTakenEmpty) return false;
    if (rt.Version() < 6) return MovieDefault(rt);
    return clip.focusRect.value_or(MovieDefault(rt));
}

}  // namespace

void RefreshFocusHighlight(Runtime& rt) {
    if (rt.focusShown && rt.focusShown->display) {
        rt.focusShown->display->focusRectangle = false;
        rt.focusShown->display->textSelection.reset();
    }
    // Cleared before the checks so that every early return leaves nothing marked.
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

void FocusMoved(Runtime& rt) {
    ClipObject* focused = rt.focus;
    rt.focusTakenEmpty = focused && focused->Kind() == ObjectKind::Clip && focused->display &&
                         !ContentBounds(*focused->display);
    RefreshFocusHighlight(rt);
}

Value GetFocusRect(Runtime& rt, ClipObject& clip) {
    if (rt.Version() < 6) return Value(MovieDefault(rt) ? 1.0 : 0.0);
    if (&clip == rt.root) return Value(MovieDefault(rt));
    // An unset flag reads as null even when the root's default would show the rectangle.
    return clip.focusRect ? Value(*clip.focusRect) : Value::Null();
}

void SetFocusRect(Runtime& rt, ClipObject& clip, std::optional<bool> on) {
    ClipObject* owner = rt.Version() < 6 ? rt.root : &clip;
    if (!owner) return;
    // The movie's own switch is never unset.
    if (on || owner != rt.root) owner->focusRect = on;
    RefreshFocusHighlight(rt);
}

}  // namespace swf::avm1
