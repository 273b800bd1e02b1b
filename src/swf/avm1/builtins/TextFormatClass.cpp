// TextFormat: a bag of optional text settings, null where it says nothing. Its properties are
// accessors each format gets of its own (the prototype holds none) that convert what is stored: the
// constructor cuts numbers towards zero, the setters round them half to even, margins set later
// never go below zero, colours keep the 32 bits of an integer, and an unknown alignment is ignored.
// Text fields read a TextFormat into the formats of their characters, and describe a range of text
// with one.
#include <array>
#include <cmath>
#include <utility>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/builtins/TextFormats.h"

namespace swf::avm1 {

namespace {

// Selects the conversion Convert applies to a value stored in a field.
enum class Kind { Text, Number, Margin, Colour, Flag, Align, TabStops };

struct Field {
    const char* name;
    Kind kind;
};

// In the constructor's argument order first.
constexpr std::array<Field, 19> kFields = {{{"font", Kind::Text},
                                            {"size", Kind::Number},
                                            {"color", Kind::Colour},
                                            {"bold", Kind::Flag},
                                            {"italic", Kind::Flag},
                                            {"underline", Kind::Flag},
                                            {"url", Kind::Text},
                                            {"target", Kind::Text},
                                            {"align", Kind::Align},
                                            {"leftMargin", Kind::Margin},
                                            {"rightMargin", Kind::Margin},
                                            {"indent", Kind::Number},
                                            {"leading", Kind::Number},
                                            {"blockIndent", Kind::Number},
                                            {"bullet", Kind::Flag},
                                            {"tabStops", Kind::TabStops},
                                            {"letterSpacing", Kind::Number},
                                            {"kerning", Kind::Flag},
                                            {"display", Kind::Text}}};
// Only the first 13 fields, font through leading, are constructor arguments; any later arguments
// are ignored.
constexpr std::size_t kConstructorArgs = 13;
// The index of display. Loops that stop here never copy display to or from a character's
// attributes.
constexpr std::size_t kDisplay = 18;

class TextFormatObject : public Object {
  public:
    using Object::Object;
    ObjectKind Kind() const override { return ObjectKind::Other; }
    // Indexed like kFields; null means the format says nothing for that field.
    std::array<Value, kFields.size()> values;
};

TextFormatObject* AsFormat(Object* o) {
    return NativeAs<TextFormatObject>(o);
}

// TextFormat.prototype, keeping the accessors every format gets: one getter and setter per
// field, made once.
class FormatPrototype : public Object {
  public:
    using Object::Object;
    // Indexed like kFields; filled once by RegisterTextFormat and shared by every format made on
    // this prototype.
    std::array<std::pair<FunctionObject*, FunctionObject*>, kFields.size()> accessors{};
};

const char* AlignName(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return "right";
        case TextAlign::Center:
            return "center";
        case TextAlign::Justify:
            return "justify";
        case TextAlign::Left:
            break;
    }
    // Left, and any value outside the switch, read as "left".
    return "left";
}

// What a value becomes in a field; `set` tells the setters' rules from the constructor's.
// Null when the value says nothing (or, for an alignment, nothing known).
Value Convert(Runtime& rt, Kind kind, const Value& v, bool set) {
    if (v.IsNullish()) return Value::Null();
    switch (kind) {
        case Kind::Text:
            return Value(rt.ToString(v));
        case Kind::Number:
        case Kind::Margin: {
            const double d = rt.ToNumber(v);
            // The constructor cuts toward zero and the setters round to nearest: 2.5 gives 2
            // either way, 3.5 gives 4 only in a setter, and -1.7 gives -1 or -2. Infinities and
            // NaN become 0, and ToInt32 then wraps the result into 32 bits.
            double n = set ? std::nearbyint(d) : std::trunc(d);
            if (!std::isfinite(n)) n = 0;
            n = static_cast<double>(Runtime::ToInt32(n));
            // Only setters raise margins to 0; the constructor keeps a negative margin.
            if (set && kind == Kind::Margin) n = std::max(n, 0.0);
            return Value(n);
        }
        case Kind::Colour:
            // Kept unsigned and unmasked: -1 becomes 4294967295. Write cuts the colour to 24 bits
            // when it is applied to text.
            return Value(static_cast<double>(static_cast<std::uint32_t>(rt.ToInt32(v))));
        case Kind::Flag:
            return Value(rt.ToBoolean(v));
        case Kind::Align: {
            // Lowercased, so "CENTER" is stored as "center"; an unknown name gives null.
            const std::string s = ToLowerAscii(rt.ToString(v));
            if (s == "left" || s == "right" || s == "center" || s == "justify") return Value(s);
            return Value::Null();
        }
        case Kind::TabStops: {
            Object* list = v.AsObject();
            // Anything but an array gives null. At most the first 1000 entries are read, each as a
            // 32-bit integer.
            if (!list || list->Kind() != ObjectKind::Array) return Value::Null();
            std::vector<Value> stops;
            const auto n = static_cast<ArrayObject*>(list)->length;
            for (std::size_t i = 0; i < n && i < 1000; ++i)
                stops.emplace_back(static_cast<double>(
                    Runtime::ToInt32(rt.ToNumber(rt.Get(list, std::to_string(i))))));
            return Value(rt.NewArray(stops));
        }
    }
    return Value::Null();
}

// Sizes and lengths read back in whole pixels, cut towards zero.
Value Read(Runtime& rt, std::size_t field, const TextAttrs& a) {
    // Field indexes follow kFields. Numbers are cut toward zero, except colour and letterSpacing,
    // which read back as stored; the default case is display.
    const auto whole = [](double d) { return Value(std::trunc(d)); };
    switch (field) {
        case 0:
            return Value(a.font);
        case 1:
            return whole(a.size);
        case 2:
            return Value(static_cast<double>(a.color));
        case 3:
            return Value(a.bold);
        case 4:
            return Value(a.italic);
        case 5:
            return Value(a.underline);
        case 6:
            return Value(a.url);
        case 7:
            return Value(a.target);
        case 8:
            return Value(AlignName(a.align));
        case 9:
            return whole(a.leftMargin);
        case 10:
            return whole(a.rightMargin);
        case 11:
            return whole(a.indent);
        case 12:
            return whole(a.leading);
        case 13:
            return whole(a.blockIndent);
        case 14:
            return Value(a.bullet);
        case 15: {
            std::vector<Value> stops;
            for (double t : a.tabStops) stops.emplace_back(t);
            return Value(rt.NewArray(stops));
        }
        case 16:
            return Value(a.letterSpacing);
        case 17:
            return Value(a.kerning);
        default:
            return Value("block");
    }
}

void Write(Runtime& rt, std::size_t field, const Value& v, TextAttrs& a) {
    switch (field) {
        case 0:
            a.font = rt.ToString(v);
            break;
        case 1:
            a.size = rt.ToNumber(v);
            break;
        case 2:
            // Only the low 24 bits reach the text.
            a.color = static_cast<std::uint32_t>(rt.ToInt32(v)) & 0xFFFFFF;
            break;
        case 3:
            a.bold = rt.ToBoolean(v);
            break;
        case 4:
            a.italic = rt.ToBoolean(v);
            break;
        case 5:
            a.underline = rt.ToBoolean(v);
            break;
        case 6:
            a.url = rt.ToString(v);
            break;
        case 7:
            a.target = rt.ToString(v);
            break;
        case 8: {
            const std::string s = rt.ToString(v);
            // Compared in exact case: a format's own value is already lowercased, but a plain
            // object's "Right" falls to Left.
            a.align = s == "right"     ? TextAlign::Right
                      : s == "center"  ? TextAlign::Center
                      : s == "justify" ? TextAlign::Justify
                                       : TextAlign::Left;
            break;
        }
        case 9:
            a.leftMargin = rt.ToNumber(v);
            break;
        case 10:
            a.rightMargin = rt.ToNumber(v);
            break;
        case 11:
            a.indent = rt.ToNumber(v);
            break;
        case 12:
            a.leading = rt.ToNumber(v);
            break;
        case 13:
            a.blockIndent = rt.ToNumber(v);
            break;
        case 14:
            a.bullet = rt.ToBoolean(v);
            break;
        case 15:
            // Only an array replaces the tab stops; any other value leaves them unchanged.
            if (Object* list = v.AsObject(); list && list->Kind() == ObjectKind::Array) {
                a.tabStops.clear();
                const auto n = static_cast<ArrayObject*>(list)->length;
                for (std::size_t i = 0; i < n; ++i)
                    a.tabStops.push_back(rt.ToNumber(rt.Get(list, std::to_string(i))));
            }
            break;
        case 16:
            a.letterSpacing = rt.ToNumber(v);
            break;
        case 17:
            a.kerning = rt.ToBoolean(v);
            break;
        default:
            break;
    }
}

// A new format, or the state of one that `existing` is made (null when it is of a kind already).
TextFormatObject* MakeFormat(Runtime& rt, Object* prototype, Object* existing = nullptr) {
    // Binds an existing receiver or makes a new object; a failed bind gives null.
    auto* format = existing ? rt.Bind<TextFormatObject>(existing, prototype, rt.Caseless())
                            : rt.Make<TextFormatObject>(prototype, rt.Caseless());
    if (!format) return nullptr;
    format->className = "TextFormat";
    // Accessors are installed only on a FormatPrototype. They go on the receiver itself when one
    // is given, one getter and setter pair per field.
    if (auto* kind = dynamic_cast<FormatPrototype*>(prototype)) {
        Object* face = existing ? existing : format;
        for (std::size_t f = 0; f < kFields.size(); ++f) {
            Property& p = face->Define(kFields[f].name, Value(), 0);
            p.getter = kind->accessors[f].first;
            p.setter = kind->accessors[f].second;
        }
    }
    // Every field starts null except display, which starts "block".
    for (Value& v : format->values) v = Value::Null();
    format->values[kDisplay] = Value("block");
    return format;
}

}  // namespace

