#include "swf/render/ShapeDrawer.h"

#include <algorithm>

#include "swf/render/Flatten.h"
#include "swf/render/Strokes.h"

namespace swf {

namespace {

// Curves are flattened finely enough on screen and in the shape's own units, whichever needs more
// segments: the reference player draws small glyphs and shapes scaled down closer to their true
// curves than a tolerance in pixels alone would. The shape's units never ask for more than a
// thousandth of a pixel, so that a large drawing shown small costs a bounded number of edges.
constexpr double kFlatness = 0.1;          // output pixels
constexpr double kFinestFlatness = 0.001;  // output pixels
constexpr double kShapeFlatness = 2.0;     // shape units (twips; a glyph's em square units)

Point Map(const Matrix& m, std::int32_t x, std::int32_t y) {
    return {m.MapX(x, y), m.MapY(x, y)};
}

}  // namespace

void ShapeDrawer::Draw(const ShapeGeometry& geometry, const DrawContext& dc, Canvas& canvas,
                       const FillStyle* fillOverride) {
    for (const ShapeLayer& layer : geometry.layers) {
        std::uint16_t maxFill = 0;
        for (const ShapeEdge& e : layer.edges) maxFill = std::max({maxFill, e.fill0, e.fill1});
        if (maxFill > 0) {
            paints_.resize(maxFill + 1u);
            for (std::uint16_t i = 1; i <= maxFill; ++i) {
                const FillStyle* style = fillOverride;
                if (!style && i <= layer.fills.size()) style = &layer.fills[i - 1];
                if (style) {
                    paints_[i].Setup(*style, dc.toDevice, dc.colorTransform, dc.quality, dc.mask);
                } else {
                    paints_[i] = Paint();
                }
            }
            rasterizer_.Begin(canvas.Width(), canvas.Height(), dc.quality, geometry.nonZeroWinding);
            AddEdges(layer, dc.toDevice);
            rasterizer_.Fill(canvas, paints_);
        }
        if (!layer.lines.empty()) DrawStrokes(layer, dc, canvas, lineFill_);
    }
}

void ShapeDrawer::AddEdges(const ShapeLayer& layer, const Matrix& m) {
    for (const ShapeEdge& e : layer.edges) {
        if (e.fill0 == e.fill1) continue;
        Point from = Map(m, e.x0, e.y0);
        const Point to = Map(m, e.x1, e.y1);
        if (!e.curve) {
            rasterizer_.AddEdge(from.x, from.y, to.x, to.y, e.fill0, e.fill1);
            continue;
        }
        const Point control = Map(m, e.cx, e.cy);
        const int inShape = FlattenSteps(
            Point{static_cast<double>(e.x0), static_cast<double>(e.y0)},
            Point{static_cast<double>(e.cx), static_cast<double>(e.cy)},
            Point{static_cast<double>(e.x1), static_cast<double>(e.y1)}, kShapeFlatness);
        const int steps =
            std::max(FlattenSteps(from, control, to, kFlatness),
                     std::min(inShape, FlattenSteps(from, control, to, kFinestFlatness)));
        FlattenQuad(from, control, to, steps, [&](Point p) {
            rasterizer_.AddEdge(from.x, from.y, p.x, p.y, e.fill0, e.fill1);
            from = p;
        });
    }
}

}  // namespace swf
