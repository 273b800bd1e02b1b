// Sound: plays the movie's exported sounds from scripts (ScriptSounds times them and hands them
// to the mixer), and keeps the volume, pan and channel transform per target clip as the
// reference keeps them (every Sound object of one clip, or every global one, shares them).
// A target named by a path is looked up at each call: while no clip answers to it, the object
// does nothing and reads undefined. loadSound fails as a missing file does.
#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/ScriptSounds.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

namespace {

using Mix = ScriptSounds::Mix;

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

constexpr const char* kTargetKey = "__soundTarget";

// The clip a path names, from the root: "a.b", "/a/b", "_root.a", "_parent" steps.
ClipObject* ClipAtPath(Runtime& rt, const std::string& path) {
    ClipObject* clip = rt.root;
    std::string part;
    auto step = [&]() {
        if (!clip || part.empty()) return;
        if (part == "_root" || part == "_level0")
            clip = rt.root;
        else if (part == "_parent")
            clip = clip->parent;
        else
            clip = rt.host ? rt.host->Child(*clip, part) : nullptr;
        part.clear();
    };
    for (char c : path) {
        if (c == '.' || c == '/')
            step();
        else
            part += c;
    }
    step();
    return clip;
}

// The group a Sound object acts for: its clip, or null for the global sound. False while the
// clip it names is not there.
bool GroupOf(Runtime& rt, Object* self, const Object*& group) {
    group = nullptr;
    if (!self) return true;
    const Property* p = self->FindOwn(kTargetKey);
    if (!p) return true;
    if (p->value.IsString()) {
        group = ClipAtPath(rt, rt.ToString(p->value));
        return group != nullptr;
    }
    Object* target = p->value.AsObject();
    if (!target) return true;
    if (target->Kind() == ObjectKind::Clip && static_cast<ClipObject*>(target)->Removed())
        return false;
    group = target;
    return true;
}

}  // namespace

