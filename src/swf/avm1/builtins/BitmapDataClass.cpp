// flash.display.BitmapData: construction and its size limits, the plain properties, pixel
// reads and writes, fills, copies, clone and dispose. A disposed bitmap answers -1 to every
// question and ignores every change.
#include <algorithm>
#include <cmath>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/BitmapDataObject.h"
#include "swf/avm1/builtins/LoadRequests.h"

namespace swf::avm1 {

namespace {

// The largest side movies before version 10 may ask for.
constexpr int kMaxSideBeforeV10 = 2880;

// Rejects sizes below 1 and NaN, since a comparison with NaN is false. Before version 10 only each
// side is capped, so 3000 x 10 fails while 2880 x 2880 passes. From version 10 each side must stay
// within BitmapSurface::kMaxSide and the area within kMaxPixels. The caller truncates w and h
// first.
bool SizeAllowed(std::uint8_t version, double w, double h) {
    if (!(w >= 1) || !(h >= 1)) return false;
    if (version < 10) return w <= kMaxSideBeforeV10 && h <= kMaxSideBeforeV10;
    return w <= BitmapSurface::kMaxSide && h <= BitmapSurface::kMaxSide &&
           w * h <= static_cast<double>(BitmapSurface::kMaxPixels);
}

// Reads the number as a signed 32-bit value and keeps its bits, so -1 becomes 0xFFFFFFFF and the
// alpha byte is kept.
std::uint32_t Colour(Runtime& rt, const Value& v) {
    return static_cast<std::uint32_t>(rt.ToInt32(v));
}

// Null when self is not a bitmap or has no surface. Every method treats null as disposed.
BitmapSurface* Self(Object* self) {
    BitmapDataObject* b = AsBitmapData(self);
    return b ? b->Surface() : nullptr;
}

// Looks up flash.geom.Rectangle through the global object on each call, so a script that has
// replaced it gets its own class constructed with (x, y, w, h).
Value MakeRectangle(Runtime& rt, double x, double y, double w, double h) {
    const Value geom = rt.GetMember(rt.GetMember(Value(rt.global), "flash"), "geom");
    Args args{Value(x), Value(y), Value(w), Value(h)};
    return rt.Construct(rt.GetMember(geom, "Rectangle"), args);
}

// A read-only property computed from the surface; -1 once disposed.
void Getter(Runtime& rt, Object* proto, const char* name,
            std::function<Value(Runtime&, BitmapSurface&)> get) {
    // The slot holds no value of its own and gets flags 0. The getter runs Self on every read, so
    // a dispose shows at once as -1.
    Property& p = proto->Define(name, Value(), 0);
    p.getter = rt.NewFunction([get = std::move(get)](Runtime& r, Object* self, Args&) -> Value {
        BitmapSurface* s = Self(self);
        return s ? get(r, *s) : Value(-1);
    });
}

void RegisterProperties(Runtime& machine, Object* proto) {
    Getter(machine, proto, "width", [](Runtime&, BitmapSurface& s) { return Value(s.Width()); });
    Getter(machine, proto, "height", [](Runtime&, BitmapSurface& s) { return Value(s.Height()); });
    Getter(machine, proto, "transparent",
           [](Runtime&, BitmapSurface& s) { return Value(s.Transparent()); });
    Getter(machine, proto, "rectangle", [](Runtime& rt, BitmapSurface& s) {
        return MakeRectangle(rt, 0, 0, s.Width(), s.Height());
    });
}

void RegisterPixelAccess(Runtime& machine, Object* proto) {
    // Answers -1 when disposed or given fewer than two arguments, and 0 outside the bitmap.
    machine.Method(proto, "getPixel", [](Runtime& rt, Object* self, Args& args) -> Value {
        BitmapSurface* s = Self(self);
        if (!s || args.size() < 2) return Value(-1);
        const int x = PixelInt(rt, args[0]), y = PixelInt(rt, args[1]);
        if (!s->Contains(x, y)) return Value(0);
        // Drops the alpha byte: 0x80FF0000 reads as 0xFF0000, which is 16711680.
        return Value(static_cast<double>(s->Get(x, y) & 0xFFFFFF));
    });
    machine.Method(proto, "getPixel32", [](Runtime& rt, Object* self, Args& args) -> Value {
        BitmapSurface* s = Self(self);
        if (!s || args.size() < 2) return Value(-1);
        const int x = PixelInt(rt, args[0]), y = PixelInt(rt, args[1]);
        if (!s->Contains(x, y)) return Value(0);
        // The word goes through int32, so an alpha of 0x80 or more comes back negative; 0xFF000000
        // reads as -16777216.
        return Value(static_cast<double>(static_cast<std::int32_t>(s->Get(x, y))));
    });
    machine.Method(proto, "setPixel", [](Runtime& rt, Object* self, Args& args) -> Value {
        BitmapSurface* s = Self(self);
        if (!s || args.size() < 3) return {};
        const int x = PixelInt(rt, args[0]), y = PixelInt(rt, args[1]);
        if (!s->Contains(x, y)) return {};
        // Only the colour changes and the old alpha stays. Old 0x80123456 with colour 0xABCDEF
        // gives 0x80ABCDEF.
        const std::uint32_t old = s->Get(x, y);
        s->Set(x, y, (old & 0xFF000000u) | (Colour(rt, args[2]) & 0xFFFFFF));
        return {};
    });
    machine.Method(proto, "setPixel32", [](Runtime& rt, Object* self, Args& args) -> Value {
        BitmapSurface* s = Self(self);
        if (!s || args.size() < 3) return {};
        const int x = PixelInt(rt, args[0]), y = PixelInt(rt, args[1]);
        if (s->Contains(x, y)) s->Set(x, y, Colour(rt, args[2]));
        return {};
    });
    machine.Method(proto, "fillRect", [](Runtime& rt, Object* self, Args& args) -> Value {
        BitmapSurface* s = Self(self);
        Object* r = Arg(args, 0).AsObject();
        if (!s || !r || args.size() < 2) return {};
        // Any object with x, y, width and height works as the rectangle; each field goes through
        // PixelInt.
        const PixelRect rect = ReadRect(rt, r);
        s->Fill(rect.x, rect.y, rect.w, rect.h, Colour(rt, args[1]));
        return {};
    });
}

void RegisterCopies(Runtime& machine, Object* proto) {
    // The copy shares this bitmap's prototype and pixel budget. It is undefined when disposed or
    // when the budget refuses it.
    machine.Method(proto, "clone", [](Runtime& rt, Object* self, Args&) -> Value {
        BitmapSurface* s = Self(self);
        return s ? NewBitmapData(rt, *AsBitmapData(self), s->Clone()) : Value();
    });
    machine.Method(proto, "dispose", [](Runtime&, Object* self, Args&) -> Value {
        // A second dispose does nothing, because Dispose returns once the surface is gone.
        if (BitmapDataObject* b = AsBitmapData(self)) b->Dispose();
        return {};
    });
    // copyPixels(source, sourceRect, destPoint, alphaBitmap, alphaPoint, mergeAlpha)
    machine.Method(proto, "copyPixels", [](Runtime& rt, Object* self, Args& args) -> Value {
        BitmapSurface* dst = Self(self);
        BitmapSurface* src = SurfaceOf(Arg(args, 0));
        Object* rectObject = Arg(args, 1).AsObject();
        Object* point = Arg(args, 2).AsObject();
        // A missing source, rectangle or point, or a disposed target, leaves the target untouched.
        if (!dst || !src || !rectObject || !point) return {};
        const PixelRect r = ReadRect(rt, rectObject);
        const int dx = PixelInt(rt, rt.Get(point, "x")), dy = PixelInt(rt, rt.Get(point, "y"));
        BitmapSurface* alpha = SurfaceOf(Arg(args, 3));
        Object* alphaPoint = Arg(args, 4).AsObject();
        const int ax = alphaPoint ? PixelInt(rt, rt.Get(alphaPoint, "x")) : 0;
        const int ay = alphaPoint ? PixelInt(rt, rt.Get(alphaPoint, "y")) : 0;
        const bool merge = rt.ToBoolean(Arg(args, 5));
        // Copy through a snapshot so that a bitmap copied onto itself reads unchanged pixels.
        const std::unique_ptr<BitmapSurface> from = src->Clone();
        // Every position in the area lies inside the source rectangle, the source and the target,
        // so the loop needs no bounds checks of its own.
        const CopyArea area = ClipCopy(r, dx, dy, *from, *dst);
        for (int y = 0; y < area.h; ++y) {
            for (int x = 0; x < area.w; ++x) {
                const int sx = area.sx + x, sy = area.sy + y, tx = area.tx + x, ty = area.ty + y;
                std::uint32_t p = from->Raw(sx, sy);
                if (alpha) {
                    // The alpha bitmap lines up with the source rectangle's corner.
                    const std::int64_t mx = std::int64_t{ax} + (sx - r.x);
                    const std::int64_t my = std::int64_t{ay} + (sy - r.y);
                    const bool inside =
                        mx >= 0 && my >= 0 && mx < alpha->Width() && my < alpha->Height();
                    const std::uint32_t m =
                        inside ? alpha->Raw(static_cast<int>(mx), static_cast<int>(my)) >> 24 : 0;
                    // The straight colour is kept and the alpha is scaled by the mask's alpha,
                    // then multiplied back in. An alpha of 255 under a mask of 128 gives
                    // (255*128+127)/255 = 128.
                    p = BitmapSurface::Premultiply((BitmapSurface::Unpremultiply(p) & 0xFFFFFF) |
                                                   (((p >> 24) * m + 127) / 255) << 24);
                }
                // Source-over on premultiplied channels, alpha included: each byte is p +
                // d*(255-pa)/255, rounded and capped at 255. With pa 128 and a target byte of 200,
                // 200*127 rounds to 100, and the source byte is added to that.
                if (merge || alpha) {
                    const std::uint32_t d = dst->Raw(tx, ty);
                    const std::uint32_t keep = 255 - (p >> 24);
                    std::uint32_t out = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const std::uint32_t c =
                            ((p >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
                        out |= std::min(c, 255u) << shift;
                    }
                    p = out;
                }
                // An opaque target copied from a transparent source gets the straight colour at
                // full alpha. Otherwise the blended word is stored as it is.
                dst->SetRaw(tx, ty,
                            dst->Transparent() || !from->Transparent()
                                ? p
                                : BitmapSurface::Unpremultiply(p) | 0xFF000000u);
            }
        }
        return {};
    });
}

// compare(other): 0 when equal, a bitmap of differences otherwise, or a negative code.
Value Compare(Runtime& rt, Object* self, Args& args) {
    BitmapSurface* a = Self(self);
    // Codes in order: -1 when disposed or given no argument, -2 when the argument is no bitmap, -3
    // when the widths differ, -4 when the heights differ.
    if (!a || args.empty()) return Value(-1);
    BitmapSurface* b = SurfaceOf(args[0]);
    if (!b) return Value(-2);
    if (a->Width() != b->Width()) return Value(-3);
    if (a->Height() != b->Height()) return Value(-4);
    // Starts fully transparent at 0, so pixels that are equal stay 0 in the result.
    std::unique_ptr<BitmapSurface> diff = BitmapSurface::Create(a->Width(), a->Height(), true, 0);
    bool same = true;
    for (int y = 0; y < a->Height(); ++y) {
        for (int x = 0; x < a->Width(); ++x) {
            const std::uint32_t p = a->Get(x, y), q = b->Get(x, y);
            if (p == q) continue;
            same = false;
            std::uint32_t d = 0;
            // When the colours differ, each channel holds the difference modulo 256 at full alpha.
            // For 0xFF102030 against 0xFF0A2040 that gives 0xFF0600F0.
            if ((p & 0xFFFFFF) != (q & 0xFFFFFF)) {
                d = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    d |= (((p >> shift) - (q >> shift)) & 0xFF) << shift;
            } else {
                // When only the alpha differs, the alpha difference goes in the top byte over
                // white.
                d = (((p >> 24) - (q >> 24)) & 0xFF) << 24 | 0xFFFFFF;
            }
            diff->Set(x, y, d);
        }
    }
    // Answers 0 only when every pixel matched.
    return same ? Value(0) : NewBitmapData(rt, *AsBitmapData(self), std::move(diff));
}

}  // namespace

BitmapDataObject* AsBitmapData(Object* o) {
    return NativeAs<BitmapDataObject>(o);
}

BitmapSurface* SurfaceOf(const Value& v) {
    BitmapDataObject* b = AsBitmapData(v.AsObject());
    return b ? b->Surface() : nullptr;
}

// Disposes first, so the old pixels leave the shared budget before the new ones are counted. A
// refused or null surface leaves the object disposed and returns false.
bool BitmapDataObject::Adopt(std::unique_ptr<BitmapSurface> surface) {
    Dispose();
    if (!surface) return false;
    const std::int64_t pixels = static_cast<std::int64_t>(surface->Width()) * surface->Height();
    if (budget_->live + pixels > PixelBudget::kMaxLivePixels) return false;
    budget_->live += pixels;
    surface_ = std::move(surface);
    return true;
}

// Gives back both the surface's pixels and those charged for the drawn view.
BitmapDataObject::~BitmapDataObject() {
    Dispose();
    budget_->live -= viewPixels_;
}

// The view is made once and charged at the surface's size at that moment. Null when disposed or
// when the budget has no room for it.
const DecodedImage* BitmapDataObject::Snapshot() {
    if (!surface_) return nullptr;
    if (!view_) {
        const std::int64_t pixels =
            static_cast<std::int64_t>(surface_->Width()) * surface_->Height();
        if (budget_->live + pixels > PixelBudget::kMaxLivePixels) return nullptr;
        budget_->live += pixels;
        viewPixels_ = pixels;
        view_ = std::make_unique<DecodedImage>();
    }
    RefreshView();
    return view_.get();
}

void BitmapDataObject::RefreshView() {
    // Cleared first, so a change after this refresh can queue another one.
    refreshQueued_ = false;
    if (!view_) return;
    view_->pixels.clear();
    // Disposed, or grown past what the budget allowed for it: drawn as nothing.
    if (!surface_ ||
        static_cast<std::int64_t>(surface_->Width()) * surface_->Height() > viewPixels_) {
        // Width, height and stride of zero make the view draw nothing.
        view_->width = view_->height = view_->stride = 0;
        return;
    }
    view_->width = surface_->Width();
    view_->height = surface_->Height();
    view_->stride = view_->width * 4;
    view_->pixels.reserve(static_cast<std::size_t>(viewPixels_) * 4);
    // Premultiplied words, stored as B, G, R, A bytes.
    for (const std::uint32_t p : surface_->Pixels())
        for (int shift = 0; shift < 32; shift += 8)
            view_->pixels.push_back(static_cast<std::uint8_t>(p >> shift));
}

void BitmapDataObject::ViewMayChange(Runtime& rt) {
    // Without a view nothing draws this bitmap yet. With a refresh already queued, further changes
    // in the same script run share it.
    if (!view_ || refreshQueued_) return;
    refreshQueued_ = true;
    AfterScripts(rt, [this](Runtime&) { RefreshView(); });
}

void BitmapDataObject::Dispose() {
    if (!surface_) return;
    budget_->live -= static_cast<std::int64_t>(surface_->Width()) * surface_->Height();
    surface_.reset();
}

namespace {

// A new bitmap, or `existing` made one (a subclass's super()): it stays as it is when it is of
// some kind already.
Value MakeBitmapData(Runtime& rt, Object* proto, const std::shared_ptr<PixelBudget>& budget,
                     std::unique_ptr<BitmapSurface> surface, Object* existing = nullptr) {
    // Bind fails when `existing` is already some kind of native object, and that object is then
    // returned unchanged.
    BitmapDataObject* b = existing
                              ? rt.Bind<BitmapDataObject>(existing, proto, rt.Caseless(), budget)
                              : rt.Make<BitmapDataObject>(proto, rt.Caseless(), budget);
    if (!b) return Value(existing);
    b->className = "BitmapData";
    // Only new objects get the hidden constructor link. Movies before version 7 also see it as
    // `constructor`.
    Property* ctor = existing ? nullptr : proto->FindOwn("constructor");
    if (ctor) {
        b->Define("__constructor__", ctor->value, flag::DontEnum);
        if (rt.Version() < 7) b->Define("constructor", ctor->value, flag::DontEnum);
    }
    // A refused surface returns undefined after the warning.
    if (!b->Adopt(std::move(surface))) {
        rt.Warn("BitmapData: the movie's bitmaps would take too much memory; one was refused");
        return {};
    }
    return existing ? Value(existing) : Value(b);
}

}  // namespace

Value NewBitmapData(Runtime& rt, const BitmapDataObject& like,
                    std::unique_ptr<BitmapSurface> surface) {
    // Bitmaps derived from `like` share its prototype and budget, so clones and compare results
    // count against the same limit.
    return MakeBitmapData(rt, like.classPrototype, like.Budget(), std::move(surface));
}

std::int32_t PixelInt(Runtime& rt, const Value& v) {
    const double d = rt.ToNumber(v);
    // NaN and the infinities give 0. Other values wrap as int32, so 2^32 + 5 gives 5.
    return std::isfinite(d) ? Runtime::ToInt32(d) : 0;
}

PixelRect ReadRect(Runtime& rt, Object* o) {
    return {PixelInt(rt, rt.Get(o, "x")), PixelInt(rt, rt.Get(o, "y")),
            PixelInt(rt, rt.Get(o, "width")), PixelInt(rt, rt.Get(o, "height"))};
}

// Intersects with the surface in 64 bits, so x + width cannot overflow. For x -5 and width 10 on
// an 8-wide surface the result is x 0 and width 5. No overlap gives {}.
PixelRect ClipRect(PixelRect r, const BitmapSurface& s) {
    const std::int64_t x0 = std::max<std::int64_t>(r.x, 0), y0 = std::max<std::int64_t>(r.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{r.x} + r.w, s.Width());
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{r.y} + r.h, s.Height());
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
            static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)};
}

