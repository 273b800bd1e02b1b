// String: the constructor, String.fromCharCode and the prototype's methods, counting UTF-16
// code units as the reference does.
#include <algorithm>
#include <cmath>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/CaseMapping.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

// Converts the receiver to UTF-16 code units so every method below indexes by code unit. A boxed
// string answers with its stored primitive, and any other object goes through the runtime's string
// conversion. A null receiver reads as the empty string.
std::u16string Self(Runtime& rt, Object* self) {
    if (!self) return {};
    if (const BoxedObject* boxed = NativeAs<BoxedObject>(self))
        return ToUtf16(rt.ToString(boxed->primitive));
    return ToUtf16(rt.ToString(Value(self)));
}

// A position argument, as a 32-bit integer (NaN is 0); `fallback` when it is absent.
double Position(Runtime& rt, const Args& args, std::size_t i, double fallback) {
    // Undefined counts as absent, so charAt(undefined) reads position 0, just as charAt() does.
    if (i >= args.size() || args[i].IsUndefined()) return fallback;
    return rt.ToInt32(args[i]);
}

// Counted from the end when negative, then kept within the string.
double FromEnd(double i, double size) {
    // Examples with size 5: -2 becomes 3, -9 becomes -4 and is then clamped to 0, and 8 is clamped
    // to 5.
    if (i < 0) i += size;
    return std::clamp(i, 0.0, size);
}

// Turns the UTF-16 result back into the UTF-8 string a Value holds; each method that cuts by code
// unit returns through here.
Value Str(const std::u16string& s) {
    return Value(ToUtf8(s));
}

}  // namespace

