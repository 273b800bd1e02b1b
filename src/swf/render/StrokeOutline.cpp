#include "swf/render/StrokeOutline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace swf {

namespace {

// One side of a curve's outline: the curve p0, c, p1 moved h along its left normal, as a curve
// whose control point is where the moved end tangents meet. False when the end tangents turn
// too far for that curve to follow the moved one.
bool OffsetCurve(Point p0, Point c, Point p1, double h, Point& a, Point& oc, Point& b) {
    const double l0 = std::hypot(c.x - p0.x, c.y - p0.y);
    const double l1 = std::hypot(p1.x - c.x, p1.y - c.y);
    if (!(l0 > 1e-9) || !(l1 > 1e-9)) return false;
    const double d0x = (c.x - p0.x) / l0, d0y = (c.y - p0.y) / l0;
    const double d1x = (p1.x - c.x) / l1, d1y = (p1.y - c.y) / l1;
    const double cross = d0x * d1y - d0y * d1x;
    if (d0x * d1x + d0y * d1y < 0.5 || std::fabs(cross) < 1e-9) return false;
    a = {p0.x - d0y * h, p0.y + d0x * h};
    b = {p1.x - d1y * h, p1.y + d1x * h};
    const double s = ((b.x - a.x) * d1y - (b.y - a.y) * d1x) / cross;
    oc = {a.x + s * d0x, a.y + s * d0y};
    return true;
}

// The outline of a curve that bends too far for moved curves: each flattened point moved h
// along the curve's normal there, to either side.
Outline NormalOutline(Point p0, Point c, Point p1, double h, int steps) {
    Outline left, right;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps, u = 1 - t;
        const double x = u * u * p0.x + 2 * u * t * c.x + t * t * p1.x;
        const double y = u * u * p0.y + 2 * u * t * c.y + t * t * p1.y;
        double dx = u * (c.x - p0.x) + t * (p1.x - c.x), dy = u * (c.y - p0.y) + t * (p1.y - c.y);
        const double length = std::hypot(dx, dy);
        if (length > 0) {
            dx /= length;
            dy /= length;
        }
        left.push_back({x - dy * h, y + dx * h});
        right.push_back({x + dy * h, y - dx * h});
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}

void CurveOutline(Point p0, Point c, Point p1, double h, int steps, int depth,
                  const std::function<void(const Outline&)>& out) {
    Point a, ac, ab, b, bc, bb;
    if (!OffsetCurve(p0, c, p1, h, a, ac, ab) || !OffsetCurve(p1, c, p0, h, b, bc, bb)) {
        if (depth == 0) {
            out(NormalOutline(p0, c, p1, h, steps));
            return;
        }
        // Halved at its middle, each half turning less.
        const Point q0{(p0.x + c.x) / 2, (p0.y + c.y) / 2}, q1{(c.x + p1.x) / 2, (c.y + p1.y) / 2};
        const Point mid{(q0.x + q1.x) / 2, (q0.y + q1.y) / 2};
        const int half = std::max(1, (steps + 1) / 2);
        CurveOutline(p0, q0, mid, h, half, depth - 1, out);
        CurveOutline(mid, q1, p1, h, half, depth - 1, out);
        return;
    }
    Outline outline{a};
    FlattenQuad(a, ac, ab, steps, [&](Point p) { outline.push_back(p); });
    outline.push_back(b);
    FlattenQuad(b, bc, bb, steps, [&](Point p) { outline.push_back(p); });
    out(outline);
}

}  // namespace

void EdgeOutline(Point p0, Point c, Point p1, bool curve, double h, int steps,
                 const std::function<void(const Outline&)>& out) {
    const bool bent = (c.x != p0.x || c.y != p0.y) && (c.x != p1.x || c.y != p1.y);
    if (curve && bent) {
        CurveOutline(p0, c, p1, h, steps, 4, out);
        return;
    }
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y);
    if (!(length > 1e-9)) return;
    const double nx = -(p1.y - p0.y) / length * h, ny = (p1.x - p0.x) / length * h;
    out({{p0.x + nx, p0.y + ny},
         {p1.x + nx, p1.y + ny},
         {p1.x - nx, p1.y - ny},
         {p0.x - nx, p0.y - ny}});
}

Outline PenTipOutline(Point at, double r, double scale) {
    constexpr double kStepLength = 1;  // output pixels of arc
    // Tips with this many steps per arc or fewer have their points on the circle itself.
    constexpr int kMostStepsOnCircle = 4;
    const double step = std::numbers::pi / 4;
    const double reach = r / std::cos(step / 2);
    const double arc = r * scale * step;
    const int steps = std::isfinite(arc)
                          ? static_cast<int>(std::clamp(std::ceil(arc / kStepLength), 1.0, 256.0))
                          : 1;
    auto onCircle = [&](double radius, double angle) {
        return Point{at.x + radius * std::cos(angle), at.y + radius * std::sin(angle)};
    };
    Point p0 = onCircle(r, -step / 2);
    Outline outline{p0};
    for (int i = 0; i < 8; ++i) {
        const Point c = onCircle(reach, i * step);
        const Point p1 = onCircle(r, (i + 0.5) * step);
        if (steps <= kMostStepsOnCircle) {
            for (int k = 1; k <= steps; ++k) {
                outline.push_back(onCircle(r, (i - 0.5 + static_cast<double>(k) / steps) * step));
            }
        } else {
            FlattenQuad(p0, c, p1, steps, [&](Point p) { outline.push_back(p); });
        }
        p0 = p1;
    }
    outline.pop_back();  // back at the start
    return outline;
}

}  // namespace swf
