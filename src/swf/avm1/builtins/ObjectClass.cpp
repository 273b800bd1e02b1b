// Object: the root prototype's methods, addProperty, watch, registerClass and ASSetPropFlags.
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/Strings.h"

namespace swf::avm1 {

namespace {

// ASSetPropFlags(object, names, set, clear): names is an array, a comma list or null for all.
Value SetPropFlags(Runtime& rt, Object*, Args& args) {
    Object* object = Arg(args, 0).AsObject();
    // A target that is not an object changes nothing.
    if (!object) return {};
    const Value names = Arg(args, 1);
    // Only the low 16 bits of each mask are used.
    const auto set = static_cast<std::uint16_t>(rt.ToInt32(Arg(args, 2)));
    const auto clear = static_cast<std::uint16_t>(rt.ToInt32(Arg(args, 3)));
    std::vector<std::string> list;
    if (names.type == Type::Null) {
        list = object->OwnKeys(false);
    } else if (Object* a = names.AsObject(); a && a->Kind() == ObjectKind::Array) {
        const auto length = static_cast<ArrayObject*>(a)->length;
        for (std::size_t i = 0; i < length; ++i)
            list.push_back(rt.ToString(rt.Get(a, std::to_string(i))));
    } else {
        // The comma split keeps empty pieces: "a,,b" yields "a", "", "b", and an empty string
        // yields one empty name.
        std::string text = rt.ToString(names);
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t comma = text.find(',', start);
            list.push_back(text.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    // Names that are not own properties are skipped. Clear is applied before set, so a bit in both
    // masks ends up set: flags 0b101, clear 0b001, set 0b010 gives 0b110.
    for (const std::string& name : list)
        if (Property* p = object->FindOwn(name))
            p->flags = static_cast<std::uint16_t>((p->flags & ~clear) | set);
    return {};
}

}  // namespace

void RegisterObject(Runtime& machine) {
    Object* proto = machine.objectProto;
    machine.Method(proto, "toString", [](Runtime&, Object* self, Args&) -> Value {
        if (self && self->IsFunction()) return Value("[type Function]");
        return Value("[object Object]");
    });
    machine.Method(proto, "toLocaleString",
                   [](Runtime&, Object*, Args&) -> Value { return Value("[object Object]"); });
    machine.Method(proto, "valueOf", [](Runtime&, Object* self, Args&) -> Value {
        return self ? Value(self) : Value();
    });
    machine.Method(proto, "hasOwnProperty", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self || args.empty()) return Value(false);
        const std::string name = rt.ToString(args[0]);
        // "__proto__" counts as present whenever self has any prototype.
        if (name == "__proto__") return Value(self->proto != nullptr);
        return Value(rt.FindVisible(self, name) != nullptr);
    });
    machine.Method(proto, "isPropertyEnumerable",
                   [](Runtime& rt, Object* self, Args& args) -> Value {
                       if (!self) return Value(false);
                       const Property* p = rt.FindVisible(self, rt.ToString(Arg(args, 0)));
                       // A missing name gives false, the same as one marked DontEnum.
                       return Value(p && !(p->flags & flag::DontEnum));
                   });
    machine.Method(proto, "isPrototypeOf", [](Runtime&, Object* self, Args& args) -> Value {
        Object* o = Arg(args, 0).AsObject();
        // The walk starts at o's prototype, not at o, so x.isPrototypeOf(x) is false unless x is
        // in its own chain. A non-object argument gives false.
        for (Object* p = o ? o->proto : nullptr; p; p = p->proto)
            if (p == self) return Value(true);
        return Value(false);
    });
    machine.Method(proto, "addProperty", [](Runtime& rt, Object* self, Args& args) -> Value {
        const std::string name = rt.ToString(Arg(args, 0));
        Object* getter = Arg(args, 1).AsObject();
        const Value setterValue = Arg(args, 2);
        Object* setter = setterValue.AsObject();
        // Requires a non-empty name and a function getter.
        if (!self || name.empty() || !getter || !getter->IsFunction()) return Value(false);
        // The setter is a function or null; anything else (undefined too) is refused.
        if (setter ? !setter->IsFunction() : setterValue.type != Type::Null) return Value(false);
        // An existing property keeps its stored value and flags.
        Property* p = rt.FindVisible(self, name);
        if (!p) p = &self->SetOwn(name, Value());
        p->getter = getter;
        p->setter = setter;
        // A watcher of the name sees the property made (undefined coming in) and gives its
        // stored value; the setter is not called.
        if (!self->watchers.empty()) {
            // The property is looked up again rather than reusing p, because the watcher runs
            // script that may change the object. If the property is gone, the watcher's result is
            // dropped.
            Value stored = rt.CallWatcher(self, name, Value());
            if (Property* made = rt.FindVisible(self, name)) made->value = std::move(stored);
        }
        return Value(true);
    });
    machine.Method(proto, "watch", [](Runtime& rt, Object* self, Args& args) -> Value {
        Object* callback = Arg(args, 1).AsObject();
        // The third argument is kept with the callback and stored alongside it.
        if (!self || args.empty() || !callback || !callback->IsFunction()) return Value(false);
        std::string name = rt.ToString(args[0]);
        // In caseless mode names are stored lowercased, so watch("X") and watch("x") share one
        // slot; unwatch lowercases the same way.
        if (rt.Caseless()) name = ToLowerAscii(name);
        self->watchers[name] = {callback, Arg(args, 2)};
        return Value(true);
    });
    machine.Method(proto, "unwatch", [](Runtime& rt, Object* self, Args& args) -> Value {
        if (!self) return Value(false);
        std::string name = rt.ToString(Arg(args, 0));
        // A getter and setter property keeps its watcher.
        if (const Property* p = rt.FindVisible(self, name); p && p->IsAccessor())
            return Value(false);
        if (rt.Caseless()) name = ToLowerAscii(name);
        // True only when a watcher was actually removed.
        return Value(self->watchers.erase(name) > 0);
    });

    FunctionObject* ctor = machine.NewFunction(
        [](Runtime& rt, Object*, Args& args) -> Value {
            // A non-nullish argument is converted to an object. A missing, undefined or null
            // argument gives a fresh empty object.
            if (!args.empty() && !args[0].IsNullish()) return Value(rt.ToObject(args[0]));
            return Value(rt.NewObject());
        },
        proto);
    // Constructing runs the same native as a plain call, so new Object(5) and Object(5) behave
    // alike.
    ctor->construct = ctor->native;
    machine.Method(ctor, "registerClass", [](Runtime& rt, Object*, Args& args) -> Value {
        // With two arguments it reports true even when there is no host. A non-object second
        // argument reaches the host as null.
        if (args.size() < 2) return Value(false);
        if (rt.host) rt.host->RegisterClass(rt.ToString(args[0]), args[1].AsObject());
        return Value(true);
    });
    machine.global->Define("Object", Value(ctor), flag::DontEnum);
    machine.Method(machine.global, "ASSetPropFlags", SetPropFlags);
    // The reference player leaves a null "o" on _global.
    machine.global->Define("o", Value::Null(), flag::DontEnum);
}

}  // namespace swf::avm1
