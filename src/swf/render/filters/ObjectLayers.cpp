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
    PixelBox box{canvas.Width(), canvas.Height(), 0, 0};
    for (int y = canvas.DirtyTop(); y < canvas.DirtyBottom(); ++y) {
        const std::uint32_t* row = canvas.Row(y);
        int first = 0;
        while (first < canvas.Width() && row[first] == 0) ++first;
        if (first == canvas.Width()) continue;
        int last = canvas.Width() - 1;
        while (row[last] == 0) --last;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last + 1);
        box.top = std::min(box.top, y);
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
        return static_cast<int>(std::clamp(std::ceil(v - 0.5), 0.0, static_cast<double>(hi)));
    };
    return {clampTo(b.xMin, canvas.Width()), clampTo(b.yMin, canvas.Height()),
            clampTo(b.xMax, canvas.Width()), clampTo(b.yMax, canvas.Height())};
}

std::uint32_t Transformed(std::uint32_t p, const ColorTransform& cx) {
    const std::uint32_t a = p >> 24;
    Rgba c;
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

}  // namespace

bool DrawnAsBitmap(const DisplayObject& obj) {
    return !obj.filters.empty() || obj.cacheAsBitmap;
}

bool NeedsOwnLayer(const DisplayObject& obj) {
    return DrawnAsBitmap(obj) || obj.opaqueBackground.has_value() ||
           BlendModeFromByte(obj.blendMode) != BlendMode::Normal;
}

Canvas& ObjectLayers::Begin(int width, int height) {
    if (canvases_.size() <= depth_) canvases_.push_back(std::make_unique<Canvas>());
    Canvas& canvas = *canvases_[depth_++];
    canvas.Reset(width, height);
    return canvas;
}

void ObjectLayers::End(const DisplayObject& obj, const Matrix& toDevice, const ColorTransform& cx,
                       FilterScale scale, Canvas& dst) {
    Canvas& layer = *canvases_[--depth_];
    if (layer.Width() != dst.Width() || layer.Height() != dst.Height()) return;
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
    Margins grow;
    for (const auto& raw : obj.filters) {
        if (!raw) continue;
        auto params = DecodeFilter(*raw);
        if (!params) continue;
        const Margins m = FilterReach(*params, scale);
        grow.left += m.left;
        grow.top += m.top;
        grow.right += m.right;
        grow.bottom += m.bottom;
        filters.push_back(std::move(*params));
    }
    const PixelBox box{std::max(covered.left - grow.left, 0), std::max(covered.top - grow.top, 0),
                       std::min(covered.right + grow.right, layer.Width()),
                       std::min(covered.bottom + grow.bottom, layer.Height())};
    FilterImage img;
    img.width = box.right - box.left;
    img.height = box.bottom - box.top;
    auto lease = pool_.Take(static_cast<std::size_t>(img.width) * img.height);
    img.pixels = lease.Words();
    for (int y = 0; y < img.height; ++y) {
        const std::uint32_t* src = layer.Row(box.top + y) + box.left;
        std::uint32_t* out = img.pixels + static_cast<std::size_t>(y) * img.width;
        std::copy(src, src + img.width, out);
        if (y + box.top >= background.top && y + box.top < background.bottom) {
            Rgba bg = *obj.opaqueBackground;
            bg.a = 255;
            const std::uint32_t fill = Premultiply(bg);
            for (int x = background.left - box.left; x < background.right - box.left; ++x) {
                out[x] = Over(out[x], fill);
            }
        }
    }
    for (const FilterParams& f : filters) ApplyFilter(f, scale, img, pool_);
    ApplyColorTransform(img, cx);

    const BlendMode mode = BlendModeFromByte(obj.blendMode);
    for (int y = 0; y < img.height; ++y) {
        const std::uint32_t* src = img.pixels + static_cast<std::size_t>(y) * img.width;
        std::uint32_t* out = dst.Row(box.top + y) + box.left;
        for (int x = 0; x < img.width; ++x) {
            if (src[x] == 0 && mode != BlendMode::Alpha) continue;
            out[x] = Blend(mode, src[x], out[x]);
        }
    }
    dst.Touch(box.top, box.bottom);
    dst.MarkDirty();
}

}  // namespace swf
