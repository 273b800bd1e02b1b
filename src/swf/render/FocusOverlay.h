// The player's focus rectangle: a yellow band three output pixels wide just inside the focused
// object's bounds, drawn over everything else on the stage. The bounds are the object's box on
// the output, its edges rounded to the nearest pixel; the band keeps its width however the
// stage is scaled.
#pragma once

#include <optional>

#include "swf/DisplayTree.h"
#include "swf/Geometry.h"
#include "swf/render/Canvas.h"

namespace swf {

// Pixel edges: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where the rectangle goes for `object` drawn with `toDevice` (its twips to output pixels);
// nothing when it shows nothing.
std::optional<PixelBox> FocusRectangleBox(const DisplayObject& object, const Matrix& toDevice);

// Draws the band into the frame, cut to its edges. Writes pixels directly: flush cairo before.
void DrawFocusRectangle(const PixelBox& box, Canvas& frame);

}  // namespace swf
