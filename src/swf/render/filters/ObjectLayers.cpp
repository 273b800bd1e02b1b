/*
 * Draws an object into a canvas of its own, then filters, colours and blends that canvas onto the
 * one beneath. Begin chooses a canvas per nesting depth, sized to the destination plus margins
 * covering the filters' reach, and records those margins. End, called in reverse order of Begin,
 * finds the drawn pixels and any opaque background, then copies that box, grown by the reach, into
 * a pooled buffer. It then runs the filters and colour transform there and blends the part that
 * falls inside the destination.
 */
#include "swf/render/filters/ObjectLayers.h"

#include <algorithm>
#include <cmath>

#include "swf/render/Paint.h"
#include "swf/render/PixelMath.h"
#include "swf/render/filters/BlendModes.h"
#include "swf/render/filters/ContentBounds.h"

namespace swf {

namespace {

struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

// The smallest box holding every pixel drawn into the canvas.
PixelBox CoveredBox(const Canvas& canvas) {
    // Starts inverted (left at the width, right at 0), so a canvas with nothing drawn gives an
    // empty box; only rows marked dirty are scanned.
    PixelBox box{canvas.Width(), canvas.Height(), 0, 0};
    for (int y = canvas.DirtyTop(); y < canvas.DirtyBottom(); ++y) {
        const std::uint32_t* row = canvas.Row(y);
        int first = 0;
        while (first < canvas.Width() && row[first] == 0) ++first;
        if (first == canvas.Width()) continue;
        // A non-zero pixel was found at `first`, so this backward scan stops at or after it.
        int last = canvas.Width() - 1;
        while (row[last] == 0) --last;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last + 1);
        box.top = std::min(box.top, y);
        // Rows are visited top to bottom, so the last drawn row seen is the bottom.
        box.bottom = y + 1;
    }
    return box;
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The whole pixels a cached bitmap of these bounds takes (its corner already sits on a pixel),
// within the canvas.
PixelBox BitmapBox(const DeviceBox& b, const Canvas& canvas) {
    auto clampTo = [](double v, int hi) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi)));
    };
    return {clampTo(std::round(b.xMin), canvas.Width()),
            clampTo(std::round(b.yMin), canvas.Height()),
            clampTo(std::ceil(b.xMax - 1e-6), canvas.Width()),
            clampTo(std::ceil(b.yMax - 1e-6), canvas.Height())};
}

// The pixels whose centres the bounds hold: a background drawn in place, not cached.
PixelBox CentresIn(const DeviceBox& b, const Canvas& canvas) {
    auto clampTo = [](double v, int hi) {
        // Pixel x has its centre at x + 0.5, so the first pixel whose centre is at or past v is
        // ceil(v - 0.5): 2.3 gives 2 (centre 2.5). On the right edge, 5.5 gives 5, so the
        // exclusive box ends with pixel 4.
        return static_cast<int>(std::clamp(std::ceil(v - 0.5), 0.0, static_cast<double>(hi)));
    };
    return {clampTo(b.xMin, canvas.Width()), clampTo(b.yMin, canvas.Height()),
            clampTo(b.xMax, canvas.Width()), clampTo(b.yMax, canvas.Height())};
}

std::uint32_t Transformed(std::uint32_t p, const ColorTransform& cx) {
    const std::uint32_t a = p >> 24;
    Rgba c;
    // The transform works on straight colour, so the premultiplied channels are divided by alpha
    // first: red 64 at alpha 128 becomes 127. The result is premultiplied again below.
    if (a != 0) {
        c = {static_cast<std::uint8_t>(std::min<std::uint32_t>(((p >> 16) & 0xFF) * 255 / a, 255)),
             static_cast<std::uint8_t>(std::min<std::uint32_t>(((p >> 8) & 0xFF) * 255 / a, 255)),
             static_cast<std::uint8_t>(std::min<std::uint32_t>((p & 0xFF) * 255 / a, 255)),
             static_cast<std::uint8_t>(a)};
    } else {
        c = {0, 0, 0, 0};
    }
    const Rgba t = cx.Apply(c);
    return (std::uint32_t{t.a} << 24) | (MulDiv255(t.r, t.a) << 16) | (MulDiv255(t.g, t.a) << 8) |
           MulDiv255(t.b, t.a);
}

