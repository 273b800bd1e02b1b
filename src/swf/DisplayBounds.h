// The area display objects cover, in twips, as scripts see it: a clip's width, height and
// bounds, and whether a point hits it. Shapes, morphs, texts, what scripts drew, and sprites'
// children through their matrices.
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
// What `object` covers in its own coordinates; nothing when it shows nothing. A morph counts
// at its start shape whatever its ratio, as the reference's scripts see it.
std::optional<Box> ContentBounds(const DisplayObject& object);
// The same for a timeline's display list and drawing (the root's).
std::optional<Box> ListBounds(const DisplayList& list, const DrawingShape* drawing);

// Whether `object` draws over the point (x, y) of its own coordinates: fills by their winding
// rule, strokes by their width, morphs at their ratio, texts by their box. Hidden children and
// masks do not count.
bool HitsShape(const DisplayObject& object, double x, double y);
// The same for a timeline's display list and drawing (the root's).
bool ListHitsShape(const DisplayList& list, const DrawingShape* drawing, double x, double y);

}  // namespace swf
