// TextField.prototype: formats of ranges of text, replacing text, and removal. Its properties
// (text, htmlText, border, ...) are the field's own computed ones.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "swf/DisplayTree.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/TextFieldText.h"
#include "swf/avm1/builtins/TextFormats.h"
#include "swf/text/TextFormat.h"

namespace swf::avm1 {

namespace {

// Null for anything but a text field, so every method below does nothing and gives undefined on
// other receivers.
TextFieldObject* AsField(Object* self) {
    return self && self->Kind() == ObjectKind::TextField ? static_cast<TextFieldObject*>(self)
                                                         : nullptr;
}

// The range a getTextFormat or setTextFormat call names: none (all), one character, or two
// ends. False when it is empty or backwards.
bool Range(Runtime& rt, const Args& args, std::size_t count, std::size_t size, std::size_t& begin,
           std::size_t& end) {
    // With size 10: no arguments give [0,10), (3) gives [3,4) and (3,6) gives [3,6). A negative or
    // NaN begin fails alone but means 0 beside an end, so (-1,4) gives [0,4). A negative or NaN
    // end means the size, and (12) gives [10,10), which fails.
    begin = 0;
    end = size;
    if (count >= 1) {
        const double b = rt.ToNumber(args[0]);
        if (!(b >= 0)) return count < 2 ? false : (begin = 0, true);
        begin = static_cast<std::size_t>(std::min(b, static_cast<double>(size)));
        end = begin + 1;
    }
    if (count >= 2) {
        const double e = rt.ToNumber(args[1]);
        end = e >= 0 ? static_cast<std::size_t>(std::min(e, static_cast<double>(size))) : size;
    }
    end = std::min(end, size);
    return begin < end;
}

}  // namespace

void RegisterTextField(Runtime& machine) {
    Object* formatProto = RegisterTextFormat(machine);
    Object* proto = machine.NewObject();
    machine.Method(
        proto, "getTextFormat", [formatProto](Runtime& rt, Object* self, Args& args) -> Value {
            TextFieldObject* f = AsField(self);
            if (!f) return {};
            std::size_t begin = 0, end = 0;
            // Only the first two arguments are read. An empty or backwards range gives a format
            // with every field null.
            if (!Range(rt, args, std::min<std::size_t>(args.size(), 2), f->text.size(), begin, end))
                return Value(NewTextFormat(rt, formatProto));
            return Value(TextFormatOf(rt, formatProto, f->attrs, begin, end));
        });
    machine.Method(proto, "setTextFormat", [](Runtime& rt, Object* self, Args& args) -> Value {
        TextFieldObject* f = AsField(self);
        if (!f || args.empty()) return {};
        // The format is always the last argument, and the arguments before it name the range, so
        // setTextFormat(fmt) covers all the text.
        Object* format = args.back().AsObject();
        if (!format) return {};
        std::size_t begin = 0, end = 0;
        if (!Range(rt, args, args.size() - 1, f->text.size(), begin, end)) return {};
        // Paragraph settings reach whole paragraphs.
        std::size_t paraBegin = begin, paraEnd = end;
        while (paraBegin > 0 && f->text[paraBegin - 1] != U'\r') --paraBegin;
        while (paraEnd < f->text.size() && f->text[paraEnd] != U'\r') ++paraEnd;
        // The +1 includes the "\r" that ends the paragraph, bounded by the text's end.
        for (std::size_t i = paraBegin; i < std::min(paraEnd + 1, f->text.size()); ++i) {
            // The format is applied to a copy, so characters outside the range keep their
            // character settings and take only the paragraph fields.
            TextAttrs changed = f->attrs[i];
            ApplyTextFormat(rt, format, changed);
            if (i >= begin && i < end) {
                f->attrs[i] = changed;
            } else {
                TextAttrs& a = f->attrs[i];
                a.align = changed.align;
                a.leftMargin = changed.leftMargin;
                a.rightMargin = changed.rightMargin;
                a.indent = changed.indent;
                a.leading = changed.leading;
                a.blockIndent = changed.blockIndent;
                a.bullet = changed.bullet;
                a.tabStops = changed.tabStops;
            }
        }
        f->Changed();
        return {};
    });
    machine.Method(proto, "getNewTextFormat",
                   [formatProto](Runtime& rt, Object* self, Args&) -> Value {
                       TextFieldObject* f = AsField(self);
                       if (!f) return {};
                       // A range of one element gives a format in which no field is null.
                       return Value(TextFormatOf(rt, formatProto, {f->newFormat}, 0, 1));
                   });
    machine.Method(proto, "setNewTextFormat", [](Runtime& rt, Object* self, Args& args) -> Value {
        TextFieldObject* f = AsField(self);
        if (!f || args.empty()) return {};
        // A non-object argument reaches ApplyTextFormat as null and leaves newFormat as it was.
        ApplyTextFormat(rt, args[0].AsObject(), f->newFormat);
        return {};
    });
    machine.Method(proto, "replaceSel", [](Runtime& rt, Object* self, Args& args) -> Value {
        TextFieldObject* f = AsField(self);
        if (!f || args.empty()) return {};
        const std::u32string s = DecodeMovieString(rt.ToString(args[0]), 6);
        // The start is clamped to the text. Afterwards the selection collapses to a caret after
        // the inserted text: a selection from 2 with "xy" leaves the caret at 4.
        const std::size_t begin = std::min(f->selectionBegin, f->text.size());
        f->Replace(begin, f->selectionEnd, s);
        f->selectionBegin = f->selectionEnd = f->caret = begin + s.size();
        f->Changed();
        // The text is written back to the field's variable after the change is recorded.
        f->WriteVariable(rt);
        return {};
    });
    machine.Method(proto, "replaceText", [](Runtime& rt, Object* self, Args& args) -> Value {
        TextFieldObject* f = AsField(self);
        if (!f || args.size() < 3) return {};
        const double b = rt.ToNumber(args[0]), e = rt.ToNumber(args[1]);
        // A negative or NaN begin, or an end before the begin, does nothing. Both ends are capped
        // at 1e9 before conversion to an integer.
        if (!(b >= 0) || !(e >= b)) return {};
        f->Replace(static_cast<std::size_t>(std::min(b, 1e9)),
                   static_cast<std::size_t>(std::min(e, 1e9)),
                   DecodeMovieString(rt.ToString(args[2]), 6));
        f->Changed();
        f->WriteVariable(rt);
        return {};
    });
    machine.Method(proto, "removeTextField", [](Runtime& rt, Object* self, Args&) -> Value {
        TextFieldObject* f = AsField(self);
        // Only fields at depth 16384 or above are removed; others, or a field with no host or
        // display, are left as they are.
        if (f && rt.host && f->display && f->display->depth >= 16384) rt.host->Remove(*f);
        return {};
    });
    machine.Method(proto, "getDepth", [](Runtime&, Object* self, Args&) -> Value {
        TextFieldObject* f = AsField(self);
        if (!f || !f->display) return {};
        // The depth reads back offset by 16384, so depth 16384 reads 0.
        return Value(static_cast<double>(f->display->depth) - 16384);
    });
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args&) -> Value {
            rt.BindAsItself(self);
            return {};
        },
        proto);
    machine.Method(ctor, "getFontList", [](Runtime& rt, Object*, Args&) -> Value {
        // Always the same three device font names.
        return Value(rt.NewArray({Value("_sans"), Value("_serif"), Value("_typewriter")}));
    });
    machine.global->Define("TextField", Value(ctor), flag::DontEnum);
    // Registered after TextField so that StyleSheet hangs off its constructor and shares its
    // format prototype.
    RegisterStyleSheet(machine, ctor, formatProto);

    // Positions and sizes are whole pixels. A negative size keeps its sign: the rectangle reaches
    // back from the position, while the size reads back as its magnitude.
    machine.Method(machine.movieClipProto, "createTextField",
                   [](Runtime& rt, Object* self, Args& args) -> Value {
                       // Needs a clip receiver, a host and all six arguments (name, depth, x, y,
                       // width, height); otherwise it gives undefined.
                       if (!self || self->Kind() != ObjectKind::Clip || !rt.host || args.size() < 6)
                           return {};
                       auto pixels = [&](std::size_t i) {
                           // Pixels become twips by ×20 in 64 bits and are clamped to ±2^30: 100
                           // gives 2000, and 60,000,000 gives 1.2e9, clamped to 1073741824.
                           const std::int64_t twips = std::int64_t{rt.ToInt32(args[i])} * 20;
                           return static_cast<std::int32_t>(
                               std::clamp<std::int64_t>(twips, -(1 << 30), 1 << 30));
                       };
                       ClipObject* made = rt.host->CreateTextField(
                           *static_cast<ClipObject*>(self), rt.ToString(args[0]),
                           rt.ToInt32(args[1]), pixels(2), pixels(3), pixels(4), pixels(5));
                       // The new field, or undefined when the host makes none.
                       return made ? Value(static_cast<Object*>(made)) : Value();
                   });
    RegisterSelectionFocus(machine);
}

}  // namespace swf::avm1
