// BitmapData's pixel operations: colorTransform, copyChannel, threshold, hitTest and draw of
// another bitmap. They work on unpremultiplied colours, as the reference does, and answer with
// the reference's codes: -1 for done (or too few arguments, or a disposed bitmap), -2, -3, -4
// for the first, second, third bad argument.
#include <algorithm>
#include <cmath>
#include <optional>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/BitmapDataObject.h"

namespace swf::avm1 {

namespace {

BitmapSurface* Self(Object* self) {
    BitmapDataObject* b = AsBitmapData(self);
    return b ? b->Surface() : nullptr;
}

// A rectangle argument: any object with x, y, width and height.
std::optional<PixelRect> RectArg(Runtime& rt, const Value& v) {
    Object* o = v.AsObject();
    if (!o) return std::nullopt;
    for (const char* name : {"x", "y", "width", "height"})
        if (!rt.Has(o, name)) return std::nullopt;
    return ReadRect(rt, o);
}

// A point argument; anything else counts as (0, 0).
void PointArg(Runtime& rt, const Value& v, int& x, int& y) {
    Object* o = v.AsObject();
    x = o ? PixelInt(rt, rt.Get(o, "x")) : 0;
    y = o ? PixelInt(rt, rt.Get(o, "y")) : 0;
}

Object* GeomClass(Runtime& rt, const char* name) {
    const Value geom = rt.GetMember(rt.GetMember(Value(rt.global), "flash"), "geom");
    return rt.GetMember(geom, name).AsObject();
}

// The shift of a single channel flag (1 red, 2 green, 4 blue, 8 alpha), or -1.
int ChannelShift(std::int32_t channel) {
    switch (channel) {
        case 1:
            return 16;
        case 2:
            return 8;
        case 4:
            return 0;
        case 8:
            return 24;
        default:
            return -1;
    }
}

std::uint8_t Channel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(value), 0.0, 255.0));
}

Value ColorTransform(Runtime& rt, Object* self, Args& args) {
    BitmapSurface* s = Self(self);
    if (!s || args.size() < 2) return Value(-1);
    const std::optional<PixelRect> rect = RectArg(rt, args[0]);
    if (!rect) return Value(-2);
    Object* ct = args[1].AsObject();
    if (!ct || !rt.InstanceOf(ct, GeomClass(rt, "ColorTransform"))) return Value(-3);
    const char* names[] = {"blueMultiplier", "greenMultiplier", "redMultiplier", "alphaMultiplier",
                           "blueOffset",     "greenOffset",     "redOffset",     "alphaOffset"};
    double t[8];
    for (int i = 0; i < 8; ++i) {
        t[i] = rt.ToNumber(rt.Get(ct, names[i]));
        if (std::isnan(t[i])) t[i] = 0;
    }
    const PixelRect r = ClipRect(*rect, *s);
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            const std::uint32_t p = s->Get(x, y);
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                const double v = static_cast<double>((p >> (8 * c)) & 0xFF);
                out |= std::uint32_t{Channel(v * t[c] + t[c + 4])} << (8 * c);
            }
            s->Set(x, y, out);
        }
    }
    return Value(-1);
}

// The source bitmap, its rectangle and the destination point that copyChannel and threshold take
// first; 0, or the code the reference returns for the first of them that is wrong.
struct CopySource {
    BitmapSurface* surface = nullptr;
    PixelRect rect;
    int px = 0, py = 0;
};
int ReadCopySource(Runtime& rt, Args& args, CopySource& out) {
    BitmapDataObject* sourceObject = AsBitmapData(args[0].AsObject());
    if (!sourceObject) return -2;
    out.surface = sourceObject->Surface();
    if (!out.surface) return -3;
    const std::optional<PixelRect> rect = RectArg(rt, args[1]);
    if (!rect) return -4;
    out.rect = *rect;
    PointArg(rt, args[2], out.px, out.py);
    return 0;
}

