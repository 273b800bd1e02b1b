// flash.geom.Transform and MovieClip's transform: a view of one clip's matrix and colour
// transform. Every read makes new Matrix, ColorTransform and Rectangle objects; writing one
// back changes the clip.
#include <cmath>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"

namespace swf::avm1 {

namespace {

// The Transform keeps its clip under this key; DontEnum keeps it out of for-in.
constexpr const char* kClipKey = "__transformClip";
// The four multipliers come first and the four offsets after them. Every loop below relies on the
// split at i < 4, and multiplier i pairs with offset i + 4.
constexpr const char* kColorFields[] = {"redMultiplier",   "greenMultiplier", "blueMultiplier",
                                        "alphaMultiplier", "redOffset",       "greenOffset",
                                        "blueOffset",      "alphaOffset"};

// Returns null when the key holds nothing that AsClip accepts.
ClipObject* ClipOf(Runtime& rt, Object* transform) {
    return transform ? AsClip(rt.Get(transform, kClipKey).AsObject()) : nullptr;
}

// Looks up _global.flash.geom again on each call, so it builds from whatever the script has there
// now. It gives undefined when flash.geom is not an object.
Value Geom(Runtime& rt, const char* name) {
    const Value geom = rt.GetMember(rt.GetMember(Value(rt.global), "flash"), "geom");
    return geom.AsObject() ? rt.GetMember(geom, name) : Value();
}

Value Make(Runtime& rt, const char* name, Args args) {
    return rt.Construct(Geom(rt, name), args);
}

// Whether `o` was made by the flash.geom class `name`.
bool MadeBy(Runtime& rt, Object* o, const char* name) {
    // Walks o's prototype chain, not o itself, comparing each link with the class's current
    // prototype. It is false for a null o or a class with no prototype object.
    Object* proto = rt.GetMember(Geom(rt, name), "prototype").AsObject();
    for (Object* p = o ? o->proto : nullptr; p && proto; p = p->proto)
        if (p == proto) return true;
    return false;
}

// Colour transforms are kept as the display keeps them: multipliers in 1/256 units and
// offsets, each a 16-bit integer.
std::int32_t Short(double v) {
    // Truncates to int32 and then wraps to signed 16 bits, so 40000 becomes -25536.
    return static_cast<std::int16_t>(Runtime::ToInt32(v));
}

// `inner`, then `outer` over it, as a child's colours pass through its parents'.
void Concatenate(std::int32_t (&inner)[8], const std::int32_t (&outer)[8]) {
    // With an inner red multiplier of 128 and offset 10, and an outer multiplier of 128 and offset
    // 20, the offset becomes floor(10*128/256)+20 = 25 and the multiplier becomes
    // floor(128*128/256) = 64.
    for (int i = 0; i < 4; ++i) {
        inner[i + 4] =
            Short(std::floor(inner[i + 4] * static_cast<double>(outer[i]) / 256) + outer[i + 4]);
        inner[i] = Short(std::floor(inner[i] * static_cast<double>(outer[i]) / 256));
    }
}

// Multipliers go to scripts as fractions, so 128 becomes 0.5; offsets pass unchanged.
Value ColorValue(Runtime& rt, const std::int32_t (&c)[8]) {
    Args args;
    for (int i = 0; i < 8; ++i) args.push_back(Value(i < 4 ? c[i] / 256.0 : double(c[i])));
    return Make(rt, "ColorTransform", std::move(args));
}

// Only the translation changes units, from twips to pixels; a, b, c and d pass as stored.
Value MatrixValue(Runtime& rt, const Matrix& m) {
    return Make(rt, "Matrix",
                {Value(m.a), Value(m.b), Value(m.c), Value(m.d), Value(m.tx / kTwipsPerPixel),
                 Value(m.ty / kTwipsPerPixel)});
}

// A new Transform object over `clip`.
Value NewTransform(Runtime& rt, ClipObject* clip) {
    // Goes through flash.geom.Transform's construct, which needs the clip as argument 0.
    Args args{Value(static_cast<Object*>(clip))};
    return Make(rt, "Transform", std::move(args));
}

void SetColor(Runtime& rt, ClipObject& clip, Object* from) {
    std::int32_t c[8];
    // Reads the eight fields by name: multipliers are scaled up by 256 (0.5 becomes 128), and both
    // kinds are then wrapped to 16 bits.
    for (int i = 0; i < 8; ++i) {
        const double v = rt.ToNumber(rt.Get(from, kColorFields[i]));
        c[i] = Short(i < 4 ? v * 256 : v);
    }
    // rt.host is used unchecked; callers only get here with a clip from clipOf, which is null
    // without a host.
    rt.host->SetColorTransform(clip, c);
}

void SetMatrixFrom(Runtime& rt, ClipObject& clip, Object* from) {
    const auto n = [&](const char* name) { return rt.ToNumber(rt.Get(from, name)); };
    // The translation is rounded to whole twips.
    const Matrix m{n("a"),
                   n("b"),
                   n("c"),
                   n("d"),
                   std::round(n("tx") * kTwipsPerPixel),
                   std::round(n("ty") * kTwipsPerPixel)};
    // One NaN or infinite component leaves the clip's whole matrix as it was.
    for (const double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!std::isfinite(v)) return;
    rt.host->SetMatrix(clip, m);
}

void RegisterTransformClass(Runtime& machine, Object* geom) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor = machine.NewFunction(
        [](Runtime&, Object* self, Args& args) -> Value {
            // A plain call stores argument 0 as given, whether or not it is a clip.
            if (self) self->Define(kClipKey, Arg(args, 0), flag::DontEnum);
            return {};
        },
        proto);
    // Only a clip makes a transform.
    ctor->construct = [proto](Runtime& rt, Object* self, Args& args) -> Value {
        // Construction with no clip as argument 0 gives undefined and no object.
        ClipObject* clip = AsClip(Arg(args, 0).AsObject());
        if (!clip) return {};
        Object* t = self;
        // Without a self, it makes an object whose prototype is Transform's.
        if (!t) {
            t = rt.NewObject();
            t->proto = proto;
        } else if (t->IsNative()) {
            return Value(t);
        }
        t->Define(kClipKey, Value(static_cast<Object*>(clip)), flag::DontEnum);
        rt.BindAsItself(t);
        return Value(t);
    };
    ctor->constructsExisting = true;
    geom->Define("Transform", Value(ctor), flag::DontEnum);