Object* NewTextFormat(Runtime& rt, Object* prototype) {
    return MakeFormat(rt, prototype);
}

// Stores the value as given, without Convert's rules. Non-formats and unknown names change
// nothing.
void SetTextFormatValue(Object* format, std::string_view name, const Value& v) {
    TextFormatObject* f = AsFormat(format);
    if (!f) return;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (name == kFields[i].name) f->values[i] = v;
}

Object* TextFormatOf(Runtime& rt, Object* prototype, const std::vector<TextAttrs>& attrs,
                     std::size_t begin, std::size_t end) {
    // A field keeps a value only when every character in the range reads the same; otherwise it is
    // null. An empty range gives all nulls.
    TextFormatObject* format = MakeFormat(rt, prototype);
    end = std::min(end, attrs.size());
    if (begin >= end) return format;
    for (std::size_t f = 0; f < kDisplay; ++f) {
        bool same = true;
        for (std::size_t i = begin + 1; i < end && same; ++i) {
            // Read makes a new array each time, so tab stops are compared by content. Other fields
            // compare their read values, so sizes 12.3 and 12.7 both read 12 and count as the
            // same.
            if (kFields[f].kind == Kind::TabStops)
                same = attrs[i].tabStops == attrs[begin].tabStops;
            else
                same = Runtime::StrictEquals(Read(rt, f, attrs[i]), Read(rt, f, attrs[begin]));
        }
        format->values[f] = same ? Read(rt, f, attrs[begin]) : Value::Null();
    }
    return format;
}

