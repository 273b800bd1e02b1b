// The area display objects cover, in twips: what scripts read as a clip's width, height and
// bounds. Shapes, morphs at their ratio, texts, what scripts drew, and sprites' children through
// their matrices.
#pragma once

#include <optional>

#include "swf/DisplayTree.h"
#include "swf/Geometry.h"

namespace swf {

// A rectangle in twips as doubles, so that transformed corners are not rounded.
struct Box {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The box holding `box` mapped by `m`.
Box MapBox(const Box& box, const Matrix& m);
// What `object` covers in its own coordinates; nothing when it shows nothing.
std::optional<Box> ContentBounds(const DisplayObject& object);
// The same for a timeline's display list and drawing (the root's).
std::optional<Box> ListBounds(const DisplayList& list, const DrawingShape* drawing);

}  // namespace swf
