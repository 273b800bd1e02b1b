// Scanline rasterizer for all fill styles of a shape at once. Each edge borders up to two
// styles; along a scanline, a point belongs to the highest style it is inside of (per style,
// even-odd or non-zero winding). Coverage counts sample points on a square grid of 1, 2, 4 or 16
// per pixel each way by quality, each at the centre of its cell, as the reference player samples
// (a fill edge a tenth of a pixel into a column leaves it untouched at high quality). The
// coverages of all styles are summed in a pixel before it is composited, so neighbouring fills
// that share an edge cover it completely: no seam shows through, which drawing each fill as its
// own anti-aliased path cannot avoid.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/RenderTarget.h"
#include "swf/render/Canvas.h"
#include "swf/render/Paint.h"

namespace swf {

class FillRasterizer {
  public:
    // Starts a new shape drawn into an area of the given size.
    void Begin(int width, int height, RenderQuality quality, bool nonZeroWinding = false);
    // A straight edge in output pixels from (x0, y0) to (x1, y1) with style `left` on its left
    // and `right` on its right (0 for none), as a shape's fill0 and fill1. Its ends are rounded
    // to 256ths of a pixel, the reference player's fixed point, except an end said to be exact:
    // a point between a glyph curve's ends, which the reference's aliased text shows placed more
    // finely (in the font's units, a thousandth of a pixel or so).
    void AddEdge(double x0, double y0, double x1, double y1, std::uint16_t left,
                 std::uint16_t right, bool exactStart = false, bool exactEnd = false);
    // Composites the shape over the canvas; paints[s] colours style s (paints[0] is unused).
    void Fill(Canvas& canvas, const std::vector<Paint>& paints);

  private:
    struct Edge {
        float x0, y0, x1, y1;  // on the grid of 256ths of a pixel
        double x;              // crossing at the current sub-scanline
        std::uint16_t left, right;
        std::int16_t direction;  // +1 when the edge runs down, -1 up
    };
    struct Span {
        std::uint16_t style;
        float xa, xb;
    };

    void ScanSubline(float sy);
    void EmitSpan(std::uint16_t style, double xa, double xb);
    void FlushRow(Canvas& canvas, int y, const std::vector<Paint>& paints);
    // Coverage of one style's spans (spans_[first..last)) left in area_[lo..hi].
    void Coverage(std::size_t first, std::size_t last, int& lo, int& hi);
    void CompositeDirect(std::uint32_t* row, int lo, int hi, const Paint& paint) const;
    void Accumulate(int lo, int hi, const Paint& paint);
    void CompositeAccumulated(std::uint32_t* row, int lo, int hi);

    int width_ = 0;
    int height_ = 0;
    int subsamples_ = 4;
    std::vector<Edge> edges_;
    std::vector<Edge*> active_;
    std::vector<Span> spans_;
    std::vector<std::int32_t> winding_;
    std::vector<std::uint16_t> insideStyles_;
    bool nonZero_ = false;
    std::vector<float> area_;  // partial coverage per pixel, then the coverage itself
    std::vector<float> delta_;
    std::vector<float> accumulated_;  // premultiplied A, R, G, B per pixel
    std::vector<std::uint32_t> colors_;
    std::uint16_t maxStyle_ = 0;
};

}  // namespace swf
