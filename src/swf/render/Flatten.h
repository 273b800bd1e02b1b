// Quadratic curves to straight segments.
#pragma once

#include <algorithm>
#include <cmath>

#include "swf/Geometry.h"

namespace swf {

struct Point {
    double x = 0, y = 0;
};

// How many equal steps of the curve's parameter keep every segment within tolerance of the
// curve, in the units of the points: a curve strays from its chord by a quarter of p0 - 2c + p1
// measured across the chord, and n steps divide that by n * n. Counting across the chord, not
// along it, matches the reference player's aliased edges more often. Bounded so that a huge
// curve cannot stall a frame.
inline int FlattenSteps(Point p0, Point c, Point p1, double tolerance) {
    const double ddx = p0.x - 2 * c.x + p1.x;
    const double ddy = p0.y - 2 * c.y + p1.y;
    const double chx = p1.x - p0.x, chy = p1.y - p0.y;
    const double chord = std::sqrt(chx * chx + chy * chy);
    const double dd =
        chord > 0 ? std::fabs(ddx * chy - ddy * chx) / chord : std::sqrt(ddx * ddx + ddy * ddy);
    if (!std::isfinite(dd) || dd <= 4 * tolerance) return 1;
    return static_cast<int>(std::min(256.0, std::ceil(std::sqrt(dd / (4 * tolerance)))));
}

// Steps for a curve of a shape (points in the shape's units) drawn through toDevice: finely
// enough on screen and in the shape's own units, whichever needs more. The reference player
// draws small glyphs and shapes scaled down closer to their true curves than a tolerance in
// pixels alone would, and strokes through the same steps. The shape's units never ask for more
// than a thousandth of a pixel, so that a large drawing shown small costs a bounded number of
// edges. A curve whose ends lie within a pixel of each other on screen (a thin spike out and
// back) gets at most two steps however far it reaches: the reference player draws such a spike
// as one triangle.
inline int CurveSteps(Point p0, Point c, Point p1, const Matrix& toDevice) {
    constexpr double kFlatness = 0.1;          // output pixels
    constexpr double kFinestFlatness = 0.001;  // output pixels
    constexpr double kShapeFlatness = 2.0;     // shape units (twips; a glyph's em square units)
    constexpr int kSpikeSteps = 2;
    auto map = [&](Point p) { return Point{toDevice.MapX(p.x, p.y), toDevice.MapY(p.x, p.y)}; };
    const Point d0 = map(p0), dc = map(c), d1 = map(p1);
    const int steps = std::max(FlattenSteps(d0, dc, d1, kFlatness),
                               std::min(FlattenSteps(p0, c, p1, kShapeFlatness),
                                        FlattenSteps(d0, dc, d1, kFinestFlatness)));
    const double chx = d1.x - d0.x, chy = d1.y - d0.y;
    return chx * chx + chy * chy < 1 ? std::min(steps, kSpikeSteps) : steps;
}

// Calls emit(point) for each segment end after p0, in `steps` equal steps of the parameter.
template <class Emit>
void FlattenQuad(Point p0, Point c, Point p1, int steps, Emit&& emit) {
    const int n = std::clamp(steps, 1, 256);
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1 - t;
        emit(Point{u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                   u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
    }
    emit(p1);
}

// As FlattenQuad, for a filled curve in the shape's own units: the points between the ends are
// rounded to whole units (half up), as the reference player computes them. Which pixel centres
// lying within a fraction of a pixel of the flattened curve a fill takes follows from that.
template <class Emit>
void FlattenQuadToUnits(Point p0, Point c, Point p1, int steps, Emit&& emit) {
    const int n = std::clamp(steps, 1, 256);
    int i = 0;
    FlattenQuad(p0, c, p1, n, [&](Point p) {
        emit(++i < n ? Point{std::floor(p.x + 0.5), std::floor(p.y + 0.5)} : p);
    });
}

}  // namespace swf
