/*
 * Computes a morph shape at a ratio by interpolating between its start and end states with t =
 * ratio / 65535. Styles pair by index and edges by position. Start styles with no end partner are
 * kept unchanged, while edges beyond the shorter list are dropped. Coordinates and widths are
 * rounded to the nearest integer, and colour channels and gradient ratios are truncated.
 */
#include "swf/vector/MorphShapeCharacter.h"

#include <cmath>

namespace swf {

namespace {

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

std::int32_t LerpInt(std::int32_t a, std::int32_t b, double t) {
    // lround rounds halves away from zero: 100 to 201 at t = 0.5 gives 150.5, stored as 151.
    return static_cast<std::int32_t>(std::lround(Lerp(a, b, t)));
}

// Colour channels and gradient ratios between the two ends are cut down, not rounded, as the
// reference player does: red 255 to 0 at two thirds is 84.99, drawn as 84.
std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, double t) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(Lerp(a, b, t)), 0.0, 255.0));
}

Rgba LerpColor(Rgba a, Rgba b, double t) {
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t),
            LerpByte(a.a, b.a, t)};
}

Matrix LerpMatrix(const Matrix& a, const Matrix& b, double t) {
    return {Lerp(a.a, b.a, t), Lerp(a.b, b.b, t),   Lerp(a.c, b.c, t),
            Lerp(a.d, b.d, t), Lerp(a.tx, b.tx, t), Lerp(a.ty, b.ty, t)};
}

FillStyle LerpFill(const FillStyle& a, const FillStyle& b, double t) {
    // Type, bitmap and repeat settings come from the start style; gradient stops beyond the
    // shorter list keep their start values.
    FillStyle f = a;
    f.color = LerpColor(a.color, b.color, t);
    f.matrix = LerpMatrix(a.matrix, b.matrix, t);
    const std::size_t stops = std::min(a.gradient.stops.size(), b.gradient.stops.size());
    for (std::size_t i = 0; i < stops; ++i) {
        f.gradient.stops[i].ratio =
            LerpByte(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio, t);
        f.gradient.stops[i].color =
            LerpColor(a.gradient.stops[i].color, b.gradient.stops[i].color, t);
    }
    f.gradient.focalPoint = Lerp(a.gradient.focalPoint, b.gradient.focalPoint, t);
    return f;
}

}  // namespace

ShapeGeometry MorphShapeCharacter::At(std::uint16_t ratio) const {
    const double t = ratio / 65535.0;
    ShapeGeometry g;
    ShapeLayer& layer = g.layers.emplace_back();
    layer.fills = start_.fills;
    for (std::size_t i = 0; i < layer.fills.size() && i < endStyles_.fills.size(); ++i) {
        layer.fills[i] = LerpFill(start_.fills[i], endStyles_.fills[i], t);
    }
    layer.lines = start_.lines;
    for (std::size_t i = 0; i < layer.lines.size() && i < endStyles_.lines.size(); ++i) {
        LineStyle& l = layer.lines[i];
        const LineStyle& e = endStyles_.lines[i];
        // Widths round like coordinates: 20 to 45 at t = 0.5 gives 32.5, stored as 33.
        l.width = static_cast<std::uint16_t>(LerpInt(l.width, e.width, t));
        l.color = LerpColor(l.color, e.color, t);
        if (l.hasFill) l.fill = LerpFill(l.fill, e.fill, t);
    }
    const std::size_t count = std::min(start_.edges.size(), endEdges_.size());
    layer.edges.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ShapeEdge& s = start_.edges[i];
        const ShapeEdge& e = endEdges_[i];
        ShapeEdge edge = s;
        edge.x0 = LerpInt(s.x0, e.x0, t);
        edge.y0 = LerpInt(s.y0, e.y0, t);
        edge.cx = LerpInt(s.cx, e.cx, t);
        edge.cy = LerpInt(s.cy, e.cy, t);
        edge.x1 = LerpInt(s.x1, e.x1, t);
        edge.y1 = LerpInt(s.y1, e.y1, t);
        // Straight edges store their control point at the midpoint, so pairing a straight edge
        // with a curve still interpolates to a valid quadratic. The start edge's style indices are
        // kept.
        edge.curve = s.curve || e.curve;
        layer.edges.push_back(edge);
    }
    return g;
}

Rect MorphShapeCharacter::BoundsAt(std::uint16_t ratio) const {
    const double t = ratio / 65535.0;
    return {LerpInt(startBounds_.xMin, endBounds_.xMin, t),
            LerpInt(startBounds_.xMax, endBounds_.xMax, t),
            LerpInt(startBounds_.yMin, endBounds_.yMin, t),
            LerpInt(startBounds_.yMax, endBounds_.yMax, t)};
}

}  // namespace swf
