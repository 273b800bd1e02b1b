// DefineMorphShape 1 and 2: a shape whose edges and styles move from a start to an end state
// with the placement's ratio.
#pragma once

#include <vector>

#include "swf/Character.h"
#include "swf/Geometry.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

struct MorphStyles {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
};

class MorphShapeCharacter : public Character {
  public:
    // start.layers[0] holds the start styles and edges; endStyles and endEdges the end state.
    // Edges pair up by position in their lists.
    MorphShapeCharacter(std::uint16_t id, Rect startBounds, Rect endBounds, ShapeLayer start,
                        MorphStyles endStyles, std::vector<ShapeEdge> endEdges)
        : Character(id),
          startBounds_(startBounds),
          endBounds_(endBounds),
          start_(std::move(start)),
          endStyles_(std::move(endStyles)),
          endEdges_(std::move(endEdges)) {}
    CharacterKind Kind() const override { return CharacterKind::MorphShape; }

    // The shape at ratio 0 (start) .. 65535 (end).
    ShapeGeometry At(std::uint16_t ratio) const;
    Rect BoundsAt(std::uint16_t ratio) const;

  private:
    Rect startBounds_;
    Rect endBounds_;
    ShapeLayer start_;
    MorphStyles endStyles_;
    std::vector<ShapeEdge> endEdges_;
};

}  // namespace swf
