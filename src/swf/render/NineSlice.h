// Scale-9 grids: a sprite whose own matrix only scales (and whose grid lies strictly inside its
// bounds) is drawn with its corners at their unscaled size, its edges stretched along their
// length and its centre in both directions. Only the shapes placed directly in the sprite are
// sliced; other children, and shapes deeper down, scale as a whole. Edges crossing a grid line
// are split there, so a shape straddling several regions bends with them; strokes keep their
// unscaled width and gradient and bitmap fills keep the sprite's plain scaling.
#pragma once

#include <optional>
#include <vector>

#include "swf/DisplayTree.h"
#include "swf/Geometry.h"
#include "swf/render/Flatten.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

// One axis of the grid: where a coordinate of the sprite's space lands in its parent's space.
struct SliceAxis {
    double lo = 0, gridLo = 0, gridHi = 0, hi = 0;  // bounds and grid lines, sprite twips
    double start = 0;        // where the bounds' low edge lands, parent twips
    double cornerScale = 1;  // 1, or less when the scaled size cannot hold both corners
    double centreScale = 1;

    double Map(double v) const { return MapIn(v, v); }
    // With the piece of the map that `region` lies in, extended past its ends (the control
    // point of a curve piece may lie outside the piece's region).
    double MapIn(double v, double region) const;
};

class NineSlice {
  public:
    // Nothing when the grid does not apply: a matrix that rotates, skews or flips, or a grid not
    // strictly inside the bounds (all in the sprite's own twips).
    static std::optional<NineSlice> Make(const Rect& grid, const Rect& bounds, const Matrix& own);
    // The grid a placed sprite is drawn with at its current matrix, if any.
    static std::optional<NineSlice> For(const DisplayObject& sprite);

    Point Map(double x, double y) const { return {x_.Map(x), y_.Map(y)}; }

    // Writes into `out` the shape's geometry in the sprite's parent's twips: `placement` takes
    // the shape into the sprite's space, the grid then maps it out. `out` keeps its memory.
    void Slice(const ShapeGeometry& shape, const Matrix& placement, ShapeGeometry& out) const;
    // What takes the sliced geometry to the output, given what takes the shape there unsliced
    // (which may carry a shift to whole pixels); nothing for a placement squashed flat.
    std::optional<Matrix> SlicedToDevice(const Matrix& shapeToDevice,
                                         const Matrix& placement) const;

  private:
    void SliceEdge(const ShapeEdge& e, const Matrix& placement, std::vector<ShapeEdge>& out) const;

    SliceAxis x_, y_;
    Matrix own_;
};

}  // namespace swf
