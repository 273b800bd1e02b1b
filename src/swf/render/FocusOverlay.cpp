/*
 * Maps the object's content bounds to output pixels, rounds each edge to the nearest pixel, and
 * paints four opaque bands of kBandWidth pixels along the inside of that box. FillRows clips each
 * band to the canvas and records the rows it wrote; DrawFocusRectangle then marks the frame dirty.
 */
#include "swf/render/FocusOverlay.h"

#include <algorithm>
#include <cmath>

#include "swf/DisplayBounds.h"

namespace swf {

namespace {

constexpr int kBandWidth = 3;
constexpr std::uint32_t kYellow = 0xFFFFFF00;  // opaque, premultiplied ARGB

// Half-open rectangle clipped to the canvas; a rectangle wholly outside it writes and touches
// nothing.
void FillRows(Canvas& frame, int x0, int x1, int y0, int y1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, frame.Width());
    y0 = std::max(y0, 0);
    y1 = std::min(y1, frame.Height());
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) std::fill(frame.Row(y) + x0, frame.Row(y) + x1, kYellow);
    frame.Touch(y0, y1);
}

// Rounds half up; the clamp keeps the int conversion defined for huge finite coordinates.
int Round(double v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e9, 1e9));
}

}  // namespace

std::optional<PixelBox> FocusRectangleBox(const DisplayObject& object, const Matrix& toDevice) {
    const std::optional<Box> own = ContentBounds(object);
    if (!own) return std::nullopt;
    const Box b = MapBox(*own, toDevice);
    if (!std::isfinite(b.xMin) || !std::isfinite(b.yMin) || !std::isfinite(b.xMax) ||
        !std::isfinite(b.yMax))
        return std::nullopt;
    return PixelBox{Round(b.xMin), Round(b.yMin), Round(b.xMax), Round(b.yMax)};
}

void DrawFocusRectangle(const PixelBox& box, Canvas& frame) {
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return;
    const int inner = kBandWidth;
    // Each band is cut to the box, so a box thinner than two bands fills solid: rows 10 to 14 get
    // a top band 10..13 and a bottom band 11..14, overlapping in the same colour.
    FillRows(frame, box.x0, box.x1, box.y0, std::min(box.y0 + inner, box.y1));
    FillRows(frame, box.x0, box.x1, std::max(box.y1 - inner, box.y0), box.y1);
    FillRows(frame, box.x0, std::min(box.x0 + inner, box.x1), box.y0, box.y1);
    FillRows(frame, std::max(box.x1 - inner, box.x0), box.x1, box.y0, box.y1);
    frame.MarkDirty();
}

}  // namespace swf
