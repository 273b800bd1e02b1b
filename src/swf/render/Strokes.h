// The strokes of a shape layer, drawn with cairo; aliased lines with round joins are filled as
// outlines by the fill rasterizer.
#pragma once

#include "swf/render/Canvas.h"
#include "swf/render/ShapeDrawer.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

// Strokes each line style's edges in style order, with a pen in the shape's own space: the
// object's transform scales, skews and rotates a line's width with its outline. Lines thinner
// than one output pixel are drawn one pixel wide, as the reference player draws hairlines. Gradient
// and bitmap line fills are shaded into scratch, a canvas kept between calls.
void DrawStrokes(const ShapeLayer& layer, const DrawContext& dc, Canvas& canvas, Canvas& scratch);

}  // namespace swf
