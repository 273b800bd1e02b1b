/*
 * Builds a scale-9 map for each axis from a sprite's bounds, grid lines and own matrix, and
 * rewrites shape geometry through it into the parent's twips. Each edge is placed into sprite
 * space, cut where it crosses any grid line, and each piece's ends and control point are mapped
 * and rounded to whole twips. Fills keep the unsliced own * placement mapping, and SlicedToDevice
 * divides that same product out of the shape's device matrix so sliced geometry is not scaled
 * twice.
 */
#include "swf/render/NineSlice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "swf/Movie.h"
#include "swf/render/filters/ContentBounds.h"

namespace swf {

namespace {

// Matrices written by authoring tools carry rounding skew; up to this much still slices.
constexpr double kMaxSkew = 1.0 / 4096;

// Corners keep their unscaled size and the centre takes what the scaled length leaves: bounds
// 0..400 with grid 100..300 at scale 2 give length 800, corners 200, centreScale 600 / 200 = 3; at
// scale 0.25 the length 100 cannot hold the corners, so they shrink by 0.5 and the centre
// collapses to nothing.
std::optional<SliceAxis> MakeAxis(std::int32_t lo, std::int32_t gridLo, std::int32_t gridHi,
                                  std::int32_t hi, double scale, double translate) {
    if (!(lo < gridLo && gridLo < gridHi && gridHi < hi)) return std::nullopt;
    SliceAxis axis{double(lo), double(gridLo), double(gridHi), double(hi)};
    axis.start = scale * lo + translate;
    const double size = scale * (double(hi) - lo);
    const double corners = (double(gridLo) - lo) + (double(hi) - gridHi);
    if (corners > size) {
        axis.cornerScale = size / corners;
        axis.centreScale = 0;
    } else {
        axis.centreScale = (size - corners) / (double(gridHi) - gridLo);
    }
    return axis;
}

// Clamped to half the int32 range before rounding, so a huge mapped coordinate still converts to a
// defined value.
std::int32_t ToTwips(double v) {
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max() / 2;
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -kLimit, kLimit)));
}

struct Quad {
    Point p0, c, p1;

    Point At(double t) const {
        const double u = 1 - t;
        return {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
    }
    // Control point of the piece between t0 and t1: the start plus half the piece's length
    // along the tangent.
    Point Control(double t0, double t1) const {
        // The tangent at t0 is 2 * (u * (c - p0) + t0 * (p1 - c)); going half the piece's
        // parameter length k along it gives the control point, so t0 = 0, t1 = 1 returns c itself.
        const Point s = At(t0);
        const double k = t1 - t0, u = 1 - t0;
        return {s.x + k * (u * (c.x - p0.x) + t0 * (p1.x - c.x)),
                s.y + k * (u * (c.y - p0.y) + t0 * (p1.y - c.y))};
    }
};

// Parameters in (0, 1) where one coordinate of the curve (v0, vc, v1) equals `line`.
int Crossings(double v0, double vc, double v1, double line, double* out) {
    // Solves a2 t^2 + a1 t + a0 = 0, treating a near-zero a2 as a straight line; roots within 1e-9
    // of either end are dropped because 0 and 1 are split points already. At most two are written,
    // in no set order.
    const double a2 = v0 - 2 * vc + v1, a1 = 2 * (vc - v0), a0 = v0 - line;
    double roots[2];
    int n = 0;
    if (std::fabs(a2) < 1e-9) {
        if (a1 != 0) roots[n++] = -a0 / a1;
    } else {
        const double disc = a1 * a1 - 4 * a2 * a0;
        if (disc >= 0) {
            const double sq = std::sqrt(disc);
            roots[n++] = (-a1 - sq) / (2 * a2);
            roots[n++] = (-a1 + sq) / (2 * a2);
        }
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (roots[i] > 1e-9 && roots[i] < 1 - 1e-9) out[kept++] = roots[i];
    }
    return kept;
}

std::optional<Matrix> Inverse(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    return Matrix{m.d / det,
                  -m.b / det,
                  -m.c / det,
                  m.a / det,
                  (m.c * m.ty - m.d * m.tx) / det,
                  (m.b * m.tx - m.a * m.ty) / det};
}

}  // namespace

// Picks the near-corner, centre or far-corner segment by `region` and applies it linearly to v:
// with the axis above and start 0, v = 350 maps to 100 + 200 * 3 + 50 = 750.
double SliceAxis::MapIn(double v, double region) const {
    if (region <= gridLo) return start + (v - lo) * cornerScale;
    const double centreStart = start + (gridLo - lo) * cornerScale;
    if (region <= gridHi) return centreStart + (v - gridLo) * centreScale;
    return centreStart + (gridHi - gridLo) * centreScale + (v - gridHi) * cornerScale;
}

std::optional<NineSlice> NineSlice::Make(const Rect& grid, const Rect& bounds, const Matrix& own) {
    // Flips and skew past kMaxSkew are refused; smaller skew is then ignored, since the axes use
    // only a, d, tx and ty.
    if (own.a <= 0 || own.d <= 0 || std::fabs(own.b) > kMaxSkew || std::fabs(own.c) > kMaxSkew) {
        return std::nullopt;
    }
    auto x = MakeAxis(bounds.xMin, grid.xMin, grid.xMax, bounds.xMax, own.a, own.tx);
    auto y = MakeAxis(bounds.yMin, grid.yMin, grid.yMax, bounds.yMax, own.d, own.ty);
    if (!x || !y) return std::nullopt;
    NineSlice slice;
    slice.x_ = *x;
    slice.y_ = *y;
    slice.own_ = own;
    return slice;
}