void ApplyColorTransform(FilterImage img, const ColorTransform& cx) {
    if (cx.IsIdentity()) return;
    const std::size_t count = static_cast<std::size_t>(img.width) * img.height;
    // A transform that only scales alpha by 0..256 can act on the premultiplied pixel directly,
    // with no divide and remultiply.
    const bool alphaOnly = cx.rMult == 256 && cx.gMult == 256 && cx.bMult == 256 && cx.rAdd == 0 &&
                           cx.gAdd == 0 && cx.bAdd == 0 && cx.aAdd == 0 && cx.aMult >= 0 &&
                           cx.aMult <= 256;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t& p = img.pixels[i];
        if (alphaOnly) {
            p = ScalePixel(p, static_cast<std::uint32_t>(cx.aMult));
        } else if (p != 0 || cx.aAdd > 0) {
            p = Transformed(p, cx);
        }
    }
}

// Beyond this many pixels a margin adds nothing a user could see but costs a frame's memory.
constexpr int kMaxMargin = 1024;
constexpr int kMarginStep = 32;

// The summed reach of the object's filters, which are decoded into `filters` when given.
Margins TotalReach(const DisplayObject& obj, FilterScale scale,
                   std::vector<FilterParams>* filters) {
    Margins grow;
    for (const auto& raw : obj.filters) {
        if (!raw) continue;
        auto params = DecodeFilter(*raw);
        if (!params) continue;
        // Filters run one after another on the previous result, so their reaches add up rather
        // than taking the largest.
        const Margins m = FilterReach(*params, scale);
        grow.left += m.left;
        grow.top += m.top;
        grow.right += m.right;
        grow.bottom += m.bottom;
        if (filters) filters->push_back(std::move(*params));
    }
    return grow;
}

}  // namespace

bool DrawnAsBitmap(const DisplayObject& obj) {
    return !obj.filters.empty() || obj.cacheAsBitmap;
}

bool NeedsLayerAbove(const DisplayObject& obj) {
    const BlendMode mode = BlendModeFromByte(obj.blendMode);
    return mode == BlendMode::Alpha || mode == BlendMode::Erase;
}

bool NeedsOwnLayer(const DisplayObject& obj) {
    return DrawnAsBitmap(obj) || obj.opaqueBackground.has_value() ||
           BlendModeFromByte(obj.blendMode) != BlendMode::Normal;
}

Canvas& ObjectLayers::Begin(const DisplayObject& obj, FilterScale scale, const Canvas& dst,
                            Margins& offset) {
    // Content this far off an edge still reaches it: a shadow cast towards the right comes from
    // the left, so every margin is the larger reach of its axis.
    // Margins are rounded up to a step so that clips with similar filters share one canvas
    // size: a canvas that keeps its size is cleared only where it was drawn into.
    const Margins reach = TotalReach(obj, scale, nullptr);
    auto margin = [](int a, int b) {
        // Example: reach 10 on the left and 40 on the right gives 40, rounded up to 64; no reach
        // stays 0, and the cap of 1024 is already a step multiple.
        const int m = std::min(std::max(a, b), kMaxMargin);
        return m == 0 ? 0 : (m + kMarginStep - 1) / kMarginStep * kMarginStep;
    };
    const int x = margin(reach.left, reach.right);
    const int y = margin(reach.top, reach.bottom);
    offset = {x, y, x, y};
    // One canvas and one offset per depth, reused by later layers at the same depth; End reads
    // offsets_ back at that depth.
    if (canvases_.size() <= depth_) canvases_.push_back(std::make_unique<Canvas>());
    if (offsets_.size() <= depth_) offsets_.resize(depth_ + 1);
    offsets_[depth_] = offset;
    Canvas& canvas = *canvases_[depth_++];
    canvas.Reset(dst.Width() + 2 * x, dst.Height() + 2 * y);
    return canvas;
}