void RegisterString(Runtime& machine) {
    Object* proto = machine.stringProto;
    // toString and valueOf share this function. A boxed string yields its primitive, any other
    // receiver is converted by the runtime, and no receiver converts undefined.
    auto primitive = [](Runtime& rt, Object* self, Args&) -> Value {
        if (const BoxedObject* boxed = NativeAs<BoxedObject>(self))
            return Value(rt.ToString(boxed->primitive));
        return Value(rt.ToString(self ? Value(self) : Value()));
    };
    machine.Method(proto, "toString", primitive);
    machine.Method(proto, "valueOf", primitive);
    machine.Method(proto, "charAt", [](Runtime& rt, Object* self, Args& args) -> Value {
        const auto s = Self(rt, self);
        const double i = Position(rt, args, 0, 0);
        // Out of range gives the empty string: "abc".charAt(3) is "".
        if (i < 0 || i >= static_cast<double>(s.size())) return Value("");
        return Str(s.substr(static_cast<std::size_t>(i), 1));
    });
    machine.Method(proto, "charCodeAt", [](Runtime& rt, Object* self, Args& args) -> Value {
        const auto s = Self(rt, self);
        const double i = Position(rt, args, 0, 0);
        // SWF 5 reads past the end as character 0.
        if (rt.Version() < 6 && i >= static_cast<double>(s.size())) return Value(0.0);
        // From SWF 6 on, and for negative positions in every version, a missing character is NaN:
        // "abc".charCodeAt(-1) is NaN.
        if (i < 0 || i >= static_cast<double>(s.size())) return Value(NAN);
        // This is a code unit, so a character outside the BMP reports its first surrogate.
        return Value(static_cast<double>(s[static_cast<std::size_t>(i)]));
    });
    // The search and extraction methods give undefined when called with no argument at all.
    machine.Method(proto, "indexOf", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (args.empty()) return {};
        const auto s = Self(rt, self);
        const auto needle = ToUtf16(rt.ToString(args[0]));
        // A negative start is raised to 0. A start past the end gives -1 without searching. A
        // start equal to the size still searches, so "abc".indexOf("", 3) is 3.
        const double from = std::max(0.0, Position(rt, args, 1, 0));
        if (from > static_cast<double>(s.size())) return Value(-1.0);
        const auto at = s.find(needle, static_cast<std::size_t>(from));
        return Value(at == std::u16string::npos ? -1.0 : static_cast<double>(at));
    });
    machine.Method(proto, "lastIndexOf", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (args.empty()) return {};
        const auto s = Self(rt, self);
        const auto needle = ToUtf16(rt.ToString(args[0]));
        // The start defaults to the size, so the whole string is searched. rfind keeps matches
        // that begin at or before `from`: "abcabc".lastIndexOf("c", 4) is 2.
        const double from = Position(rt, args, 1, static_cast<double>(s.size()));
        if (from < 0) return Value(-1.0);
        const auto at = s.rfind(needle, static_cast<std::size_t>(from));
        return Value(at == std::u16string::npos ? -1.0 : static_cast<double>(at));
    });
    machine.Method(proto, "substr", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (args.empty()) return {};
        const auto s = Self(rt, self);
        const double size = static_cast<double>(s.size());
        // The start may count from the end. A negative count counts back from the end as well:
        // "abcdef".substr(-4, -1) gives from 2 and count max(0, 6-2-1) = 3, which is "cde".
        const double from = FromEnd(Position(rt, args, 0, 0), size);
        double count = Position(rt, args, 1, size);
        if (count < 0) count = std::max(0.0, size - from + count);
        // The count is capped at what remains after `from`, and an absent count means the rest of
        // the string.
        count = std::min(count, size - from);
        if (count <= 0) return Value("");
        return Str(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count)));
    });
    machine.Method(proto, "substring", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (args.empty()) return {};
        const auto s = Self(rt, self);
        const double size = static_cast<double>(s.size());
        // Both ends are clamped to [0, size] with no counting from the end, and reversed ends are
        // swapped: "abcdef".substring(4, 1) is "bcd".
        double a = std::clamp(Position(rt, args, 0, 0), 0.0, size);
        double b = std::clamp(Position(rt, args, 1, size), 0.0, size);
        if (a > b) std::swap(a, b);
        return Str(s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
    });
    machine.Method(proto, "slice", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (args.empty()) return {};
        const auto s = Self(rt, self);
        const double size = static_cast<double>(s.size());
        // Both ends may count from the end: "abcdef".slice(-3, -1) is a = 3, b = 5, which is "de".
        // Ends that meet or cross give "".
        const double a = FromEnd(Position(rt, args, 0, 0), size);
        const double b = FromEnd(Position(rt, args, 1, size), size);
        if (b <= a) return Value("");
        return Str(s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
    });
    machine.Method(proto, "split", [](Runtime& rt, Object* self, Args& args) -> Value {
        const auto s = Self(rt, self);
        std::vector<Value> parts;
        // From SWF 6, no separator gives the whole string whatever the limit. SWF 5 splits at
        // commas then, and does not split at all at an empty separator.
        const bool noSeparator = args.empty() || args[0].IsUndefined();
        if (noSeparator && rt.Version() >= 6) {
            parts.push_back(Str(s));
            return Value(rt.NewArray(parts));
        }
        // The limit defaults to 2^32-1, so by default nothing is cut. A given limit passes through
        // ToInt32.
        const double limit = Position(rt, args, 1, 4294967295.0);
        // In SWF 5 a missing separator means a comma.
        const auto sep = noSeparator ? std::u16string(u",") : ToUtf16(rt.ToString(args[0]));
        if (sep.empty() && rt.Version() < 6) {
            parts.push_back(Str(s));
        } else if (sep.empty()) {
            // From SWF 6 an empty separator gives one part per code unit.
            for (char16_t c : s) parts.push_back(Str(std::u16string(1, c)));
        } else {
            // Each match ends one part, so separators at the edges or side by side give empty
            // parts: "a,,b" gives ["a","","b"], and "" gives [""].
            std::size_t start = 0;
            while (true) {
                const auto at = s.find(sep, start);
                if (at == std::u16string::npos) {
                    parts.push_back(Str(s.substr(start)));
                    break;
                }
                parts.push_back(Str(s.substr(start, at - start)));
                start = at + sep.size();
            }
        }
        // The limit applies only after the whole string is split: "a,b,c".split(",", 2) is
        // ["a","b"], and a limit of 0 or below gives an empty array.
        if (static_cast<double>(parts.size()) > limit)
            parts.resize(static_cast<std::size_t>(std::max(0.0, limit)));
        return Value(rt.NewArray(parts));
    });
    machine.Method(proto, "toUpperCase", [](Runtime& rt, Object* self, Args&) -> Value {
        return Str(ToUpperCase(Self(rt, self)));
    });
    machine.Method(proto, "toLowerCase", [](Runtime& rt, Object* self, Args&) -> Value {
        return Str(ToLowerCase(Self(rt, self)));
    });
    machine.Method(proto, "concat", [](Runtime& rt, Object* self, Args& args) -> Value {
        // Appends each argument's string form in order; with no arguments the result is the
        // receiver's string.
        std::string s = ToUtf8(Self(rt, self));
        for (const Value& v : args) s += rt.ToString(v);
        return Value(s);
    });

    // Calling String as a function gives a primitive string, "" when no argument is given, never
    // an object.
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object*, Args& args) -> Value {
            return Value(args.empty() ? std::string() : rt.ToString(args[0]));
        },
        proto);
    // With no receiver, a new boxed string is made on stringProto. Otherwise the receiver is bound
    // as one, and its length is defined in UTF-16 code units only when that bind succeeds. That
    // length is fixed, neither enumerable nor deletable.
    ctor->construct = [](Runtime& rt, Object* self, Args& args) -> Value {
        const Value v(args.empty() ? std::string() : rt.ToString(args[0]));
        if (!self) return Value(rt.Make<BoxedObject>(rt.stringProto, rt.Caseless(), v));
        if (rt.Bind<BoxedObject>(self, rt.stringProto, rt.Caseless(), v))
            self->Define("length", Value(static_cast<double>(Utf16Length(v.string))),
                         flag::DontEnum | flag::DontDelete);
        return v;
    };
    // Lets construct be given an existing object as its receiver, the case the Bind branch above
    // handles.
    ctor->constructsExisting = true;
    machine.Method(ctor, "fromCharCode", [](Runtime& rt, Object*, Args& args) -> Value {
        std::u16string s;
        for (const Value& v : args) {
            // Each code is cut to 16 bits: 65601 & 0xFFFF is 65, "A". A zero code ends the string,
            // so fromCharCode(72, 0, 73) is "H".
            const auto c = static_cast<char16_t>(rt.ToInt32(v) & 0xFFFF);
            if (c == 0) break;
            s.push_back(c);
        }
        return Str(s);
    });
    machine.global->Define("String", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
