// DefineShape 1 to 4: a vector drawing of filled regions and strokes.
#pragma once

#include "swf/Character.h"
#include "swf/Geometry.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

class ShapeCharacter : public Character {
  public:
    ShapeCharacter(std::uint16_t id, Rect bounds, ShapeGeometry geometry)
        : Character(id), bounds_(bounds), geometry_(std::move(geometry)) {}
    CharacterKind Kind() const override { return CharacterKind::Shape; }

    const Rect& Bounds() const { return bounds_; }
    const ShapeGeometry& Geometry() const { return geometry_; }

  private:
    Rect bounds_;
    ShapeGeometry geometry_;
};

}  // namespace swf
