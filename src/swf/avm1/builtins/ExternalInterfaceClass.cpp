// flash.external.ExternalInterface: a converted movie has no container page to talk to, so
// the interface is not available, callbacks are refused and calls return null. The helpers
// that write values as the interface's XML are there, as movies use them for their own ends.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/builtins/XmlNode.h"

namespace swf::avm1 {

namespace {

std::string ToXml(Runtime& rt, const Value& v);

double LengthOf(Runtime& rt, const Value& v) {
    const Value length = rt.GetMember(v, "length");
    return length.IsUndefined() ? 0 : rt.ToNumber(length);
}

std::string PropertyElement(const std::string& id, const std::string& value) {
    return "<property id=\"" + id + "\">" + value + "</property>";
}

// Elements 0 to length - 1 of anything with a length, each as a property.
std::string ArrayToXml(Runtime& rt, const Value& v) {
    std::string out = "<array>";
    const double length = LengthOf(rt, v);
    for (double i = 0; i < length; ++i) {
        const std::string id = NumberToString(i);
        out += PropertyElement(id, ToXml(rt, rt.GetMember(v, id)));
    }
    return out + "</array>";
}

// The arguments after the first (the first names the function called).
std::string ArgumentsToXml(Runtime& rt, const Value& v) {
    std::string out = "<arguments>";
    const double length = LengthOf(rt, v);
    for (double i = 1; i < length; ++i) out += ToXml(rt, rt.GetMember(v, NumberToString(i)));
    return out + "</arguments>";
}

// The enumerable properties, in the order a for-in loop gives them.
std::string ObjectToXml(Runtime& rt, const Value& v) {
    std::string out = "<object>";
    if (Object* o = v.AsObject()) {
        const auto keys = o->OwnKeys(true);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            out += PropertyElement(*it, ToXml(rt, rt.Get(o, *it)));
    }
    return out + "</object>";
}

std::string ToXml(Runtime& rt, const Value& v) {
    switch (v.type) {
        case Type::Undefined:
            return "<undefined/>";
        case Type::Null:
            return "<null/>";
        case Type::Boolean:
            return v.boolean ? "<true/>" : "<false/>";
        case Type::Number:
            return "<number>" + NumberToString(v.number) + "</number>";
        case Type::String:
            // The interface writes an empty string as its text for null.
            return "<string>" + (v.string.empty() ? "null" : EscapeMarkup(v.string, true)) +
                   "</string>";
        case Type::Object:
            if (v.object->IsFunction()) return "<null/>";
            if (rt.GetMember(v, "length").IsNullish()) return ObjectToXml(rt, v);
            return ArrayToXml(rt, v);
    }
    return "<undefined/>";
}

using Writer = std::string (*)(Runtime&, const Value&);

void Helper(Runtime& rt, Object* target, const char* name, Writer write) {
    rt.Method(target, name, [write](Runtime& r, Object*, Args& args) -> Value {
        return Value(write(r, Arg(args, 0)));
    });
}

}  // namespace

void RegisterExternalInterface(Runtime& machine) {
    FunctionObject* ctor = machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; },
                                               machine.NewObject());
    ctor->Define("available", Value(false), flag::DontEnum | flag::DontDelete | flag::ReadOnly);
    machine.Method(ctor, "addCallback",
                   [](Runtime&, Object*, Args&) -> Value { return Value(false); });
    machine.Method(ctor, "call", [](Runtime&, Object*, Args&) -> Value { return Value::Null(); });
    Helper(machine, ctor, "_toXML", ToXml);
    Helper(machine, ctor, "_arrayToXML", ArrayToXml);
    Helper(machine, ctor, "_argumentsToXML", ArgumentsToXml);
    Helper(machine, ctor, "_objectToXML", ObjectToXml);
    Helper(machine, ctor, "_escapeXML",
           [](Runtime& rt, const Value& v) { return EscapeMarkup(rt.ToString(v), true); });

    Object* flash = machine.Get(machine.global, "flash").AsObject();
    if (!flash) {
        flash = machine.NewObject();
        machine.global->Define("flash", Value(flash), flag::DontEnum);
    }
    Object* external = machine.NewObject();
    external->Define("ExternalInterface", Value(ctor), flag::DontEnum);
    flash->Define("external", Value(external), flag::DontEnum);
}

}  // namespace swf::avm1