void ApplyTextFormat(Runtime& rt, Object* format, TextAttrs& attrs) {
    if (!format) return;
    TextFormatObject* known = AsFormat(format);
    for (std::size_t f = 0; f < kDisplay; ++f) {
        // A real format is read from its stored values directly; any other object through ordinary
        // property gets, so plain objects work too. Null and undefined leave the attribute as it
        // was.
        const Value v = known ? known->values[f] : rt.Get(format, kFields[f].name);
        if (!v.IsNullish()) Write(rt, f, v, attrs);
    }
}

Object* RegisterTextFormat(Runtime& machine) {
    // The prototype object keeps the shared accessors and inherits from Object.prototype.
    auto* proto = machine.Make<FormatPrototype>(machine.objectProto, machine.Caseless());
    for (std::size_t f = 0; f < kFields.size(); ++f) {
        FunctionObject* getter = machine.NewFunction([f](Runtime&, Object* self, Args&) -> Value {
            TextFormatObject* format = AsFormat(self);
            // A getter called on something that is not a format gives undefined.
            return format ? format->values[f] : Value();
        });
        FunctionObject* setter =
            machine.NewFunction([f](Runtime& rt, Object* self, Args& args) -> Value {
                TextFormatObject* format = AsFormat(self);
                if (!format) return {};
                const Value v = Convert(rt, kFields[f].kind, Arg(args, 0), true);
                // An alignment the player does not know, null and undefined included, leaves
                // the old one.
                if (kFields[f].kind == Kind::Align && v.IsNullish()) return {};
                format->values[f] = v;
                return {};
            });
        proto->accessors[f] = {getter, setter};
    }
    FunctionObject* ctor =
        machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; }, proto);
    ctor->construct = [proto](Runtime& rt, Object* self, Args& args) -> Value {
        // Arguments are converted with the constructor's rules, which cut numbers toward zero.
        TextFormatObject* format = MakeFormat(rt, proto, self);
        if (format)
            for (std::size_t i = 0; i < args.size() && i < kConstructorArgs; ++i)
                format->values[i] = Convert(rt, kFields[i].kind, args[i], false);
        // The receiver is returned when given, even if binding it failed; otherwise the new
        // format.
        return self ? Value(self) : Value(static_cast<Object*>(format));
    };
    ctor->constructsExisting = true;
    machine.global->Define("TextFormat", Value(ctor), flag::DontEnum);
    // Returned so that text fields can make formats on this prototype.
    return proto;
}

}  // namespace swf::avm1
