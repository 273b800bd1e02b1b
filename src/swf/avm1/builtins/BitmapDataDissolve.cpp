// BitmapData.pixelDissolve: each call turns numPixels more pixels of the area, in an order
// that visits every pixel once before any repeats, to the fill colour (when the source is the
// bitmap itself) or to the source's pixels. The seed is a position in that order: a call
// starts on the seed's pixel and returns where it stopped, so that calls chained through
// their results go on with the dissolve.
#include <algorithm>
#include <cmath>

#include "swf/avm1/Builtins.h"
#include "swf/avm1/builtins/BitmapDataObject.h"

namespace swf::avm1 {

namespace {

// Feedback taps of maximal-length Galois LFSRs, by bit count (2..24).
constexpr std::uint32_t kTaps[] = {0,        0,        0x3,      0x6,     0xC,     0x14,    0x30,
                                   0x60,     0xB8,     0x110,    0x240,   0x500,   0x829,   0x100D,
                                   0x2015,   0x6000,   0xD008,   0x12000, 0x20400, 0x40023, 0x90000,
                                   0x140000, 0x300000, 0x420000, 0xE10000};

// The order's next position after `position` among `count` positions (count >= 2).
std::uint32_t Next(std::uint32_t position, std::uint32_t count) {
    int bits = 2;
    while ((1u << bits) - 1 < count) ++bits;
    std::uint32_t state = position + 1;  // states run 1 .. 2^bits - 1
    do {
        state = (state & 1) ? (state >> 1) ^ kTaps[bits] : state >> 1;
    } while (state > count);
    return state - 1;
}

}  // namespace

// pixelDissolve(source, sourceRect, destPoint, randomSeed, numPixels, fillColor)
Value PixelDissolve(Runtime& rt, Object* self, Args& args) {
    BitmapDataObject* selfObject = AsBitmapData(self);
    BitmapSurface* s = selfObject ? selfObject->Surface() : nullptr;
    if (!s || args.size() < 4) return Value(-1);
    BitmapDataObject* sourceObject = AsBitmapData(args[0].AsObject());
    BitmapSurface* src = sourceObject ? sourceObject->Surface() : nullptr;
    if (!src) return Value(-1);
    Object* rectObject = args[1].AsObject();
    if (!rectObject) return Value(-4);
    int px = 0, py = 0;
    if (Object* point = args[2].AsObject()) {
        px = PixelInt(rt, rt.Get(point, "x"));
        py = PixelInt(rt, rt.Get(point, "y"));
    }
    // The part of the area that comes from inside the source and lands inside the target.
    const CopyArea area = ClipCopy(ReadRect(rt, rectObject), px, py, *src, *s);
    const PixelRect landed{area.tx, area.ty, area.w, area.h};
    const double seedNumber = rt.ToNumber(args[3]);
    const std::uint32_t seed =
        std::isfinite(seedNumber) ? static_cast<std::uint32_t>(Runtime::ToInt32(seedNumber)) : 0;
    // Like the reference, an area one pixel wide or high is left alone.
    if (landed.w < 2 || landed.h < 2) return Value(static_cast<double>(seed));
    const int offsetX = area.sx - area.tx, offsetY = area.sy - area.ty;
    const auto count = static_cast<std::uint32_t>(landed.w) * static_cast<std::uint32_t>(landed.h);
    const double wanted = std::max(0.0, std::trunc(rt.ToNumber(Arg(args, 4))));
    const auto steps =
        static_cast<std::uint32_t>(std::isfinite(wanted) ? std::min<double>(wanted, count) : 0);
    const auto fill = static_cast<std::uint32_t>(rt.ToInt32(Arg(args, 5)));
    const bool fromSelf = src == s;
    std::uint32_t position = seed % count;
    for (std::uint32_t i = 0;; ++i) {
        const int x = landed.x + static_cast<int>(position % static_cast<std::uint32_t>(landed.w));
        const int y = landed.y + static_cast<int>(position / static_cast<std::uint32_t>(landed.w));
        if (fromSelf)
            s->Set(x, y, fill);
        else if (src->Contains(x + offsetX, y + offsetY))
            s->SetRaw(x, y, src->Raw(x + offsetX, y + offsetY));
        if (i == steps) break;
        position = Next(position, count);
    }
    return Value(static_cast<double>(position));
}

}  // namespace swf::avm1