void RegisterSound(Runtime& machine) {
    machine.sounds = std::make_shared<ScriptSounds>();
    Object* proto = machine.NewObject();
    // Runs `action` with the object's group and the runtime's sounds while its target is there.
    auto withGroup = [](auto action) {
        return [action](Runtime& rt, Object* self, Args& args) -> Value {
            const Object* group;
            if (!rt.sounds || !GroupOf(rt, self, group)) return {};
            return action(rt, self, group, args);
        };
    };
    machine.Method(proto, "getVolume",
                   withGroup([](Runtime& rt, Object*, const Object* group, Args&) -> Value {
                       return Value(rt.sounds->MixOf(group).volume);
                   }));
    machine.Method(proto, "setVolume",
                   withGroup([](Runtime& rt, Object*, const Object* group, Args& args) -> Value {
                       rt.sounds->MixOf(group).volume =
                           args.empty() ? 0 : Saturating(rt.ToNumber(args[0]));
                       rt.sounds->MixChanged(rt, group);
                       return {};
                   }));
    machine.Method(proto, "getPan",
                   withGroup([](Runtime& rt, Object*, const Object* group, Args&) -> Value {
                       return Value(PanOf(rt.sounds->MixOf(group)));
                   }));
    machine.Method(proto, "setPan",
                   withGroup([](Runtime& rt, Object*, const Object* group, Args& args) -> Value {
                       const std::int32_t pan = args.empty() ? 0 : Saturating(rt.ToNumber(args[0]));
                       Mix& m = rt.sounds->MixOf(group);
                       m.lr = m.rl = 0;
                       m.ll = pan >= 0 ? Wrap(100LL - pan) : 100;
                       m.rr = pan >= 0 ? 100 : Wrap(100LL + pan);
                       rt.sounds->MixChanged(rt, group);
                       return {};
                   }));
    machine.Method(proto, "getTransform",
                   withGroup([](Runtime& rt, Object*, const Object* group, Args&) -> Value {
                       const Mix& m = rt.sounds->MixOf(group);
                       Object* t = rt.NewObject();
                       t->SetOwn("ll", Value(m.ll));
                       t->SetOwn("lr", Value(m.lr));
                       t->SetOwn("rl", Value(m.rl));
                       t->SetOwn("rr", Value(m.rr));
                       return Value(t);
                   }));
    machine.Method(proto, "setTransform",
                   withGroup([](Runtime& rt, Object*, const Object* group, Args& args) -> Value {
                       Object* t = Arg(args, 0).AsObject();
                       if (!t) return {};
                       Mix& m = rt.sounds->MixOf(group);
                       const std::pair<const char*, std::int32_t*> gains[] = {
                           {"ll", &m.ll}, {"lr", &m.lr}, {"rl", &m.rl}, {"rr", &m.rr}};
                       // Only the object's own gains count, not inherited ones.
                       for (const auto& [name, gain] : gains)
                           if (rt.FindVisible(t, name)) *gain = rt.ToInt32(rt.Get(t, name));
                       rt.sounds->MixChanged(rt, group);
                       return {};
                   }));
    machine.Method(proto, "attachSound",
                   withGroup([](Runtime& rt, Object* self, const Object*, Args& args) -> Value {
                       if (!self || !rt.host || args.empty()) return {};
                       if (auto sound = rt.host->ExportedSound(rt.ToString(args[0])))
                           rt.sounds->Attach(self, std::move(sound));
                       return {};
                   }));
    machine.Method(
        proto, "start",
        withGroup([](Runtime& rt, Object* self, const Object* group, Args& args) -> Value {
            const double offset = args.empty() ? 0 : rt.ToNumber(args[0]);
            const double loops = args.size() < 2 ? 1 : rt.ToNumber(args[1]);
            rt.sounds->Start(rt, self, group, offset, loops);
            return {};
        }));
    machine.Method(
        proto, "stop",
        withGroup([](Runtime& rt, Object*, const Object* group, Args& args) -> Value {
            if (args.empty()) {
                rt.sounds->Stop(rt, group, nullptr);
                return {};
            }
            // A name no sound is exported under stops nothing.
            if (auto sound = rt.host ? rt.host->ExportedSound(rt.ToString(args[0])) : nullptr)
                rt.sounds->Stop(rt, group, sound.get());
            return {};
        }));
    const auto duration = withGroup([](Runtime& rt, Object* self, const Object*, Args&) -> Value {
        const auto ms = rt.sounds->Duration(self);
        return ms ? Value(*ms) : Value();
    });
    const auto position = withGroup([](Runtime& rt, Object* self, const Object*, Args&) -> Value {
        const auto ms = rt.sounds->Position(rt, self);
        return ms ? Value(*ms) : Value();
    });
    machine.Method(proto, "getDuration", duration);
    machine.Method(proto, "getPosition", position);
    machine.Method(proto, "setDuration", [](Runtime&, Object*, Args&) -> Value { return {}; });
    machine.Method(proto, "setPosition", [](Runtime&, Object*, Args&) -> Value { return {}; });
    for (const char* name : {"getBytesLoaded", "getBytesTotal"})
        machine.Method(proto, name, [](Runtime&, Object*, Args&) -> Value { return {}; });
    machine.Method(proto, "loadSound", [](Runtime& rt, Object* self, Args& args) -> Value {
        RefuseLoad(rt, "Sound.loadSound", rt.ToString(Arg(args, 0)));
        if (self)
            AfterScripts(
                rt, [self](Runtime& r) { r.CallMethod(Value(self), "onLoad", {Value(false)}); });
        return {};
    });
    // Each sound's own, as the player makes them; read-only for the player, but a script's
    // own value replaces them.
    struct Reader {
        std::string name;
        Object* getter;
        Object* setter;
    };
    std::vector<Reader> readers;
    for (const auto& [name, read] : std::initializer_list<std::pair<const char*, NativeFunction>>{
             {"duration", duration},
             {"position", position},
             {"id3", [](Runtime&, Object*, Args&) -> Value { return {}; }}}) {
        const std::string key = name;
        readers.push_back({key, machine.NewFunction(read),
                           machine.NewFunction([key](Runtime&, Object* self, Args& args) -> Value {
                               if (self) self->SetOwn(key, Arg(args, 0));
                               return {};
                           })});
    }
    FunctionObject* ctor = machine.NewFunction(
        [readers](Runtime& rt, Object* self, Args& args) -> Value {
            if (!self) return {};
            for (const Reader& r : readers) {
                Property& p = self->Define(r.name, Value(), flag::DontEnum);
                p.getter = r.getter;
                p.setter = r.setter;
            }
            const Value target = Arg(args, 0);
            if (target.IsObject() || target.IsString())
                self->Define(kTargetKey, target, flag::DontEnum);
            rt.BindAsItself(self);
            return Value(self);
        },
        proto);
    machine.global->Define("Sound", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
