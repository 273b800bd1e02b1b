// How a clip is drawn, as scripts set it: scrollRect, opaqueBackground, cacheAsBitmap and
// filters. Each writes the clip's display object, which the renderer reads.
#include <cmath>

#include "swf/DisplayTree.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Clip.h"
#include "swf/avm1/builtins/ScriptFilters.h"

namespace swf::avm1 {

namespace {

// Gives null when self is not a clip or the clip has no display object. Every accessor below then
// reads undefined and ignores writes.
DisplayObject* DisplayOf(Object* self) {
    ClipObject* clip = AsClip(self);
    return clip ? clip->display : nullptr;
}

void Accessor(Runtime& rt, const char* name, NativeFunction get, NativeFunction set,
              std::uint16_t flags) {
    // Every accessor goes on the shared movieClipProto, so it applies to all clips at once.
    DefineAccessor(rt, rt.movieClipProto, name, std::move(get), std::move(set), flags);
}

Value GeomRectangle(Runtime& rt, const ScrollRect& r) {
    // The Rectangle class is looked up through the global flash.geom on each read. If flash.geom
    // is not an object, the read gives undefined.
    const Value geom = rt.GetMember(rt.GetMember(Value(rt.global), "flash"), "geom");
    if (!geom.AsObject()) return {};
    Args args{Value(r.x), Value(r.y), Value(r.width), Value(r.height)};
    return rt.Construct(rt.GetMember(geom, "Rectangle"), args);
}

}  // namespace

void RegisterMovieClipDisplay(Runtime& machine) {
    // A Rectangle (or any object with x, y, width and height) shows that part of the content
    // at the clip's origin; anything else removes it. Reading gives a copy.
    Accessor(
        machine, "scrollRect",
        [](Runtime& rt, Object* self, Args&) -> Value {
            const DisplayObject* d = DisplayOf(self);
            return d && d->scrollRect ? GeomRectangle(rt, *d->scrollRect) : Value();
        },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            DisplayObject* d = DisplayOf(self);
            if (!d) return {};
            Object* r = Arg(args, 0).AsObject();
            if (!r) {
                d->scrollRect.reset();
                return {};
            }
            const ScrollRect rect{rt.ToNumber(rt.Get(r, "x")), rt.ToNumber(rt.Get(r, "y")),
                                  rt.ToNumber(rt.Get(r, "width")),
                                  rt.ToNumber(rt.Get(r, "height"))};
            // A single non-finite field clears the scroll rectangle instead of keeping a partial
            // one. For example, a missing width becomes NaN.
            if (std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                std::isfinite(rect.height))
                d->scrollRect = rect;
            else
                d->scrollRect.reset();
            return {};
        },
        flag::DontEnum | flag::OnlyFrom8);
    // A colour 0xRRGGBB fills the clip's bounds behind it; null or undefined: none.
    Accessor(
        machine, "opaqueBackground",
        [](Runtime&, Object* self, Args&) -> Value {
            const DisplayObject* d = DisplayOf(self);
            if (!d || !d->opaqueBackground) return {};
            const Rgba c = *d->opaqueBackground;
            // Alpha is dropped on reading: r=0x12, g=0x34, b=0x56 reads as 0x123456.
            return Value(static_cast<double>((c.r << 16) | (c.g << 8) | c.b));
        },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            DisplayObject* d = DisplayOf(self);
            if (!d) return {};
            const Value v = Arg(args, 0);
            if (v.IsNullish()) {
                d->opaqueBackground.reset();
                return {};
            }
            // The number is cut to 32 bits and only the low 24 bits are kept. For example, -1
            // becomes 0xFFFFFFFF and so white. Alpha is always set to 255.
            const auto rgb = static_cast<std::uint32_t>(Runtime::ToInt32(rt.ToNumber(v)));
            d->opaqueBackground =
                Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb), 255};
            return {};
        },
        flag::DontEnum | flag::OnlyFrom8);
    Accessor(
        machine, "cacheAsBitmap",
        [](Runtime&, Object* self, Args&) -> Value {
            const DisplayObject* d = DisplayOf(self);
            return d ? Value(d->cacheAsBitmap) : Value();
        },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            // Any value is accepted through boolean conversion. A receiver without a display
            // object ignores the write.
            if (DisplayObject* d = DisplayOf(self)) d->cacheAsBitmap = rt.ToBoolean(Arg(args, 0));
            return {};
        },
        flag::DontEnum | flag::OnlyFrom8);
    Accessor(
        machine, "filters",
        [](Runtime& rt, Object* self, Args&) -> Value {
            ClipObject* clip = AsClip(self);
            // Reads and writes of filters go to ClipFilters and SetClipFilters, which take the
            // whole clip rather than its display object.
            return clip ? ClipFilters(rt, *clip) : Value();
        },
        [](Runtime& rt, Object* self, Args& args) -> Value {
            if (ClipObject* clip = AsClip(self)) SetClipFilters(rt, *clip, Arg(args, 0));
            return {};
        },
        flag::DontEnum | flag::OnlyFrom8);
}

}  // namespace swf::avm1
