#include "swf/render/Strokes.h"

#include <cmath>

#include "swf/render/Paint.h"

namespace swf {

namespace {

constexpr double kCoordinateLimit = 1 << 22;

struct DevicePoint {
    double x, y;
};

DevicePoint Map(const Matrix& m, double x, double y) {
    auto clamp = [](double v) {
        return std::isfinite(v) ? std::clamp(v, -kCoordinateLimit, kCoordinateLimit) : 0.0;
    };
    return {clamp(m.MapX(x, y)), clamp(m.MapY(x, y))};
}

cairo_line_cap_t CairoCap(LineStyle::Cap cap) {
    switch (cap) {
        case LineStyle::Cap::None:
            return CAIRO_LINE_CAP_BUTT;
        case LineStyle::Cap::Square:
            return CAIRO_LINE_CAP_SQUARE;
        case LineStyle::Cap::Round:
            break;
    }
    return CAIRO_LINE_CAP_ROUND;
}

cairo_line_join_t CairoJoin(LineStyle::Join join) {
    switch (join) {
        case LineStyle::Join::Bevel:
            return CAIRO_LINE_JOIN_BEVEL;
        case LineStyle::Join::Miter:
            return CAIRO_LINE_JOIN_MITER;
        case LineStyle::Join::Round:
            break;
    }
    return CAIRO_LINE_JOIN_ROUND;
}

// Builds the path of one line style; returns false when it has no edges. Sub-paths that end
// where they started are closed so that their corners are joined, not capped.
bool BuildPath(cairo_t* cr, const ShapeLayer& layer, std::uint16_t line, const Matrix& m) {
    bool any = false;
    bool open = false;
    std::int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    auto finish = [&] {
        if (open && endX == startX && endY == startY) cairo_close_path(cr);
        open = false;
    };
    for (const ShapeEdge& e : layer.edges) {
        if (e.line != line) continue;
        if (!open || e.x0 != endX || e.y0 != endY) {
            finish();
            const DevicePoint p = Map(m, e.x0, e.y0);
            cairo_move_to(cr, p.x, p.y);
            startX = e.x0;
            startY = e.y0;
            open = true;
        }
        const DevicePoint to = Map(m, e.x1, e.y1);
        if (e.curve) {
            const DevicePoint from = Map(m, e.x0, e.y0);
            const DevicePoint c = Map(m, e.cx, e.cy);
            cairo_curve_to(cr, from.x + 2.0 / 3 * (c.x - from.x), from.y + 2.0 / 3 * (c.y - from.y),
                           to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y), to.x,
                           to.y);
        } else {
            cairo_line_to(cr, to.x, to.y);
        }
        endX = e.x1;
        endY = e.y1;
        any = true;
    }
    finish();
    return any;
}

// A gradient or bitmap line fill: the paint is shaded into the scratch canvas over the stroke's
// extent, at the same pixel positions, and used as cairo's source.
bool ShadeLineFill(cairo_t* cr, const FillStyle& fill, const DrawContext& dc, Canvas& scratch) {
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    const int left = std::clamp(static_cast<int>(std::floor(x0)), 0, scratch.Width());
    const int top = std::clamp(static_cast<int>(std::floor(y0)), 0, scratch.Height());
    const int right = std::clamp(static_cast<int>(std::ceil(x1)), 0, scratch.Width());
    const int bottom = std::clamp(static_cast<int>(std::ceil(y1)), 0, scratch.Height());
    if (right <= left || bottom <= top) return false;
    Paint paint;
    paint.Setup(fill, dc.toDevice, dc.colorTransform, dc.quality, dc.mask);
    if (!paint.Visible()) return false;
    cairo_surface_flush(scratch.Surface());
    for (int y = top; y < bottom; ++y) paint.Shade(y, left, right - left, scratch.Row(y) + left);
    scratch.Touch(top, bottom);
    scratch.MarkDirty();
    return true;
}

}  // namespace

void DrawStrokes(const ShapeLayer& layer, const DrawContext& dc, Canvas& canvas, Canvas& scratch) {
    cairo_t* cr = nullptr;
    const Matrix& m = dc.toDevice;
    const double objectScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    for (std::size_t i = 0; i < layer.lines.size(); ++i) {
        const LineStyle& style = layer.lines[i];
        if (!cr) {
            cr = cairo_create(canvas.Surface());
            cairo_set_antialias(cr, dc.quality == RenderQuality::Low ? CAIRO_ANTIALIAS_NONE
                                                                     : CAIRO_ANTIALIAS_DEFAULT);
        }
        cairo_new_path(cr);
        if (!BuildPath(cr, layer, static_cast<std::uint16_t>(i + 1), m)) continue;
        const double scale = style.noHScale || style.noVScale ? dc.stageScale : objectScale;
        double width = style.width * scale;
        if (!std::isfinite(width) || width < 1) width = 1;
        cairo_set_line_width(cr, std::min(width, kCoordinateLimit));
        cairo_set_line_cap(cr, CairoCap(style.startCap));
        cairo_set_line_join(cr, CairoJoin(style.join));
        cairo_set_miter_limit(cr, std::max(1.0, style.miterLimit));

        if (dc.mask) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
        } else if (style.hasFill && style.fill.type != FillStyle::Type::Solid) {
            scratch.Reset(canvas.Width(), canvas.Height());
            if (!ShadeLineFill(cr, style.fill, dc, scratch)) continue;
            cairo_set_source_surface(cr, scratch.Surface(), 0, 0);
        } else {
            const Rgba c = dc.colorTransform.Apply(style.hasFill ? style.fill.color : style.color);
            cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        }
        double x0, y0, x1, y1;
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        canvas.Touch(static_cast<int>(std::floor(y0)) - 1, static_cast<int>(std::ceil(y1)) + 1);
        cairo_stroke(cr);
    }
    if (cr) {
        cairo_destroy(cr);
        cairo_surface_flush(canvas.Surface());
    }
}

}  // namespace swf
