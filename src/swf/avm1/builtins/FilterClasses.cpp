// flash.filters as script objects (the kinds the renderer draws are in
// BitmapFilterClasses.cpp). DisplacementMapFilter keeps its settings in native fields
// behind getters and setters: numbers are stored as the reference stores them (integers where
// it keeps integers) and reading mapPoint gives a fresh flash.geom.Point.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/BitmapDataObject.h"
#include "swf/avm1/builtins/ScriptFilters.h"

namespace swf::avm1 {

namespace {

// The lowest 32-bit integer. It is stored for a coordinate that is NaN, infinite, or whose
// conversion threw.
constexpr std::int32_t kInvalidInt = -2147483647 - 1;

// A native object whose settings live in C++ fields. Scripts reach them only through the accessors
// placed on the prototype in RegisterDisplacementMapFilter.
class DisplacementFilterObject : public Object {
  public:
    using Object::Object;
    ObjectKind Kind() const override { return ObjectKind::Other; }
    // Changes only when set to an object; any other value leaves the previous bitmap in place.
    Value mapBitmap;
    // The map point is kept as integers. Both are 0 unless the point given had both x and y
    // defined.
    std::int32_t pointX = 0, pointY = 0;
    std::int32_t componentX = 0, componentY = 0;
    // Each scale lies within -65535 to 65535; NaN is stored as 0.
    double scaleX = 0, scaleY = 0;
    // Holds one of "wrap", "clamp", "ignore" or "color"; any other string set is ignored.
    std::string mode = "wrap";
    // Only the low 24 bits are kept.
    std::uint32_t color = 0;
    // Clamped to 0..1, with NaN stored as 0.
    double alpha = 0;
};

// Gives nullptr for objects that are not this native kind. The getters then return undefined, the
// setters do nothing, and clone falls back to the generic filter copy.
DisplacementFilterObject* AsFilter(Object* o) {
    return NativeAs<DisplacementFilterObject>(o);
}

// Non-finite numbers bypass ToInt32 and map to kInvalidInt, so NaN, Infinity and -Infinity all
// store the same integer.
std::int32_t ToIntOrInvalid(double d) {
    return std::isfinite(d) ? Runtime::ToInt32(d) : kInvalidInt;
}

// Reads both coordinates even when the first conversion throws (a failed one counts as the
// invalid integer), stores the point, then lets the first exception go on.
void SetMapPoint(Runtime& rt, DisplacementFilterObject& f, const Value& v) {
    // A non-object value, such as null or a number, resets the point to (0, 0) with no lookups.
    Object* o = v.AsObject();
    if (!o) {
        f.pointX = f.pointY = 0;
        return;
    }
    // Holds only the first exception thrown. A second throw from y is dropped, but its coordinate
    // still becomes kInvalidInt.
    std::optional<ScriptThrow> pending;
    auto convert = [&](const char* name, bool& present) {
        const Value value = rt.Get(o, name);
        // Presence is judged on the raw value before conversion, so a defined value that converts
        // to NaN still counts as present.
        present = !value.IsUndefined();
        try {
            return ToIntOrInvalid(rt.ToNumber(value));
        } catch (ScriptThrow& thrown) {
            if (!pending) pending = std::move(thrown);
            return kInvalidInt;
        }
    };
    bool hasX = false, hasY = false;
    const std::int32_t x = convert("x", hasX);
    const std::int32_t y = convert("y", hasY);
    // For example, {x: 5} has y undefined, so the point becomes (0, 0) rather than (5, 0).
    f.pointX = hasX && hasY ? x : 0;
    f.pointY = hasX && hasY ? y : 0;
    // Rethrown only after both fields are written, so the filter keeps the values computed even
    // when the script sees an error.
    if (pending) throw std::move(*pending);
}

Value NewPoint(Runtime& rt, double x, double y) {
    const Value geom = rt.GetMember(rt.GetMember(Value(rt.global), "flash"), "geom");
    Args args{Value(x), Value(y)};
    return rt.Construct(rt.GetMember(geom, "Point"), args);
}

using Getter = std::function<Value(Runtime&, DisplacementFilterObject&)>;
using Setter = std::function<void(Runtime&, DisplacementFilterObject&, const Value&)>;

// Defines a DontEnum property on the prototype whose getter and setter unwrap the filter. Each
// setter receives only the first argument.
void Accessor(Runtime& rt, Object* proto, const char* name, Getter get, Setter set) {
    Property& p = proto->Define(name, Value(), flag::DontEnum);
    p.getter = rt.NewFunction([get = std::move(get)](Runtime& r, Object* self, Args&) -> Value {
        DisplacementFilterObject* f = AsFilter(self);
        return f ? get(r, *f) : Value();
    });
    p.setter =
        rt.NewFunction([set = std::move(set)](Runtime& r, Object* self, Args& args) -> Value {
            if (DisplacementFilterObject* f = AsFilter(self)) set(r, *f, Arg(args, 0));
            return {};
        });
}

// Sets the order of constructor arguments and the order clone reads fields back; the two must
// match.
const char* const kFields[] = {"mapBitmap", "mapPoint", "componentX", "componentY", "scaleX",
                               "scaleY",    "mode",     "color",      "alpha"};

void RegisterDisplacementMapFilter(Runtime& machine, Object* filters, Object* baseProto) {
    Object* proto = machine.NewObject();
    proto->proto = baseProto;
    // Created with no call body: only the construct hook below does the work.
    FunctionObject* ctor = machine.NewFunction(nullptr, proto);
    // As a class built on BitmapFilter: the prototype names no constructor of its own.
    proto->DeleteOwn("constructor");
    // Run on a plain object (a subclass's super()), it makes that object the filter.
    ctor->construct = [proto, ctor](Runtime& rt, Object* self, Args& args) -> Value {
        Object* f = self;
        // When a new expression has no receiver, the hook makes a fresh native object and records
        // its constructor on it.
        if (!self) {
            f = rt.Make<DisplacementFilterObject>(proto, rt.Caseless());
            f->Define("__constructor__", Value(ctor), flag::DontEnum);
        } else if (!rt.Bind<DisplacementFilterObject>(self, proto, rt.Caseless())) {
            return Value(self);
        }
        // Arguments go through the accessors in kFields order, so each setter's conversion and
        // clamping apply. Extra arguments past nine are ignored, and missing ones leave the
        // defaults.
        for (std::size_t i = 0; i < args.size() && i < std::size(kFields); ++i)
            rt.Set(f, kFields[i], args[i]);
        return Value(f);
    };
    // Lets the construct hook run with an existing object as self, which is the subclass case
    // handled above.
    ctor->constructsExisting = true;
    Accessor(
        machine, proto, "mapBitmap",
        [](Runtime&, DisplacementFilterObject& f) { return f.mapBitmap; },
        [](Runtime&, DisplacementFilterObject& f, const Value& v) {
            // Set only for objects, so null or a number cannot clear the bitmap.
            if (v.IsObject()) f.mapBitmap = v;
        });
    Accessor(
        machine, proto, "mapPoint",
        [](Runtime& rt, DisplacementFilterObject& f) { return NewPoint(rt, f.pointX, f.pointY); },
        SetMapPoint);
    Accessor(
        machine, proto, "componentX",
        [](Runtime&, DisplacementFilterObject& f) { return Value(f.componentX); },
        [](Runtime& rt, DisplacementFilterObject& f, const Value& v) {
            f.componentX = rt.ToInt32(v);
        });
    Accessor(
        machine, proto, "componentY",
        [](Runtime&, DisplacementFilterObject& f) { return Value(f.componentY); },
        [](Runtime& rt, DisplacementFilterObject& f, const Value& v) {
            f.componentY = rt.ToInt32(v);
        });
    Accessor(
        machine, proto, "scaleX",
        [](Runtime&, DisplacementFilterObject& f) { return Value(f.scaleX); },
        [](Runtime& rt, DisplacementFilterObject& f, const Value& v) {
            const double d = rt.ToNumber(v);
            // For example, 70000 becomes 65535, -1e9 becomes -65535, and "abc" (NaN) becomes 0.
            f.scaleX = std::isnan(d) ? 0 : std::clamp(d, -65535.0, 65535.0);
        });
    Accessor(
        machine, proto, "scaleY",
        [](Runtime&, DisplacementFilterObject& f) { return Value(f.scaleY); },
        [](Runtime& rt, DisplacementFilterObject& f, const Value& v) {
            const double d = rt.ToNumber(v);
            f.scaleY = std::isnan(d) ? 0 : std::clamp(d, -65535.0, 65535.0);
        });
    Accessor(
        machine, proto, "mode", [](Runtime&, DisplacementFilterObject& f) { return Value(f.mode); },
        [](Runtime& rt, DisplacementFilterObject& f, const Value& v) {
            const std::string mode = rt.ToString(v);
            // Case matters: "WRAP" is not accepted and leaves the mode unchanged.
            if (mode == "wrap" || mode == "clamp" || mode == "ignore" || mode == "color")
                f.mode = mode;
        });
    Accessor(
        machine, proto, "color",
        [](Runtime&, DisplacementFilterObject& f) { return Value(static_cast<double>(f.color)); },
        [](Runtime& rt, DisplacementFilterObject& f, const Value& v) {
            // For example, -1 converts to 0xFFFFFFFF and is masked to 0xFFFFFF; 0x1FF0000 keeps
            // only 0xFF0000.
            f.color = static_cast<std::uint32_t>(rt.ToInt32(v)) & 0xFFFFFF;
        });
    Accessor(
        machine, proto, "alpha",
        [](Runtime&, DisplacementFilterObject& f) { return Value(f.alpha); },
        [](Runtime& rt, DisplacementFilterObject& f, const Value& v) {
            const double d = rt.ToNumber(v);
            // For example, 2 becomes 1, -0.5 becomes 0, and NaN becomes 0.
            f.alpha = std::isnan(d) ? 0 : std::clamp(d, 0.0, 1.0);
        });
    // The clone all filters inherit, taught this kind.
    machine.Method(baseProto, "clone", [ctor](Runtime& rt, Object* self, Args&) -> Value {
        // Installed on the shared base prototype, so every filter's clone passes through here;
        // only displacement filters take the branch below.
        if (!AsFilter(self)) return CloneScriptFilter(rt, self);
        Args args;
        // Reads go through the getters, so mapPoint arrives as a fresh Point and the constructor's
        // SetMapPoint turns it back into integers.
        for (const char* name : kFields) args.push_back(rt.Get(self, name));
        return rt.Construct(Value(ctor), args);
    });
    filters->Define("DisplacementMapFilter", Value(ctor), flag::DontEnum);
}

}  // namespace

void RegisterFilterClasses(Runtime& machine) {
    Object* flash = machine.Get(machine.global, "flash").AsObject();
    if (!flash) {
        flash = machine.NewObject();
        machine.global->Define("flash", Value(flash), flag::DontEnum);
    }
    Object* filters = machine.NewObject();
    flash->Define("filters", Value(filters), flag::DontEnum);
    // Must run first: it returns the base prototype that the displacement filter inherits from and
    // on which its clone is then set.
    Object* baseProto = RegisterBitmapFilterClasses(machine, filters);
    RegisterDisplacementMapFilter(machine, filters, baseProto);
}

}  // namespace swf::avm1