    // Null without a host, so every accessor below may use rt.host once it has a clip.
    const auto clipOf = [](Runtime& rt, Object* self) -> ClipObject* {
        return rt.host ? ClipOf(rt, self) : nullptr;
    };
    DefineAccessor(
        machine, proto, "matrix",
        [clipOf](Runtime& rt, Object* self, Args&) -> Value {
            ClipObject* clip = clipOf(rt, self);
            Matrix m;
            return clip && rt.host->GetMatrix(*clip, false, m) ? MatrixValue(rt, m) : Value();
        },
        [clipOf](Runtime& rt, Object* self, Args& args) -> Value {
            ClipObject* clip = clipOf(rt, self);
            Object* from = Arg(args, 0).AsObject();
            // Only an object with Matrix.prototype in its chain is taken; a plain object with a to
            // ty is ignored silently.
            if (clip && MadeBy(rt, from, "Matrix")) SetMatrixFrom(rt, *clip, from);
            return {};
        },
        flag::DontEnum);
    DefineAccessor(
        machine, proto, "concatenatedMatrix",
        [clipOf](Runtime& rt, Object* self, Args&) -> Value {
            ClipObject* clip = clipOf(rt, self);
            Matrix m;
            // true here, against false in matrix, selects the concatenated matrix from GetMatrix.
            return clip && rt.host->GetMatrix(*clip, true, m) ? MatrixValue(rt, m) : Value();
        },
        nullptr, flag::DontEnum);
    DefineAccessor(
        machine, proto, "colorTransform",
        [clipOf](Runtime& rt, Object* self, Args&) -> Value {
            ClipObject* clip = clipOf(rt, self);
            std::int32_t c[8];
            return clip && rt.host->GetColorTransform(*clip, c) ? ColorValue(rt, c) : Value();
        },
        [clipOf](Runtime& rt, Object* self, Args& args) -> Value {
            ClipObject* clip = clipOf(rt, self);
            Object* from = Arg(args, 0).AsObject();
            // The value must be an object that passes IsColorTransform; anything else changes
            // nothing.
            if (clip && from && IsColorTransform(from)) SetColor(rt, *clip, from);
            return {};
        },
        flag::DontEnum);
    DefineAccessor(
        machine, proto, "concatenatedColorTransform",
        [clipOf](Runtime& rt, Object* self, Args&) -> Value {
            ClipObject* clip = clipOf(rt, self);
            std::int32_t c[8];
            if (!clip || !rt.host->GetColorTransform(*clip, c)) return {};
            // Applies each ancestor's colour transform over the result so far, nearest parent
            // first. A parent whose transform can't be read is skipped.
            for (ClipObject* p = clip->parent; p; p = p->parent) {
                std::int32_t outer[8];
                if (rt.host->GetColorTransform(*p, outer)) Concatenate(c, outer);
            }
            return ColorValue(rt, c);
        },
        nullptr, flag::DontEnum);
    DefineAccessor(
        machine, proto, "pixelBounds",
        [clipOf](Runtime& rt, Object* self, Args&) -> Value {
            ClipObject* clip = clipOf(rt, self);
            double box[4];
            // The box is read as xmin, xmax, ymin, ymax. Each edge is rounded before subtracting,
            // so xmin 10.4 and xmax 20.6 give x 10 and width 11.
            if (!clip || !rt.host->Bounds(*clip, nullptr, box)) return {};
            return Make(rt, "Rectangle",
                        {Value(std::round(box[0])), Value(std::round(box[2])),
                         Value(std::round(box[1]) - std::round(box[0])),
                         Value(std::round(box[3]) - std::round(box[2]))});
        },
        nullptr, flag::DontEnum);
}

}  // namespace

void RegisterTransform(Runtime& machine) {
    Object* geom =
        machine.GetMember(machine.GetMember(Value(machine.global), "flash"), "geom").AsObject();
    // Without flash.geom nothing is registered, not even MovieClip's transform.
    if (!geom) return;
    RegisterTransformClass(machine, geom);
    // A clip's transform: a new view on every read; writing another clip's copies its matrix
    // and colours.
    DefineAccessor(
        machine, machine.movieClipProto, "transform",
        [](Runtime& rt, Object* self, Args&) -> Value {
            ClipObject* clip = AsClip(self);
            return clip ? NewTransform(rt, clip) : Value();
        },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            ClipObject* clip = AsClip(self);
            Object* from = Arg(args, 0).AsObject();
            // Takes any object whose clip key names a clip, Transform or not. The matrix and
            // colours are each copied only if the host can read them.
            ClipObject* source = from && rt.host ? ClipOf(rt, from) : nullptr;
            if (!clip || !source) return {};
            Matrix m;
            std::int32_t c[8];
            if (rt.host->GetMatrix(*source, false, m)) rt.host->SetMatrix(*clip, m);
            if (rt.host->GetColorTransform(*source, c)) rt.host->SetColorTransform(*clip, c);
            return {};
        },
        flag::DontEnum | flag::OnlyFrom8);
}

}  // namespace swf::avm1
