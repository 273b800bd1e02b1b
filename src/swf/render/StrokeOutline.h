// Outlines of strokes as polygons to fill: the body of each edge on its own, and round pen tips
// for the joins and caps between them.
#pragma once

#include <functional>
#include <vector>

#include "swf/Geometry.h"
#include "swf/render/Flatten.h"

namespace swf {

using Outline = std::vector<Point>;

// Calls out() with the outline of a stretch of line h to either side of p0 to p1: a rectangle
// when straight, else the curve (control point c) moved h along its normals to either side,
// each side flattened in `steps` equal steps as the centre line would be.
void EdgeOutline(Point p0, Point c, Point p1, bool curve, double h, int steps,
                 const std::function<void(const Outline&)>& out);

// A round pen tip of radius r centred on `at` as the player draws one: eight quadratic arcs
// between the angles 22.5° + k 45°, their control points where the tangents at the arc ends
// meet, so that it bulges past the true circle by 0.3 % on the axes and the diagonals. Each
// arc is flattened in equal steps about a pixel of arc long at `scale` output pixels per unit:
// the pen's narrowest stretch, so that a pen the object's matrix squashes or stretches gets the
// steps of the round pen at its narrowest, not more along its long side. A small tip, of four
// steps per arc or fewer, has its steps' ends on the circle itself, at equal angles.
Outline PenTipOutline(Point at, double r, double scale);

}  // namespace swf
