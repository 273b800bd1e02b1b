/*
 * Fills and strokes shape geometry into a canvas, one layer at a time. For each layer, Draw sets
 * up one paint per fill index used by its edges, and AddEdges feeds the device-mapped edges into
 * the rasterizer. The rasterizer then fills them in one pass, after which DrawStrokes draws the
 * layer's lines.
 */
#include "swf/render/ShapeDrawer.h"

#include <algorithm>

#include "swf/render/Flatten.h"
#include "swf/render/Strokes.h"

namespace swf {

namespace {

Point Map(const Matrix& m, std::int32_t x, std::int32_t y) {
    return {m.MapX(x, y), m.MapY(x, y)};
}

}  // namespace

void ShapeDrawer::Draw(const ShapeGeometry& geometry, const DrawContext& dc, Canvas& canvas,
                       const FillStyle* fillOverride) {
    for (const ShapeLayer& layer : geometry.layers) {
        std::uint16_t maxFill = 0;
        // paints_ is indexed by fill number, and index 0 means no fill; edges using fills 0 and 3
        // give maxFill 3 and four paints.
        for (const ShapeEdge& e : layer.edges) maxFill = std::max({maxFill, e.fill0, e.fill1});
        if (maxFill > 0) {
            paints_.resize(maxFill + 1u);
            for (std::uint16_t i = 1; i <= maxFill; ++i) {
                const FillStyle* style = fillOverride;
                // A fill index past layer.fills with no override gets an empty Paint.
                if (!style && i <= layer.fills.size()) style = &layer.fills[i - 1];
                if (style) {
                    paints_[i].Setup(*style, dc.toDevice, dc.colorTransform, dc.quality, dc.mask);
                } else {
                    paints_[i] = Paint();
                }
            }
            rasterizer_.Begin(canvas.Width(), canvas.Height(), dc.quality, geometry.nonZeroWinding);
            AddEdges(layer, dc.toDevice, dc.glyph);
            rasterizer_.Fill(canvas, paints_);
        }
        if (!layer.lines.empty()) DrawStrokes(layer, dc, canvas, lineFill_);
    }
}

void ShapeDrawer::AddEdges(const ShapeLayer& layer, const Matrix& m, bool glyph) {
    for (const ShapeEdge& e : layer.edges) {
        // An edge with the same fill on both sides separates nothing.
        if (e.fill0 == e.fill1) continue;
        Point from = Map(m, e.x0, e.y0);
        const Point to = Map(m, e.x1, e.y1);
        if (!e.curve) {
            rasterizer_.AddEdge(from.x, from.y, to.x, to.y, e.fill0, e.fill1);
            continue;
        }
        const Point p0{static_cast<double>(e.x0), static_cast<double>(e.y0)};
        const Point c{static_cast<double>(e.cx), static_cast<double>(e.cy)};
        const Point p1{static_cast<double>(e.x1), static_cast<double>(e.y1)};
        const int steps = CurveSteps(p0, c, p1, m);
        int step = 0;
        FlattenQuadToUnits(p0, c, p1, steps, [&](Point p) {
            const Point at{m.MapX(p.x, p.y), m.MapY(p.x, p.y)};
            ++step;
            // For glyphs, only the points inside a curve are flagged. With steps 3, the first
            // chord flags its end only and the last chord its start only.
            rasterizer_.AddEdge(from.x, from.y, at.x, at.y, e.fill0, e.fill1, glyph && step > 1,
                                glyph && step < steps);
            from = at;
        });
    }
}

}  // namespace swf
