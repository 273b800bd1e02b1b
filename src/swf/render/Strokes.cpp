#include "swf/render/Strokes.h"

#include <cmath>
#include <functional>
#include <vector>

#include "swf/render/FillRasterizer.h"
#include "swf/render/Flatten.h"
#include "swf/render/Paint.h"
#include "swf/render/StrokeOutline.h"

namespace swf {

namespace {

constexpr double kCoordinateLimit = 1 << 22;

struct PathPoint {
    double x, y;
};

// One end of an open sub-path and the direction pointing out of the path there, in the
// coordinates the path is built in.
struct PathEnd {
    PathPoint at;
    double dx, dy;  // unit length
    bool start;
};

// How a line style is stroked: the path is built with `path` and stroked `width` wide in the
// coordinates cairo's matrix `pen` maps to output pixels. A stroke in the shape's own space has
// the shape's matrix as its pen, so that the object's transform scales, skews and rotates the
// pen with the outline; a hairline is built in output pixels with an identity pen.
struct Pen {
    Matrix path;
    Matrix pen;
    double width = 1;
};

// The largest and smallest factors by which the linear part of m stretches a length.
void StretchRange(const Matrix& m, double& most, double& least) {
    const double sum = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double det = std::fabs(m.a * m.d - m.b * m.c);
    most = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
    least = most > 0 ? det / most : 0;
}

Pen PenFor(const LineStyle& style, const DrawContext& dc) {
    const Matrix& m = dc.toDevice;
    double most = 0, least = 0;
    StretchRange(m, most, least);
    double width = style.width;  // in the shape's twips
    if (style.noHScale || style.noVScale) {
        // The stage's scale still applies; the object's own scale does not, on the axes the
        // flags name. Both flags keep the pen's narrowest side at the unscaled width.
        double divisor = least;
        if (!style.noVScale) divisor = std::hypot(m.a, m.b);
        if (!style.noHScale) divisor = std::hypot(m.c, m.d);
        width = divisor > 0 ? width * dc.stageScale / divisor : 0;
    }
    const double widest = width * most;
    if (style.width == 0 || !std::isfinite(widest) || widest < 1 || !(least > 1e-9)) {
        // Hairlines and lines thinner than a pixel everywhere are one pixel wide on screen;
        // so is a line of an object squashed flat.
        return {m, Matrix{}, std::isfinite(widest) ? std::clamp(widest, 1.0, kCoordinateLimit) : 1};
    }
    return {Matrix{}, m, width};
}

// The unit vector from `from` to `to`; false when they coincide.
bool Direction(PathPoint from, PathPoint to, double& dx, double& dy) {
    const double x = to.x - from.x, y = to.y - from.y;
    const double length = std::hypot(x, y);
    if (!(length > 1e-9)) return false;
    dx = x / length;
    dy = y / length;
    return true;
}

PathPoint Map(const Matrix& m, double x, double y) {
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

cairo_matrix_t CairoMatrix(const Matrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return c;
}

// Builds the path of one line style with m; returns false when it has no edges. Sub-paths that
// end where they started are closed, unless the style says otherwise, so that their corners
// are joined, not capped; the ends of the others go to `ends`, and every point where two
// edges meet to `corners`.
bool BuildPath(cairo_t* cr, const ShapeLayer& layer, std::uint16_t line, const LineStyle& style,
               const Matrix& m, const Matrix& toDevice, std::vector<PathEnd>& ends,
               std::vector<PathPoint>& corners) {
    bool any = false;
    bool open = false;
    std::size_t firstCorner = 0;
    std::int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    PathPoint first{}, firstToward{}, lastFrom{}, last{};
    auto finish = [&] {
        if (!open) return;
        open = false;
        if (endX == startX && endY == startY && !style.noClose) {
            cairo_close_path(cr);
            corners.pop_back();
            return;
        }
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(firstCorner));
        corners.pop_back();
        PathEnd start{first, 0, 0, true};
        if (Direction(firstToward, first, start.dx, start.dy)) ends.push_back(start);
        PathEnd end{last, 0, 0, false};
        if (Direction(lastFrom, last, end.dx, end.dy)) ends.push_back(end);
    };
    for (const ShapeEdge& e : layer.edges) {
        if (e.line != line) continue;
        if (!open || e.x0 != endX || e.y0 != endY) {
            finish();
            const PathPoint p = Map(m, e.x0, e.y0);
            cairo_move_to(cr, p.x, p.y);
            firstCorner = corners.size();
            corners.push_back(p);
            startX = e.x0;
            startY = e.y0;
            open = true;
            first = p;
            const PathPoint toward = Map(m, e.curve ? e.cx : e.x1, e.curve ? e.cy : e.y1);
            firstToward = toward.x == p.x && toward.y == p.y ? Map(m, e.x1, e.y1) : toward;
        }
        const PathPoint to = Map(m, e.x1, e.y1);
        const PathPoint from = Map(m, e.x0, e.y0);
        lastFrom = from;
        last = to;
        if (e.curve) {
            const PathPoint c = Map(m, e.cx, e.cy);
            if (c.x != to.x || c.y != to.y) lastFrom = c;
            // Flattened as the fills are, so that a curved line lies along its fill's edge.
            const int steps =
                CurveSteps(Point{static_cast<double>(e.x0), static_cast<double>(e.y0)},
                           Point{static_cast<double>(e.cx), static_cast<double>(e.cy)},
                           Point{static_cast<double>(e.x1), static_cast<double>(e.y1)}, toDevice);
            FlattenQuad(Point{from.x, from.y}, Point{c.x, c.y}, Point{to.x, to.y}, steps,
                        [&](Point p) { cairo_line_to(cr, p.x, p.y); });
        } else {
            cairo_line_to(cr, to.x, to.y);
        }
        corners.push_back(to);
        endX = e.x1;
        endY = e.y1;
        any = true;
    }
    finish();
    return any;
}

// Whether every point of the line style's edges lands within cairo's coordinate range.
bool FitsOnScreen(const ShapeLayer& layer, std::uint16_t line, const Matrix& m) {
    auto fits = [&](double x, double y) {
        const double dx = m.MapX(x, y), dy = m.MapY(x, y);
        return std::fabs(dx) < kCoordinateLimit && std::fabs(dy) < kCoordinateLimit;
    };
    for (const ShapeEdge& e : layer.edges) {
        if (e.line == line && (!fits(e.x0, e.y0) || !fits(e.cx, e.cy) || !fits(e.x1, e.y1))) {
            return false;
        }
    }
    return true;
}

struct DeviceBox {
    int left, top, right, bottom;
};

// The output pixels the current path's stroke may touch: its extent grown by `pad` in the
// path's coordinates (for caps drawn apart from the stroke) and by a pixel.
DeviceBox StrokeBox(cairo_t* cr, double pad) {
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (double x : {x0 - pad, x1 + pad}) {
        for (double y : {y0 - pad, y1 + pad}) {
            double dx = x, dy = y;
            cairo_user_to_device(cr, &dx, &dy);
            left = std::min(left, dx);
            right = std::max(right, dx);
            top = std::min(top, dy);
            bottom = std::max(bottom, dy);
        }
    }
    auto pixel = [](double v) {
        return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
    };
    return {pixel(std::floor(left - 1)), pixel(std::floor(top - 1)), pixel(std::ceil(right + 1)),
            pixel(std::ceil(bottom + 1))};
}

// A gradient or bitmap line fill: the paint is shaded into the scratch canvas over the stroke's
// extent, at the same pixel positions, to be used as cairo's source.
bool ShadeLineFill(const DeviceBox& box, const FillStyle& fill, const DrawContext& dc,
                   Canvas& scratch) {
    const int left = std::clamp(box.left, 0, scratch.Width());
    const int top = std::clamp(box.top, 0, scratch.Height());
    const int right = std::clamp(box.right, 0, scratch.Width());
    const int bottom = std::clamp(box.bottom, 0, scratch.Height());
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

// Which part of a line an outline draws: the body of a straight edge (or of one chord of a
// curve) or a square cap, the body of a curve moved along its normals, or a round pen tip.
enum class OutlinePart { Body, CurvedBody, Tip };

using OutlineSink = std::function<void(const Outline&, OutlinePart)>;

// Calls out() with the outline of every part of a line style that is not its stroked path:
// with round joins, the body of each edge on its own and a pen tip where edges meet; the round
// and square caps of open ends. In the path's coordinates, h to either side. The outline is
// built for the round pen at its narrowest stretch on screen: curves and tips are flattened as
// they would be drawn at that scale, however much further the object's matrix stretches them
// along another axis. Under a pen the matrix stretches more one way than another, a curve is
// drawn as its chords, straight bodies joined by pen tips, rather than moved along its normals:
// each step's middle then stands a little further out on both sides, which the stretch
// magnifies on screen.
void ForEachOutline(const ShapeLayer& layer, std::uint16_t line, const LineStyle& style,
                    const Pen& pen, const Matrix& toDevice, const std::vector<PathEnd>& ends,
                    const std::vector<PathPoint>& corners, const OutlineSink& out) {
    const double h = pen.width / 2;
    double most = 0, narrowest = 0;
    StretchRange(pen.pen, most, narrowest);
    // A hairline is built in output pixels and flattened through the object's matrix.
    const Matrix flattening =
        pen.path == Matrix{} ? Matrix{narrowest, 0, 0, narrowest, 0, 0} : toDevice;
    const bool uneven = most > narrowest * (1 + 1e-9);
    auto body = [&](const Outline& o) { out(o, OutlinePart::Body); };
    if (style.join == LineStyle::Join::Round) {
        for (const ShapeEdge& e : layer.edges) {
            if (e.line != line) continue;
            const PathPoint from = Map(pen.path, e.x0, e.y0), to = Map(pen.path, e.x1, e.y1);
            const PathPoint c = Map(pen.path, e.cx, e.cy);
            const int steps =
                e.curve ? CurveSteps(Point{static_cast<double>(e.x0), static_cast<double>(e.y0)},
                                     Point{static_cast<double>(e.cx), static_cast<double>(e.cy)},
                                     Point{static_cast<double>(e.x1), static_cast<double>(e.y1)},
                                     flattening)
                        : 1;
            if (e.curve && uneven) {
                Point chordStart{from.x, from.y};
                int chord = 0;
                FlattenQuad(chordStart, {c.x, c.y}, {to.x, to.y}, steps, [&](Point p) {
                    EdgeOutline(chordStart, chordStart, p, false, h, 1, body);
                    if (++chord < steps) out(PenTipOutline(p, h, narrowest), OutlinePart::Tip);
                    chordStart = p;
                });
                continue;
            }
            EdgeOutline({from.x, from.y}, {c.x, c.y}, {to.x, to.y}, e.curve, h, steps,
                        [&](const Outline& o) {
                            out(o, e.curve ? OutlinePart::CurvedBody : OutlinePart::Body);
                        });
        }
        for (const PathPoint& at : corners) {
            out(PenTipOutline({at.x, at.y}, h, narrowest), OutlinePart::Tip);
        }
    }
    for (const PathEnd& end : ends) {
        const LineStyle::Cap cap = end.start ? style.startCap : style.endCap;
        const double nx = -end.dy * h, ny = end.dx * h;
        const double ux = end.dx * h, uy = end.dy * h;
        if (cap == LineStyle::Cap::Round) {
            out(PenTipOutline({end.at.x, end.at.y}, h, narrowest), OutlinePart::Tip);
        } else if (cap == LineStyle::Cap::Square) {
            out({{end.at.x + nx, end.at.y + ny},
                 {end.at.x + nx + ux, end.at.y + ny + uy},
                 {end.at.x - nx + ux, end.at.y - ny + uy},
                 {end.at.x - nx, end.at.y - ny}},
                OutlinePart::Body);
        }
    }
}

// Strokes the current path with caps and joins cairo does not draw as the player does: round
// ones are pen tips, and the starts and ends of open sub-paths may differ. The path stroked with
// butt caps (or, with round joins, the edges' bodies) and the other parts are united in an alpha
// mask, through which the source is painted once.
void StrokeWithShapedEnds(cairo_t* cr, const ShapeLayer& layer, std::uint16_t line,
                          const LineStyle& style, const Pen& pen, const Matrix& toDevice,
                          const std::vector<PathEnd>& ends, const std::vector<PathPoint>& corners) {
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (style.join == LineStyle::Join::Round) {
        cairo_new_path(cr);
    } else {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
    }
    ForEachOutline(layer, line, style, pen, toDevice, ends, corners,
                   [&](const Outline& outline, OutlinePart) {
                       cairo_move_to(cr, outline[0].x, outline[0].y);
                       for (const Point& p : outline) cairo_line_to(cr, p.x, p.y);
                       cairo_close_path(cr);
                       cairo_fill(cr);
                   });
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
}

// Aliased lines with round joins are filled as the player fills them: the outlines united by
// non-zero winding with each turned the same way, and a pixel taken when its centre is inside.
// The corners of curves' bodies are placed on a grid of 32nds of an output pixel first; the
// points of straight bodies and pen tips are placed as a fill's edges are.
void RasterizeOutlines(const ShapeLayer& layer, std::uint16_t line, const LineStyle& style,
                       const Pen& pen, const DrawContext& dc, const std::vector<PathEnd>& ends,
                       const std::vector<PathPoint>& corners, FillRasterizer& rasterizer,
                       Canvas& canvas) {
    constexpr double kOutlineGrid = 32;
    std::vector<Paint> paints(2);
    FillStyle solid;
    solid.color = style.color;
    paints[1].Setup(style.hasFill ? style.fill : solid, dc.toDevice, dc.colorTransform, dc.quality,
                    dc.mask);
    if (!paints[1].Visible()) return;
    rasterizer.Begin(canvas.Width(), canvas.Height(), dc.quality, true);
    std::vector<Point> device;
    auto place = [&](const Outline& o, OutlinePart part) {
        device.clear();
        double area = 0;
        for (const Point& p : o) {
            const double x = pen.pen.MapX(p.x, p.y), y = pen.pen.MapY(p.x, p.y);
            if (part != OutlinePart::CurvedBody) {
                device.push_back({x, y});
                continue;
            }
            auto snap = [](double v) { return std::floor(v * kOutlineGrid + 0.5) / kOutlineGrid; };
            device.push_back({snap(x), snap(y)});
        }
        for (std::size_t i = 0; i < device.size(); ++i) {
            const Point& a = device[i];
            const Point& b = device[(i + 1) % device.size()];
            area += a.x * b.y - b.x * a.y;
        }
        const std::uint16_t left = area > 0 ? 1 : 0;
        for (std::size_t i = 0; i < device.size(); ++i) {
            const Point& a = device[i];
            const Point& b = device[(i + 1) % device.size()];
            rasterizer.AddEdge(a.x, a.y, b.x, b.y, left, static_cast<std::uint16_t>(1 - left));
        }
    };
    ForEachOutline(layer, line, style, pen, dc.toDevice, ends, corners, place);
    rasterizer.Fill(canvas, paints);
}

}  // namespace

void DrawStrokes(const ShapeLayer& layer, const DrawContext& dc, Canvas& canvas, Canvas& scratch) {
    cairo_t* cr = nullptr;
    std::vector<PathEnd> ends;
    std::vector<PathPoint> corners;
    FillRasterizer rasterizer;
    for (std::size_t i = 0; i < layer.lines.size(); ++i) {
        const LineStyle& style = layer.lines[i];
        const auto line = static_cast<std::uint16_t>(i + 1);
        if (!cr) {
            cr = cairo_create(canvas.Surface());
            cairo_set_antialias(cr, dc.quality == RenderQuality::Low ? CAIRO_ANTIALIAS_NONE
                                                                     : CAIRO_ANTIALIAS_DEFAULT);
        }
        Pen pen = PenFor(style, dc);
        if (pen.path == Matrix{} && !FitsOnScreen(layer, line, dc.toDevice)) {
            // Beyond cairo's range the path is clamped in output pixels, which a pen in the
            // shape's space cannot be.
            double most = 0, least = 0;
            StretchRange(dc.toDevice, most, least);
            pen = {dc.toDevice, Matrix{}, std::clamp(pen.width * most, 1.0, kCoordinateLimit)};
        }
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        ends.clear();
        corners.clear();
        bool shaded = false;
        if (dc.mask) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
        } else if (style.hasFill && style.fill.type != FillStyle::Type::Solid) {
            shaded = true;
        } else {
            const Rgba c = dc.colorTransform.Apply(style.hasFill ? style.fill.color : style.color);
            cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        }
        const cairo_matrix_t penMatrix = CairoMatrix(pen.pen);
        cairo_set_matrix(cr, &penMatrix);
        if (!BuildPath(cr, layer, line, style, pen.path, dc.toDevice, ends, corners)) continue;
        if (dc.quality == RenderQuality::Low && style.join == LineStyle::Join::Round) {
            cairo_new_path(cr);
            cairo_surface_flush(canvas.Surface());
            RasterizeOutlines(layer, line, style, pen, dc, ends, corners, rasterizer, canvas);
            continue;
        }
        cairo_set_line_width(cr, pen.width);
        cairo_set_line_cap(cr, CairoCap(style.startCap));
        cairo_set_line_join(cr, CairoJoin(style.join));
        // The player's limit is how far the miter may reach past the corner in line widths;
        // cairo's is the whole miter's length, corner to corner, over the width.
        cairo_set_miter_limit(cr, 2 * std::max(1.0, style.miterLimit));
        const DeviceBox box = StrokeBox(cr, pen.width / 2);
        if (shaded) {
            scratch.Reset(canvas.Width(), canvas.Height());
            if (!ShadeLineFill(box, style.fill, dc, scratch)) continue;
            // The source is placed in output pixels, before the pen's matrix applies.
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, scratch.Surface(), 0, 0);
            cairo_set_matrix(cr, &penMatrix);
        }
        canvas.Touch(box.top, box.bottom);
        const bool roundEnds = !ends.empty() && (style.startCap == LineStyle::Cap::Round ||
                                                 style.endCap == LineStyle::Cap::Round);
        if (roundEnds || style.join == LineStyle::Join::Round ||
            (style.startCap != style.endCap && !ends.empty())) {
            StrokeWithShapedEnds(cr, layer, line, style, pen, dc.toDevice, ends, corners);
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