std::optional<NineSlice> NineSlice::For(const DisplayObject& obj) {
    const auto* sprite = dynamic_cast<const SpriteCharacter*>(obj.character.get());
    if (!sprite || !sprite->ScalingGrid()) return std::nullopt;
    // Bounds in the sprite's own space, widened outward to whole twips.
    const auto box = ContentBounds(obj, Matrix{});
    if (!box) return std::nullopt;
    const Rect bounds{static_cast<std::int32_t>(std::floor(box->xMin)),
                      static_cast<std::int32_t>(std::ceil(box->xMax)),
                      static_cast<std::int32_t>(std::floor(box->yMin)),
                      static_cast<std::int32_t>(std::ceil(box->yMax))};
    return Make(*sprite->ScalingGrid(), bounds, obj.matrix);
}

std::optional<Matrix> NineSlice::SlicedToDevice(const Matrix& shapeToDevice,
                                                const Matrix& placement) const {
    const auto fromParent = Inverse(own_ * placement);
    if (!fromParent) return std::nullopt;
    return shapeToDevice * *fromParent;
}

void NineSlice::Slice(const ShapeGeometry& shape, const Matrix& placement,
                      ShapeGeometry& out) const {
    out.nonZeroWinding = shape.nonZeroWinding;
    out.layers.resize(shape.layers.size());
    const Matrix fillMap = own_ * placement;
    // Strokes take the placement's area scale but not the sprite's own matrix, so the sprite's
    // scaling leaves their width alone; the result is clamped to the 16-bit width field.
    const double lineScale =
        std::sqrt(std::fabs(placement.a * placement.d - placement.b * placement.c));
    for (std::size_t i = 0; i < shape.layers.size(); ++i) {
        const ShapeLayer& src = shape.layers[i];
        ShapeLayer& dst = out.layers[i];
        dst.fills = src.fills;
        for (FillStyle& f : dst.fills) f.matrix = fillMap * f.matrix;
        dst.lines = src.lines;
        for (LineStyle& l : dst.lines) {
            l.width = static_cast<std::uint16_t>(
                std::clamp(std::lround(l.width * lineScale), 0L, long{UINT16_MAX}));
            l.fill.matrix = fillMap * l.fill.matrix;
        }
        dst.edges.clear();
        for (const ShapeEdge& e : src.edges) SliceEdge(e, placement, dst.edges);
    }
}

void NineSlice::SliceEdge(const ShapeEdge& e, const Matrix& placement,
                          std::vector<ShapeEdge>& out) const {
    auto place = [&](double x, double y) -> Point {
        return {placement.MapX(x, y), placement.MapY(x, y)};
    };
    const Quad q{place(e.x0, e.y0), place(e.cx, e.cy), place(e.x1, e.y1)};
    // Room for the start, two crossings for each of the four grid lines, and the end.
    std::array<double, 10> ts{};
    int n = 0;
    ts[n++] = 0;
    for (double line : {x_.gridLo, x_.gridHi}) n += Crossings(q.p0.x, q.c.x, q.p1.x, line, &ts[n]);
    for (double line : {y_.gridLo, y_.gridHi}) n += Crossings(q.p0.y, q.c.y, q.p1.y, line, &ts[n]);
    std::sort(ts.begin() + 1, ts.begin() + n);
    ts[n++] = 1;

    // Each split point is mapped once, so the pieces on either side of it meet exactly.
    Point from = Map(q.p0.x, q.p0.y);
    for (int k = 0; k + 1 < n; ++k) {
        const double t0 = ts[k], t1 = ts[k + 1];
        // Pieces shorter than 1e-9 (a doubled root, or an x and a y line crossed at once) are
        // skipped and `from` carries over, but the last piece is always emitted so the edge
        // reaches its end.
        if (t1 - t0 < 1e-9 && k + 2 < n) continue;
        const Point end = k + 2 == n ? Map(q.p1.x, q.p1.y) : Map(q.At(t1).x, q.At(t1).y);
        const Point mid = q.At((t0 + t1) / 2);
        const Point c = q.Control(t0, t1);
        ShapeEdge piece = e;
        piece.x0 = ToTwips(from.x);
        piece.y0 = ToTwips(from.y);
        piece.x1 = ToTwips(end.x);
        piece.y1 = ToTwips(end.y);
        // The control point is mapped with the segment its piece's midpoint lies in, since the
        // point itself may fall across a grid line the piece never crosses; a straight edge takes
        // the midpoint of its mapped ends instead.
        if (e.curve) {
            piece.cx = ToTwips(x_.MapIn(c.x, mid.x));
            piece.cy = ToTwips(y_.MapIn(c.y, mid.y));
        } else {
            piece.cx = ToTwips((from.x + end.x) / 2);
            piece.cy = ToTwips((from.y + end.y) / 2);
        }
        out.push_back(piece);
        from = end;
    }
}

}  // namespace swf