CopyArea ClipCopy(const PixelRect& r, std::int32_t dx, std::int32_t dy, const BitmapSurface& source,
                  const BitmapSurface& target) {
    // shift is the distance from a source pixel to its target. The source range is narrowed to the
    // rectangle, to the source, and to where source plus shift lands in the target.
    const std::int64_t shiftX = std::int64_t{dx} - r.x, shiftY = std::int64_t{dy} - r.y;
    const std::int64_t x0 = std::max({std::int64_t{r.x}, std::int64_t{0}, -shiftX});
    const std::int64_t y0 = std::max({std::int64_t{r.y}, std::int64_t{0}, -shiftY});
    // Worked case: rect x 0 and width 10, dx -3, a 10-wide source and a 5-wide target. shiftX is
    // -3, x0 = max(0, 0, 3) = 3 and x1 = min(10, 10, 8) = 8, so sx is 3, tx is 0 and w is 5.
    const std::int64_t x1 =
        std::min({std::int64_t{r.x} + r.w, std::int64_t{source.Width()}, target.Width() - shiftX});
    const std::int64_t y1 = std::min(
        {std::int64_t{r.y} + r.h, std::int64_t{source.Height()}, target.Height() - shiftY});
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0),          static_cast<int>(y0),      static_cast<int>(x0 + shiftX),
            static_cast<int>(y0 + shiftY), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

