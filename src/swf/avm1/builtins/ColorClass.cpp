// Color: reads and sets the colour transform of the clip it was made for. setTransform and
// getTransform speak percentages for the multipliers (ra, ga, ba, aa) and colour units for the
// offsets (rb, gb, bb, ab); the clip keeps multipliers in 1/256 units.
#include <cmath>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"

namespace swf::avm1 {

namespace {

constexpr const char* kTargetKey = "__colorTarget";
// Field names in the order the host's transform keeps them.
constexpr const char* kNames[] = {"ra", "ga", "ba", "aa", "rb", "gb", "bb", "ab"};

ClipObject* Target(Runtime& rt, Object* self) {
    if (!self) return nullptr;
    Object* o = rt.Get(self, kTargetKey).AsObject();
    return o && o->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

bool Read(Runtime& rt, Object* self, ClipObject*& clip, std::int32_t (&t)[8]) {
    clip = Target(rt, self);
    return clip && rt.host && rt.host->GetColorTransform(*clip, t);
}

std::int32_t ToInt(double d) {
    return std::isfinite(d) ? static_cast<std::int32_t>(std::trunc(d)) : 0;
}

}  // namespace

void RegisterColor(Runtime& machine) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime&, Object* self, Args& args) -> Value {
            if (!self) return {};
            self->Define(kTargetKey, Arg(args, 0), flag::DontEnum);
            // The player's Color objects keep their prototype: writing __proto__ does nothing
            // until ASSetPropFlags lifts the lock.
            self->Define("__proto__", self->proto ? Value(self->proto) : Value(),
                         flag::DontEnum | flag::ReadOnly);
            return {};
        },
        proto);
    machine.Method(proto, "getRGB", [](Runtime& rt, Object* self, Args&) -> Value {
        ClipObject* clip;
        std::int32_t t[8];
        if (!Read(rt, self, clip, t)) return {};
        return Value(static_cast<double>(t[4] << 16 | t[5] << 8 | t[6]));
    });
    machine.Method(proto, "setRGB", [](Runtime& rt, Object* self, Args& args) -> Value {
        ClipObject* clip;
        std::int32_t t[8];
        if (!Read(rt, self, clip, t)) return {};
        const auto rgb = static_cast<std::uint32_t>(rt.ToInt32(Arg(args, 0)));
        t[0] = t[1] = t[2] = 0;
        t[4] = static_cast<std::int32_t>(rgb >> 16 & 0xFF);
        t[5] = static_cast<std::int32_t>(rgb >> 8 & 0xFF);
        t[6] = static_cast<std::int32_t>(rgb & 0xFF);
        rt.host->SetColorTransform(*clip, t);
        return {};
    });
    machine.Method(proto, "getTransform", [](Runtime& rt, Object* self, Args&) -> Value {
        ClipObject* clip;
        std::int32_t t[8];
        if (!Read(rt, self, clip, t)) return {};
        Object* out = rt.NewObject();
        // Flash lists them multiplier and offset per channel, red first.
        for (const std::size_t i : {0u, 4u, 1u, 5u, 2u, 6u, 3u, 7u})
            out->SetOwn(kNames[i], Value(i < 4 ? t[i] * 100.0 / 256.0 : static_cast<double>(t[i])));
        return Value(out);
    });
    machine.Method(proto, "setTransform", [](Runtime& rt, Object* self, Args& args) -> Value {
        ClipObject* clip;
        std::int32_t t[8];
        Object* in = Arg(args, 0).AsObject();
        if (!in || !Read(rt, self, clip, t)) return {};
        // Fields the object leaves out keep their value.
        for (std::size_t i = 0; i < 8; ++i) {
            if (!rt.Has(in, kNames[i])) continue;
            const double v = rt.ToNumber(rt.Get(in, kNames[i]));
            t[i] = i < 4 ? ToInt(v * 256.0 / 100.0) : ToInt(v);
        }
        rt.host->SetColorTransform(*clip, t);
        return {};
    });
    machine.global->Define("Color", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