// copyChannel(source, sourceRect, destPoint, sourceChannel, destChannel)
Value CopyChannel(Runtime& rt, Object* self, Args& args) {
    BitmapSurface* s = Self(self);
    if (!s || args.size() < 5) return Value(-1);
    CopySource c;
    if (const int error = ReadCopySource(rt, args, c)) return Value(error);
    const int from = ChannelShift(rt.ToInt32(args[3]));
    const int to = ChannelShift(rt.ToInt32(args[4]));
    if (to < 0) return Value(-1);
    // Copying within one bitmap reads the pixels as they were before the call.
    const std::unique_ptr<BitmapSurface> snapshot = c.surface == s ? c.surface->Clone() : nullptr;
    const BitmapSurface& source = snapshot ? *snapshot : *c.surface;
    const CopyArea area = ClipCopy(c.rect, c.px, c.py, source, *s);
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) {
            const int sx = area.sx + x, sy = area.sy + y, dx = area.tx + x, dy = area.ty + y;
            const std::uint32_t v = from < 0 ? 0 : (source.Get(sx, sy) >> from) & 0xFF;
            const std::uint32_t d = s->Get(dx, dy);
            s->Set(dx, dy, (d & ~(0xFFu << to)) | v << to);
        }
    }
    return Value(-1);
}

// Anything but the six operations compares as "<", as in the reference.
bool Passes(const std::string& op, std::uint32_t value, std::uint32_t threshold) {
    if (op == "<=") return value <= threshold;
    if (op == ">") return value > threshold;
    if (op == ">=") return value >= threshold;
    if (op == "==") return value == threshold;
    if (op == "!=") return value != threshold;
    return value < threshold;
}

// threshold(source, sourceRect, destPoint, operation, threshold, color, mask, copySource):
// the number of pixels that passed the test.
Value Threshold(Runtime& rt, Object* self, Args& args) {
    BitmapSurface* s = Self(self);
    if (!s || args.size() < 5) return Value(-1);
    CopySource c;
    if (const int error = ReadCopySource(rt, args, c)) return Value(error);
    const std::string op = rt.ToString(args[3]);
    const auto threshold = static_cast<std::uint32_t>(rt.ToInt32(args[4]));
    const auto colour = static_cast<std::uint32_t>(rt.ToInt32(Arg(args, 5)));
    const std::uint32_t mask =
        args.size() > 6 ? static_cast<std::uint32_t>(rt.ToInt32(args[6])) : 0xFFFFFFFFu;
    const bool copySource = rt.ToBoolean(Arg(args, 7));
    // Testing within one bitmap reads the pixels as they were before the call.
    const std::unique_ptr<BitmapSurface> snapshot = c.surface == s ? c.surface->Clone() : nullptr;
    const BitmapSurface& source = snapshot ? *snapshot : *c.surface;
    int passed = 0;
    const CopyArea area = ClipCopy(c.rect, c.px, c.py, source, *s);
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) {
            const int sx = area.sx + x, sy = area.sy + y, dx = area.tx + x, dy = area.ty + y;
            // The test sees the stored, premultiplied colour, and the words written keep their
            // alpha even in an opaque bitmap.
            const std::uint32_t p = source.Raw(sx, sy);
            if (Passes(op, p & mask, threshold & mask)) {
                s->SetWord(dx, dy, BitmapSurface::Premultiply(colour));
                ++passed;
            } else if (copySource) {
                s->SetWord(dx, dy, p);
            }
        }
    }
    return Value(passed);
}

// An object with both x and y of its own: a point as hitTest takes one (inherited ones do
// not count).
bool IsPoint(Runtime& rt, const Value& v) {
    Object* o = v.AsObject();
    return o && rt.FindVisible(o, "x") && rt.FindVisible(o, "y");
}

// An alpha threshold; negative ones let every pixel through.
std::uint32_t AlphaThreshold(Runtime& rt, const Value& v) {
    return static_cast<std::uint32_t>(std::max(0, rt.ToInt32(v)));
}

