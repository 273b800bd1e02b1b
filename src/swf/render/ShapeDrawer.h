// Draws shape geometry (shapes, glyphs, morph shapes at a ratio) into a canvas: per layer, all
// fills in one pass of the fill rasterizer, then the strokes with cairo.
#pragma once

#include <vector>

#include "swf/Geometry.h"
#include "swf/RenderTarget.h"
#include "swf/render/Canvas.h"
#include "swf/render/FillRasterizer.h"
#include "swf/render/Paint.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

// How one object is drawn: where, with which colours, at which quality.
struct DrawContext {
    Matrix toDevice;  // twips of the shape -> output pixels
    ColorTransform colorTransform;
    double stageScale = 1.0 / 20;  // output pixels per stage twip, for strokes that do not scale
    RenderQuality quality = RenderQuality::High;
    bool mask = false;  // draw coverage only, in opaque white
    // A font's glyph outline: the points between a curve's ends stay where the font's units put
    // them instead of moving onto the grid of 256ths of a pixel (see AddEdge).
    bool glyph = false;
};

class ShapeDrawer {
  public:
    // fillOverride, when given, replaces every fill style (glyphs take the text's colour).
    void Draw(const ShapeGeometry& geometry, const DrawContext& dc, Canvas& canvas,
              const FillStyle* fillOverride = nullptr);

  private:
    void AddEdges(const ShapeLayer& layer, const Matrix& m, bool glyph);

    FillRasterizer rasterizer_;
    std::vector<Paint> paints_;
    Canvas lineFill_;  // scratch for gradient and bitmap line fills
};

}  // namespace swf
