#include "swf/render/Strokes.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "swf/render/Paint.h"

namespace swf {

namespace {

constexpr double kCoordinateLimit = 1 << 22;

struct DevicePoint {
    double x, y;
};

// One end of an open sub-path and the direction pointing out of the path there.
struct PathEnd {
    DevicePoint at;
    double dx, dy;  // unit length
    bool start;
};

// The unit vector from `from` to `to`; false when they coincide.
bool Direction(DevicePoint from, DevicePoint to, double& dx, double& dy) {
    const double x = to.x - from.x, y = to.y - from.y;
    const double length = std::hypot(x, y);
    if (!(length > 1e-9)) return false;
    dx = x / length;
    dy = y / length;
    return true;
}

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
// where they started are closed so that their corners are joined, not capped; the ends of the
// others go to `ends`.
bool BuildPath(cairo_t* cr, const ShapeLayer& layer, std::uint16_t line, const Matrix& m,
               std::vector<PathEnd>& ends) {
    bool any = false;
    bool open = false;
    std::int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    DevicePoint first{}, firstToward{}, lastFrom{}, last{};
    auto finish = [&] {
        if (!open) return;
        open = false;
        if (endX == startX && endY == startY) {
            cairo_close_path(cr);
            return;
        }
        PathEnd start{first, 0, 0, true};
        if (Direction(firstToward, first, start.dx, start.dy)) ends.push_back(start);
        PathEnd end{last, 0, 0, false};
        if (Direction(lastFrom, last, end.dx, end.dy)) ends.push_back(end);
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
            first = p;
            const DevicePoint toward = Map(m, e.curve ? e.cx : e.x1, e.curve ? e.cy : e.y1);
            firstToward = toward.x == p.x && toward.y == p.y ? Map(m, e.x1, e.y1) : toward;
        }
        const DevicePoint to = Map(m, e.x1, e.y1);
        const DevicePoint from = Map(m, e.x0, e.y0);
        lastFrom = from;
        last = to;
        if (e.curve) {
            const DevicePoint c = Map(m, e.cx, e.cy);
            if (c.x != to.x || c.y != to.y) lastFrom = c;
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
    // Caps drawn apart from the stroke reach up to half the width beyond its extent.
    const double pad = cairo_get_line_width(cr) / 2 + 1;
    auto clampTo = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const int left = clampTo(std::floor(x0 - pad), scratch.Width());
    const int top = clampTo(std::floor(y0 - pad), scratch.Height());
    const int right = clampTo(std::ceil(x1 + pad), scratch.Width());
    const int bottom = clampTo(std::ceil(y1 + pad), scratch.Height());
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

// Strokes the current path with different caps at the starts and the ends of its open
// sub-paths, which cairo cannot do in one stroke: the body with butt caps and the caps as
// shapes are united in an alpha mask, through which the source is painted once.
void StrokeWithMixedCaps(cairo_t* cr, const LineStyle& style, const std::vector<PathEnd>& ends) {
    const double h = cairo_get_line_width(cr) / 2;
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    for (const PathEnd& end : ends) {
        const LineStyle::Cap cap = end.start ? style.startCap : style.endCap;
        const double nx = -end.dy * h, ny = end.dx * h;
        const double ux = end.dx * h, uy = end.dy * h;
        if (cap == LineStyle::Cap::Round) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, end.at.x, end.at.y, h, 0, 2 * std::numbers::pi);
        } else if (cap == LineStyle::Cap::Square) {
            cairo_move_to(cr, end.at.x + nx, end.at.y + ny);
            cairo_line_to(cr, end.at.x + nx + ux, end.at.y + ny + uy);
            cairo_line_to(cr, end.at.x - nx + ux, end.at.y - ny + uy);
            cairo_line_to(cr, end.at.x - nx, end.at.y - ny);
            cairo_close_path(cr);
        }
    }
    cairo_fill(cr);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
}

}  // namespace

void DrawStrokes(const ShapeLayer& layer, const DrawContext& dc, Canvas& canvas, Canvas& scratch) {
    cairo_t* cr = nullptr;
    std::vector<PathEnd> ends;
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
        ends.clear();
        if (!BuildPath(cr, layer, static_cast<std::uint16_t>(i + 1), m, ends)) continue;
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
        const double pad = width / 2 + 1;
        canvas.Touch(static_cast<int>(std::floor(y0 - pad)), static_cast<int>(std::ceil(y1 + pad)));
        if (style.startCap != style.endCap && !ends.empty()) {
            StrokeWithMixedCaps(cr, style, ends);
        } else {
            cairo_stroke(cr);
        }
    }
    if (cr) {
        cairo_destroy(cr);
        cairo_surface_flush(canvas.Surface());
    }
}

}  // namespace swf
