// Graphics a script draws into a clip with moveTo, lineTo, curveTo and fills: kept as shape
// geometry in the clip's own twips, so that the shape drawer draws them under the clip's
// children with the same rules as any shape of the file.
//
// Each fill begun starts a layer of its own, drawn over what came before; lines drawn while it
// is open go with it. A fill's outline is closed by a straight edge back to where each of its
// contours began, stroked with the line style in force, and overlapping contours cancel
// (even-odd), as the reference draws them. A fill never ended is drawn closed all the same.
#pragma once

#include <cstdint>
#include <optional>

#include "swf/Geometry.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

class DrawingShape {
  public:
    // Closes any fill still open and opens this one where the pen is.
    void BeginFill(const FillStyle& fill);
    // Closes the open fill, if any.
    void EndFill();
    // Lines drawn from now on use this style; none: moves draw no line.
    void SetLineStyle(const std::optional<LineStyle>& line);
    // The current line style is shaded by a gradient instead of its colour.
    void SetLineFill(const FillStyle& fill);
    void MoveTo(std::int32_t x, std::int32_t y);
    void LineTo(std::int32_t x, std::int32_t y);
    void CurveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
    // Forgets everything drawn and every style; the pen returns to (0, 0).
    void Clear();

    const ShapeGeometry& Geometry() const { return geometry_; }
    bool Empty() const { return geometry_.layers.empty(); }
    // Twips the drawing covers, lines' widths included; all zero when empty.
    Rect Bounds() const;

  private:
    void AddEdge(ShapeEdge edge);
    // The edge back to the contour's start, while a fill is open: kept last in the layer and
    // replaced whenever the outline grows; `keep` makes it final.
    void DropClosingEdge();
    void AddClosingEdge(bool keep);
    ShapeLayer& LayerForLines();
    std::uint16_t LineIndex();

    ShapeGeometry geometry_;
    std::optional<LineStyle> line_;
    bool filling_ = false;
    bool provisionalClose_ = false;  // the last edge is a closing edge that may be replaced
    std::uint16_t lineInLayer_ = 0;  // index of line_ in the last layer's list, 0 if not there
    std::int32_t penX_ = 0, penY_ = 0;
    std::int32_t startX_ = 0, startY_ = 0;  // where the open fill's contour began
};

}  // namespace swf