void RegisterBitmapData(Runtime& machine) {
    Object* proto = machine.NewObject();
    FunctionObject* ctor = machine.NewFunction(nullptr, proto);
    // One budget is created here and shared by every bitmap this constructor makes and every
    // bitmap derived from them.
    ctor->construct = [proto, budget = std::make_shared<PixelBudget>()](Runtime& rt, Object* self,
                                                                        Args& args) -> Value {
        if (args.size() < 2) return {};
        const double w = std::trunc(rt.ToNumber(args[0])), h = std::trunc(rt.ToNumber(args[1]));
        if (!SizeAllowed(rt.Version(), w, h)) return {};
        // Transparent defaults to true and the fill to 0xFFFFFFFF. The size is checked after
        // truncation, so 1.9 becomes 1.
        const bool transparent = args.size() < 3 || rt.ToBoolean(args[2]);
        const std::uint32_t fill = args.size() < 4 ? 0xFFFFFFFFu : Colour(rt, args[3]);
        return MakeBitmapData(
            rt, proto, budget,
            BitmapSurface::Create(static_cast<int>(w), static_cast<int>(h), transparent, fill),
            self);
    };
    // Lets a subclass's super() pass its own object as self, so MakeBitmapData binds it instead of
    // making a new one.
    ctor->constructsExisting = true;
    const std::pair<const char*, int> channels[] = {
        {"RED_CHANNEL", 1}, {"GREEN_CHANNEL", 2}, {"BLUE_CHANNEL", 4}, {"ALPHA_CHANNEL", 8}};
    // Defined with flags 0, so scripts can enumerate, overwrite and delete them.
    for (const auto& [name, value] : channels) ctor->Define(name, Value(value), 0);
    RegisterProperties(machine, proto);
    RegisterPixelAccess(machine, proto);
    RegisterCopies(machine, proto);
    machine.Method(proto, "compare", Compare);
    RegisterBitmapDataEffects(machine, proto);
    // Whatever a method does to the pixels reaches the fills and bitmaps drawn with them.
    for (const std::string& key : proto->OwnKeys(false)) {
        Property* method = proto->FindOwn(key);
        Object* o = method ? method->value.AsObject() : nullptr;
        if (!o || o->Kind() != ObjectKind::Function) continue;
        auto* fn = static_cast<FunctionObject*>(o);
        // Prototype functions that are not native are skipped.
        if (!fn->native) continue;
        fn->native = [inner = std::move(fn->native)](Runtime& rt, Object* self,
                                                     Args& args) -> Value {
            Value result = inner(rt, self, args);
            // Runs after the method even when it changed nothing or self is disposed.
            // ViewMayChange only queues a refresh when a view exists.
            if (BitmapDataObject* b = AsBitmapData(self)) b->ViewMayChange(rt);
            return result;
        };
    }
    RegisterAttachBitmap(machine);

    // Reuses a global flash object when one exists, so flash.geom stays reachable beside display.
    Value flash = machine.Get(machine.global, "flash");
    Object* flashObject = flash.AsObject();
    if (!flashObject) {
        flashObject = machine.NewObject();
        machine.global->Define("flash", Value(flashObject), flag::DontEnum);
    }
    // display is always a new object, replacing any earlier flash.display and what it held.
    Object* display = machine.NewObject();
    flashObject->Define("display", Value(display), flag::DontEnum);
    display->Define("BitmapData", Value(ctor), flag::DontEnum);
}

}  // namespace swf::avm1
