// Static text: each run's glyph outlines filled in the run's colour.
#pragma once

#include "swf/Geometry.h"
#include "swf/render/Canvas.h"
#include "swf/render/ShapeDrawer.h"
#include "swf/vector/TextCharacter.h"

namespace swf {

// Where a glyph is drawn: the text's matrix to output pixels, then the glyph's scale and origin.
// The reference player places each glyph's origin on the nearest twentieth of a pixel; its
// aliased stems land a pixel over when the exact origin lies just short of a pixel centre.
Matrix GlyphToDevice(const Matrix& toText, double scale, double x, double y);

void DrawText(const TextCharacter& text, const DrawContext& dc, ShapeDrawer& drawer,
              Canvas& canvas);

}  // namespace swf
