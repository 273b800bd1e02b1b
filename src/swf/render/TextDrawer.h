// Static text: each run's glyph outlines filled in the run's colour.
#pragma once

#include "swf/render/Canvas.h"
#include "swf/render/ShapeDrawer.h"
#include "swf/vector/TextCharacter.h"

namespace swf {

void DrawText(const TextCharacter& text, const DrawContext& dc, ShapeDrawer& drawer,
              Canvas& canvas);

}  // namespace swf
