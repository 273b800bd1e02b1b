// Selection: which text field or clip has focus, and what part of a field is selected. No
// input ever arrives, so focus moves only when a script moves it; a focused object that leaves
// the stage loses it there and then, so that listeners still see where it was.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/FocusHighlight.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/TextFieldObject.h"

namespace swf::avm1 {

namespace {

ClipObject* AsDisplayObject(Object* o) {
    if (!o || (o->Kind() != ObjectKind::Clip && o->Kind() != ObjectKind::TextField)) return nullptr;
    return static_cast<ClipObject*>(o);
}

TextFieldObject* AsField(Object* o) {
    return o && o->Kind() == ObjectKind::TextField ? static_cast<TextFieldObject*>(o) : nullptr;
}

Value Of(ClipObject* o) {
    return o ? Value(static_cast<Object*>(o)) : Value::Null();
}

// Moves focus, telling the objects that lose and gain it and the listeners. A field that gains
// it has its text selected only once they have all been told: until then it has no selection.
void MoveFocus(Runtime& rt, Object* selection, ClipObject* to) {
    ClipObject* from = rt.focus;
    if (from == to) return;
    rt.focus = to;
    TextFieldObject* field = AsField(to);
    if (field) field->hasSelection = false;
    FocusMoved(rt);
    if (from && !from->Removed())
        rt.CallMethod(Value(static_cast<Object*>(from)), "onKillFocus", {Of(to)});
    if (to) rt.CallMethod(Value(static_cast<Object*>(to)), "onSetFocus", {Of(from)});
    rt.CallMethod(Value(selection), "broadcastMessage", {Value("onSetFocus"), Of(from), Of(to)});
    if (field && rt.focus == to && !field->hasSelection) {
        field->selectionBegin = 0;
        field->selectionEnd = field->caret = field->text.size();
        field->hasSelection = true;
        RefreshFocusHighlight(rt);
    }
}

// The focused object, after letting go of one that has left the stage.
ClipObject* Current(Runtime& rt, Object* selection) {
    if (rt.focus && rt.focus->Removed()) MoveFocus(rt, selection, nullptr);
    return rt.focus;
}

// A button takes focus, and a clip does when it asks for it or acts as a button; before SWF 6
// only text fields take it.
bool Focusable(Runtime& rt, ClipObject* clip) {
    if (rt.Version() < 6) return false;
    if (clip->button) return true;
    if (rt.ToBoolean(rt.Get(clip, "focusEnabled"))) return true;
    for (const char* handler : {"onRelease", "onPress", "onReleaseOutside", "onRollOver",
                                "onRollOut", "onDragOver", "onDragOut"}) {
        const Value v = rt.Get(clip, handler);
        if (v.IsObject() && v.object->IsFunction()) return true;
    }
    return false;
}

ClipObject* Resolve(Runtime& rt, const Value& v) {
    if (v.IsObject()) return AsDisplayObject(v.object);
    if (!v.IsString()) return nullptr;
    Object* at = rt.root;
    std::string path = v.string;
    std::size_t pos = 0;
    while (at && pos < path.size()) {
        const std::size_t next = path.find_first_of("./", pos);
        const std::string segment = path.substr(pos, next - pos);
        const std::string lower = ToLowerAscii(segment);
        if (lower != "_level0" && lower != "_root" && !segment.empty())
            at = rt.Get(at, segment).AsObject();
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    return AsDisplayObject(at);
}

}  // namespace

void RegisterSelectionFocus(Runtime& machine) {
    Object* selection = machine.Get(machine.global, "Selection").AsObject();
    if (!selection) return;
    machine.leavingStage = [selection](Runtime& rt, ClipObject& leaving) {
        if (rt.focus == &leaving) MoveFocus(rt, selection, nullptr);
    };
    machine.Method(selection, "getFocus", [](Runtime& rt, Object* self, Args&) -> Value {
        ClipObject* o = Current(rt, self);
        return o ? Value(o->TargetPath(true)) : Value::Null();
    });
    machine.Method(selection, "setFocus", [](Runtime& rt, Object* self, Args& args) -> Value {
        Current(rt, self);
        const Value target = Arg(args, 0);
        if (target.IsNullish()) {
            MoveFocus(rt, self, nullptr);
            return Value(true);
        }
        ClipObject* o = Resolve(rt, target);
        if (!o || o->Removed()) return Value(false);
        if (o->Kind() == ObjectKind::Clip && !Focusable(rt, o)) return Value(false);
        MoveFocus(rt, self, o);
        return Value(true);
    });
    auto index = [](bool begin, bool caret) {
        return [begin, caret](Runtime& rt, Object* self, Args&) -> Value {
            TextFieldObject* f = AsField(Current(rt, self));
            if (!f || !f->hasSelection) return Value(-1);
            const std::size_t i = caret ? f->caret : begin ? f->selectionBegin : f->selectionEnd;
            return Value(static_cast<double>(i));
        };
    };
    machine.Method(selection, "getBeginIndex", index(true, false));
    machine.Method(selection, "getEndIndex", index(false, false));
    machine.Method(selection, "getCaretIndex", index(false, true));
    machine.Method(selection, "setSelection", [](Runtime& rt, Object* self, Args& args) -> Value {
        TextFieldObject* f = AsField(Current(rt, self));
        if (!f || args.empty()) return {};
        const double size = static_cast<double>(f->text.size());
        // Without an end the selection runs to the end of the text; the caret goes to the end
        // given, which may be the selection's start.
        double b = rt.ToNumber(Arg(args, 0));
        double e = args.size() < 2 ? size : rt.ToNumber(Arg(args, 1));
        b = b >= 0 ? std::min(b, size) : 0;
        e = e >= 0 ? std::min(e, size) : 0;
        f->caret = static_cast<std::size_t>(e);
        if (e < b) std::swap(b, e);
        f->selectionBegin = static_cast<std::size_t>(b);
        f->selectionEnd = static_cast<std::size_t>(e);
        f->hasSelection = true;
        RefreshFocusHighlight(rt);
        return {};
    });
}

}  // namespace swf::avm1
