// Sound: the volume, pan and channel transform scripts set, kept per target clip as the
// reference keeps them (every Sound object of one clip, or every global one, shares them),
// and loadSound failing as a missing file does. Playing attached sounds through the mixer is
// not wired to scripts yet: start and stop change nothing audible.
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

namespace {

struct Mix {
    std::int32_t volume = 100;
    std::int32_t ll = 100, lr = 0, rl = 0, rr = 100;
};
using Mixes = std::unordered_map<const Object*, Mix>;

// Whole numbers out of range, and NaN, become the lowest int, as the reference converts them.
std::int32_t Saturating(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT_MIN;
    return static_cast<std::int32_t>(d);
}

std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::int32_t PanOf(const Mix& m) {
    // Full left gain: the right channel's gain tells the pan; otherwise the left's does.
    if (m.ll != 100) return Wrap(100 - std::llabs(m.ll));
    return Wrap(std::llabs(m.rr) - 100);
}

// The clip a Sound object was made for (null: the global sound).
const Object* TargetOf(Runtime& rt, Object* self) {
    return self ? rt.Get(self, "__soundTarget").AsObject() : nullptr;
}

}  // namespace

void RegisterSound(Runtime& machine) {
    auto mixes = std::make_shared<Mixes>();
    auto mixOf = [mixes](Runtime& rt, Object* self) -> Mix& {
        return (*mixes)[TargetOf(rt, self)];
    };
    Object* proto = machine.NewObject();
    machine.Method(proto, "getVolume", [mixOf](Runtime& rt, Object* self, Args&) -> Value {
        return Value(mixOf(rt, self).volume);
    });
    machine.Method(proto, "setVolume", [mixOf](Runtime& rt, Object* self, Args& args) -> Value {
        mixOf(rt, self).volume = args.empty() ? 0 : Saturating(rt.ToNumber(args[0]));
        return {};
    });
    machine.Method(proto, "getPan", [mixOf](Runtime& rt, Object* self, Args&) -> Value {
        return Value(PanOf(mixOf(rt, self)));
    });
    machine.Method(proto, "setPan", [mixOf](Runtime& rt, Object* self, Args& args) -> Value {
        const std::int32_t pan = args.empty() ? 0 : Saturating(rt.ToNumber(args[0]));
        Mix& m = mixOf(rt, self);
        m.lr = m.rl = 0;
        m.ll = pan >= 0 ? Wrap(100LL - pan) : 100;
        m.rr = pan >= 0 ? 100 : Wrap(100LL + pan);
        return {};
    });
    machine.Method(proto, "getTransform", [mixOf](Runtime& rt, Object* self, Args&) -> Value {
        const Mix& m = mixOf(rt, self);
        Object* t = rt.NewObject();
        t->SetOwn("ll", Value(m.ll));
        t->SetOwn("lr", Value(m.lr));
        t->SetOwn("rl", Value(m.rl));
        t->SetOwn("rr", Value(m.rr));
        return Value(t);
    });
    machine.Method(proto, "setTransform", [mixOf](Runtime& rt, Object* self, Args& args) -> Value {
        Object* t = Arg(args, 0).AsObject();
        if (!t) return {};
        Mix& m = mixOf(rt, self);
        const std::pair<const char*, std::int32_t*> gains[] = {
            {"ll", &m.ll}, {"lr", &m.lr}, {"rl", &m.rl}, {"rr", &m.rr}};
        for (const auto& [name, gain] : gains)
            if (rt.Has(t, name)) *gain = rt.ToInt32(rt.Get(t, name));
        return {};
    });
    for (const char* name : {"attachSound", "start", "stop", "setDuration", "setPosition"})
        machine.Method(proto, name, [](Runtime&, Object*, Args&) -> Value { return {}; });
    for (const char* name : {"getDuration", "getPosition", "getBytesLoaded", "getBytesTotal"})
        machine.Method(proto, name, [](Runtime&, Object*, Args&) -> Value { return {}; });
    machine.Method(proto, "loadSound", [](Runtime& rt, Object* self, Args& args) -> Value {
        RefuseLoad(rt, "Sound.loadSound", rt.ToString(Arg(args, 0)));
        if (self)
            AfterScripts(
                rt, [self](Runtime& r) { r.CallMethod(Value(self), "onLoad", {Value(false)}); });
        return {};
    });
    // Read-only for the player, but a script's own value on the object hides them.
    for (const char* name : {"duration", "position", "id3"}) {
        Property& p = proto->Define(name, Value(), flag::DontEnum | flag::DontDelete);
        p.getter = machine.NewFunction([](Runtime&, Object*, Args&) -> Value { return {}; });
        const std::string key = name;
        p.setter = machine.NewFunction([key](Runtime&, Object* self, Args& args) -> Value {
            if (self) self->SetOwn(key, Arg(args, 0));
            return {};
        });
    }
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime&, Object* self, Args& args) -> Value {
            if (Object* target = Arg(args, 0).AsObject(); self && target)
                self->Define("__soundTarget", Value(target), flag::DontEnum);
            return {};
        },
        proto);
    machine.global->Define("Sound", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
