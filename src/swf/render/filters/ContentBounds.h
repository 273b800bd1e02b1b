// Where an object's content lies in output pixels: the union of its characters' bounds
// rectangles, as the reference player measures a clip before caching it as a bitmap.
#pragma once

#include <optional>

#include "swf/DisplayTree.h"

namespace swf {

struct DeviceBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Nothing for an object with nothing to measure (an empty sprite).
std::optional<DeviceBox> ContentBounds(const DisplayObject& obj, const Matrix& toDevice);

// The matrix a cached bitmap draws its content with: the content keeps its place relative to
// the bitmap, whose corner moves to the nearest whole output pixel.
Matrix CachedBitmapMatrix(const DisplayObject& obj, const Matrix& toDevice);

}  // namespace swf
