/*
 * Turns script drawing calls into ShapeGeometry layers that the shape drawer and hit test read
 * like any file shape. While a fill is open, each edge is marked with fill 1 and followed by a
 * provisional closing edge back to the contour's start. The next edge first removes that closing
 * edge, so it is always last in the last layer. MoveTo and EndFill make the closing edge final
 * instead. Line styles are copied into a layer's list the first time an edge in that layer uses
 * them.
 */
#include "swf/DrawingShape.h"

#include <algorithm>
#include <limits>

namespace swf {

void DrawingShape::BeginFill(const FillStyle& fill) {
    // The previous fill is closed before the new layer is pushed, because closing edges go into
    // the last layer.
    EndFill();
    ShapeLayer layer;
    layer.fills.push_back(fill);
    geometry_.layers.push_back(std::move(layer));
    // The new layer has no lines, so the current style must be added to it again when next used.
    lineInLayer_ = 0;
    filling_ = true;
    startX_ = penX_;
    startY_ = penY_;
}

void DrawingShape::EndFill() {
    if (!filling_) return;
    DropClosingEdge();
    AddClosingEdge(true);
    filling_ = false;
}

void DrawingShape::SetLineStyle(const std::optional<LineStyle>& line) {
    line_ = line;
    // The next stroked edge appends this style as a new entry; an empty style makes edges
    // unstroked.
    lineInLayer_ = 0;
}

void DrawingShape::SetLineFill(const FillStyle& fill) {
    // Ignored when no line style is set.
    if (!line_) return;
    line_->hasFill = true;
    line_->fill = fill;
    lineInLayer_ = 0;
}

void DrawingShape::MoveTo(std::int32_t x, std::int32_t y) {
    // Moving with a fill open closes the current contour for good; the fill stays open and a new
    // contour starts at the target.
    if (filling_) {
        DropClosingEdge();
        AddClosingEdge(true);
    }
    penX_ = startX_ = x;
    penY_ = startY_ = y;
}

void DrawingShape::LineTo(std::int32_t x, std::int32_t y) {
    ShapeEdge e;
    e.x0 = penX_;
    e.y0 = penY_;
    e.x1 = x;
    e.y1 = y;
    // A straight edge keeps its control point at the midpoint; the sum is taken in 64 bits so two
    // large int32 coordinates cannot overflow.
    e.cx = static_cast<std::int32_t>((static_cast<std::int64_t>(penX_) + x) / 2);
    e.cy = static_cast<std::int32_t>((static_cast<std::int64_t>(penY_) + y) / 2);
    e.line = LineIndex();
    AddEdge(e);
}

void DrawingShape::CurveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
    ShapeEdge e;
    e.x0 = penX_;
    e.y0 = penY_;
    e.cx = cx;
    e.cy = cy;
    e.x1 = x;
    e.y1 = y;
    e.curve = true;
    e.line = LineIndex();
    AddEdge(e);
}

void DrawingShape::Clear() {
    *this = DrawingShape();
}

void DrawingShape::AddEdge(ShapeEdge edge) {
    // Must run before the push, or the new edge would land after the old closing edge and that
    // edge could not be popped.
    DropClosingEdge();
    penX_ = edge.x1;
    penY_ = edge.y1;
    if (filling_) edge.fill0 = 1;
    const bool degenerate = edge.x0 == edge.x1 && edge.y0 == edge.y1 && edge.cx == edge.x0 &&
                            edge.cy == edge.y0 && edge.line == 0;
    // A move with neither a fill nor a line leaves nothing to draw.
    if ((edge.fill0 != 0 || edge.line != 0) && !degenerate) LayerForLines().edges.push_back(edge);
    // Re-closes the outline from the new pen position, so a fill that is never ended is still
    // closed.
    if (filling_) AddClosingEdge(false);
}

void DrawingShape::DropClosingEdge() {
    if (!provisionalClose_) return;
    // Relies on the provisional closing edge being the last edge of the last layer.
    geometry_.layers.back().edges.pop_back();
    provisionalClose_ = false;
}

void DrawingShape::AddClosingEdge(bool keep) {
    // Nothing to add when the contour is already back at its start; no provisional edge is then
    // left to drop.
    if (penX_ == startX_ && penY_ == startY_) return;
    ShapeEdge e;
    e.x0 = penX_;
    e.y0 = penY_;
    e.x1 = startX_;
    e.y1 = startY_;
    e.cx = static_cast<std::int32_t>((static_cast<std::int64_t>(penX_) + startX_) / 2);
    e.cy = static_cast<std::int32_t>((static_cast<std::int64_t>(penY_) + startY_) / 2);
    e.fill0 = 1;
    // The closing edge is stroked with the line style in force, like any drawn edge.
    e.line = LineIndex();
    geometry_.layers.back().edges.push_back(e);
    provisionalClose_ = !keep;
    if (keep) {
        penX_ = startX_;
        penY_ = startY_;
    }
}

ShapeLayer& DrawingShape::LayerForLines() {
    // Lines drawn before any fill get a layer without fills of their own.
    if (geometry_.layers.empty()) geometry_.layers.emplace_back();
    return geometry_.layers.back();
}

std::uint16_t DrawingShape::LineIndex() {
    if (!line_) return 0;
    ShapeLayer& layer = LayerForLines();
    if (lineInLayer_ == 0) {
        layer.lines.push_back(*line_);
        // The stored index is 1-based, matching the edge's line field, where 0 means none.
        lineInLayer_ = static_cast<std::uint16_t>(layer.lines.size());
    }
    return lineInLayer_;
}

Rect DrawingShape::Bounds() const {
    double xMin = std::numeric_limits<double>::max(), yMin = xMin;
    double xMax = std::numeric_limits<double>::lowest(), yMax = xMax;
    bool any = false;
    for (const ShapeLayer& layer : geometry_.layers) {
        for (const ShapeEdge& e : layer.edges) {
            // Each point is widened by half the stroke width on both axes.
            const double half = e.line > 0 && e.line <= layer.lines.size()
                                    ? layer.lines[e.line - 1].width / 2.0
                                    : 0;
            auto add = [&](double x, double y) {
                xMin = std::min(xMin, x - half);
                xMax = std::max(xMax, x + half);
                yMin = std::min(yMin, y - half);
                yMax = std::max(yMax, y + half);
            };
            add(e.x0, e.y0);
            add(e.x1, e.y1);
            if (e.curve) {
                // The curve's extremes lie within its control polygon; take the extreme points
                // on each axis where the derivative vanishes.
                auto extreme = [](double p0, double p1, double p2) {
                    // The axis extreme of a quadratic lies at t = (p0 - p1) / (p0 - 2p1 + p2). For
                    // 0, 100, 0 that gives t = 0.5 and the value 50. A zero denominator means the
                    // axis has no turning point.
                    const double denom = p0 - 2 * p1 + p2;
                    if (denom == 0) return -1.0;
                    return (p0 - p1) / denom;
                };
                for (double t : {extreme(e.x0, e.cx, e.x1), extreme(e.y0, e.cy, e.y1)}) {
                    if (t <= 0 || t >= 1) continue;
                    const double u = 1 - t;
                    add(u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1,
                        u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1);
                }
            }
            any = true;
        }
    }
    // With no edges the result is all zero, as the header promises.
    if (!any) return {};
    auto clamp = [](double v) {
        // Keeps extremes widened past the int32 range from wrapping when converted.
        return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    return {clamp(xMin), clamp(xMax), clamp(yMin), clamp(yMax)};
}

}  // namespace swf