void ObjectLayers::End(const DisplayObject& obj, const Matrix& toDevice, const ColorTransform& cx,
                       FilterScale scale, Canvas& dst) {
    Canvas& layer = *canvases_[--depth_];
    const Margins offset = offsets_[depth_];
    // If dst is no longer the size this layer was made for, the layer is dropped; the depth has
    // already been popped, so nesting stays balanced.
    if (layer.Width() != dst.Width() + offset.left + offset.right ||
        layer.Height() != dst.Height() + offset.top + offset.bottom) {
        return;
    }
    // Pixels are read directly below, so cairo's pending drawing must be flushed into the surface
    // first.
    cairo_surface_flush(layer.Surface());
    PixelBox covered = CoveredBox(layer);
    // The opaque background fills the clip's bounds rectangle, whatever its shapes leave empty.
    PixelBox background;
    if (obj.opaqueBackground) {
        if (const auto bounds = ContentBounds(obj, toDevice))
            background = DrawnAsBitmap(obj) ? BitmapBox(*bounds, layer) : CentresIn(*bounds, layer);
        if (!background.Empty())
            covered = covered.Empty() ? background : Union(covered, background);
    }
    if (covered.Empty()) return;

    std::vector<FilterParams> filters;
    const Margins grow = TotalReach(obj, scale, &filters);
    // The grown box lets shadows and glows spread past the drawn pixels, clipped to the layer.
    const PixelBox box{std::max(covered.left - grow.left, 0), std::max(covered.top - grow.top, 0),
                       std::min(covered.right + grow.right, layer.Width()),
                       std::min(covered.bottom + grow.bottom, layer.Height())};
    FilterImage img;
    img.width = box.right - box.left;
    img.height = box.bottom - box.top;
    // The lease hands its block back to the pool when End returns; filters take their own scratch
    // from the same pool.
    auto lease = pool_.Take(static_cast<std::size_t>(img.width) * img.height);
    img.pixels = lease.Words();
    for (int y = 0; y < img.height; ++y) {
        const std::uint32_t* src = layer.Row(box.top + y) + box.left;
        std::uint32_t* out = img.pixels + static_cast<std::size_t>(y) * img.width;
        std::copy(src, src + img.width, out);
        if (y + box.top >= background.top && y + box.top < background.bottom) {
            Rgba bg = *obj.opaqueBackground;
            // The background is always fully opaque, whatever alpha the stored colour has.
            bg.a = 255;
            const std::uint32_t fill = Premultiply(bg);
            // Background lies within covered, and covered within box, so these indices stay inside
            // the row.
            for (int x = background.left - box.left; x < background.right - box.left; ++x) {
                out[x] = Over(out[x], fill);
            }
        }
    }
    // Filters apply in the object's list order, then the colour transform applies to the filtered
    // result.
    for (const FilterParams& f : filters) ApplyFilter(f, scale, img, pool_);
    ApplyColorTransform(img, cx);

    // The part of the result that lands on dst.
    const PixelBox shown{std::max(box.left, offset.left), std::max(box.top, offset.top),
                         std::min(box.right, offset.left + dst.Width()),
                         std::min(box.bottom, offset.top + dst.Height())};
    if (shown.Empty()) return;
    const BlendMode mode = BlendModeFromByte(obj.blendMode);
    for (int y = shown.top; y < shown.bottom; ++y) {
        const std::uint32_t* src = img.pixels + static_cast<std::size_t>(y - box.top) * img.width;
        std::uint32_t* out = dst.Row(y - offset.top);
        for (int x = shown.left; x < shown.right; ++x) {
            const std::uint32_t p = src[x - box.left];
            // Transparent pixels change nothing in other modes, but in alpha mode a transparent
            // pixel still acts on what lies under it.
            if (p == 0 && mode != BlendMode::Alpha) continue;
            std::uint32_t& d = out[x - offset.left];
            d = Blend(mode, p, d);
        }
    }
    // Marks just the rows written, in dst coordinates, so later scans and clears can stay within
    // them.
    dst.Touch(shown.top - offset.top, shown.bottom - offset.top);
    dst.MarkDirty();
}

}  // namespace swf
