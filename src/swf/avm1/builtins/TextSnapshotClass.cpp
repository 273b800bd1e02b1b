// TextSnapshot: the static text a clip holds directly (not its children's), as it was when the
// snapshot was made. A clip that holds none gives a snapshot whose methods answer undefined.
#include <algorithm>
#include <cmath>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/TextFieldText.h"
#include "swf/text/TextFormat.h"

namespace swf::avm1 {

namespace {

constexpr const char* kTextKey = "__snapshotText";

// The snapshot's text, or nothing for a snapshot of no static text.
std::optional<std::u32string> TextOf(Runtime& rt, Object* self) {
    if (!self) return std::nullopt;
    const Value v = rt.Get(self, kTextKey);
    if (!v.IsString()) return std::nullopt;
    return DecodeMovieString(rt.ToString(v), 6);
}

std::size_t Index(Runtime& rt, const Value& v, std::size_t size) {
    const double d = rt.ToNumber(v);
    if (!(d > 0)) return 0;
    return static_cast<std::size_t>(std::min(d, static_cast<double>(size)));
}

char32_t Folded(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

}  // namespace

void RegisterTextSnapshot(Runtime& machine) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object* self, Args& args) -> Value {
            Object* target = Arg(args, 0).AsObject();
            if (!self || !target || target->Kind() != ObjectKind::Clip || !rt.host) return {};
            auto* clip = static_cast<ClipObject*>(target);
            if (auto text = rt.host->StaticText(*clip))
                self->Define(kTextKey, Value(EncodeUtf8(*text)), flag::DontEnum);
            // Only a snapshot of one movie clip, given alone, is one of the player's own.
            if (args.size() == 1 && !clip->button) rt.BindAsItself(self);
            return {};
        },
        proto);
    machine.Method(proto, "getCount", [](Runtime& rt, Object* self, Args&) -> Value {
        const auto text = TextOf(rt, self);
        return text ? Value(static_cast<double>(text->size())) : Value();
    });
    // getText(begin, end): the characters from `begin` up to, not including, `end`.
    machine.Method(proto, "getText", [](Runtime& rt, Object* self, Args& args) -> Value {
        const auto text = TextOf(rt, self);
        if (!text) return {};
        const std::size_t begin = Index(rt, Arg(args, 0), text->size());
        const std::size_t end = std::max(begin, Index(rt, Arg(args, 1), text->size()));
        return Value(EncodeUtf8(text->substr(begin, end - begin)));
    });
    // findText(from, text, caseSensitive): where `text` first occurs at or after `from`, or -1.
    machine.Method(proto, "findText", [](Runtime& rt, Object* self, Args& args) -> Value {
        auto text = TextOf(rt, self);
        if (!text) return {};
        std::u32string wanted = DecodeMovieString(rt.ToString(Arg(args, 1)), 6);
        if (!rt.ToBoolean(Arg(args, 2))) {
            std::ranges::transform(*text, text->begin(), Folded);
            std::ranges::transform(wanted, wanted.begin(), Folded);
        }
        const std::size_t at = text->find(wanted, Index(rt, Arg(args, 0), text->size()));
        return Value(at == std::u32string::npos ? -1.0 : static_cast<double>(at));
    });
    // Selecting and hit-testing snapshot text needs a pointer, which never moves here.
    for (const char* name : {"setSelected", "getSelected", "getSelectedText", "hitTestTextNearPos",
                             "setSelectColor", "getTextRunInfo"})
        machine.Method(proto, name, [](Runtime&, Object*, Args&) -> Value { return {}; });
    machine.global->Define("TextSnapshot", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