// hitTest(firstPoint, firstAlphaThreshold, secondObject, secondBitmapPoint,
// secondAlphaThreshold): whether opaque enough pixels meet a point, a rectangle or another
// bitmap.
Value HitTest(Runtime& rt, Object* self, Args& args) {
    BitmapSurface* s = Self(self);
    if (!s || args.size() < 3) return Value(-1);
    if (!IsPoint(rt, args[0])) return Value(-2);
    int fx = 0, fy = 0;
    PointArg(rt, args[0], fx, fy);
    const std::uint32_t firstAlpha = AlphaThreshold(rt, args[1]);
    Object* second = args[2].AsObject();
    auto opaque = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && y >= 0 && x < s->Width() && y < s->Height() &&
               (s->Get(static_cast<int>(x), static_cast<int>(y)) >> 24) >= firstAlpha;
    };
    if (BitmapDataObject* otherObject = AsBitmapData(second)) {
        BitmapSurface* other = otherObject->Surface();
        if (!other) return Value(-3);
        if (args.size() > 3 && !IsPoint(rt, args[3])) return Value(-4);
        int sx = 0, sy = 0;
        PointArg(rt, Arg(args, 3), sx, sy);
        const std::uint32_t secondAlpha = args.size() > 4 ? AlphaThreshold(rt, args[4]) : 1;
        for (int y = 0; y < other->Height(); ++y)
            for (int x = 0; x < other->Width(); ++x)
                if ((other->Get(x, y) >> 24) >= secondAlpha &&
                    opaque(std::int64_t{sx} + x - fx, std::int64_t{sy} + y - fy))
                    return Value(true);
        return Value(false);
    }
    if (second && rt.Has(second, "width") && rt.Has(second, "height") && IsPoint(rt, args[2])) {
        // The rectangle in the bitmap's own pixels, cut to the bitmap.
        const PixelRect r = ReadRect(rt, second);
        const std::int64_t left = std::int64_t{r.x} - fx, top = std::int64_t{r.y} - fy;
        const std::int64_t x0 = std::max<std::int64_t>(left, 0),
                           y0 = std::max<std::int64_t>(top, 0);
        const std::int64_t x1 = std::min<std::int64_t>(left + r.w, s->Width());
        const std::int64_t y1 = std::min<std::int64_t>(top + r.h, s->Height());
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x)
                if (opaque(x, y)) return Value(true);
        return Value(false);
    }
    if (!IsPoint(rt, args[2])) return Value(-3);
    int x = 0, y = 0;
    PointArg(rt, args[2], x, y);
    return Value(opaque(std::int64_t{x} - fx, std::int64_t{y} - fy));
}

// draw(source, matrix, colorTransform, blendMode, clipRect, smoothing) for a bitmap source:
// nearest pixels through the inverse of the matrix, inside the clip rectangle.
Value Draw(Runtime& rt, Object* self, Args& args) {
    BitmapSurface* s = Self(self);
    BitmapSurface* src = SurfaceOf(Arg(args, 0));
    if (!s || !src) return {};
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    if (Object* m = Arg(args, 1).AsObject()) {
        auto num = [&](const char* name) { return rt.ToNumber(rt.Get(m, name)); };
        a = num("a");
        b = num("b");
        c = num("c");
        d = num("d");
        tx = num("tx");
        ty = num("ty");
    }
    const double det = a * d - b * c;
    if (!std::isfinite(det) || det == 0 || !std::isfinite(tx) || !std::isfinite(ty)) return {};
    PixelRect area{0, 0, s->Width(), s->Height()};
    if (const std::optional<PixelRect> clip = RectArg(rt, Arg(args, 4))) area = *clip;
    area = ClipRect(area, *s);
    const std::unique_ptr<BitmapSurface> snapshot = src->Clone();
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            const double px = x + 0.5 - tx, py = y + 0.5 - ty;
            const double u = std::floor((d * px - c * py) / det);
            const double v = std::floor((a * py - b * px) / det);
            if (!(u >= 0 && v >= 0 && u < snapshot->Width() && v < snapshot->Height())) continue;
            const auto sx = static_cast<int>(u), sy = static_cast<int>(v);
            const std::uint32_t p = snapshot->Raw(sx, sy), q = s->Raw(x, y);
            const std::uint32_t keep = 255 - (p >> 24);
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t sum =
                    ((p >> shift) & 0xFF) + (((q >> shift) & 0xFF) * keep + 127) / 255;
                out |= std::min(sum, 255u) << shift;
            }
            s->SetRaw(x, y, out);
        }
    }
    return {};
}

}  // namespace

void RegisterBitmapDataEffects(Runtime& machine, Object* proto) {
    machine.Method(proto, "colorTransform", ColorTransform);
    machine.Method(proto, "copyChannel", CopyChannel);
    machine.Method(proto, "threshold", Threshold);
    machine.Method(proto, "hitTest", HitTest);
    machine.Method(proto, "draw", Draw);
    machine.Method(proto, "pixelDissolve", PixelDissolve);
}

}  // namespace swf::avm1
