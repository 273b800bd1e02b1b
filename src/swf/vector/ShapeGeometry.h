// The drawable content of a shape, a glyph or a morph shape at one ratio: styles and edges in
// twips, as the file's shape records describe them after the pen moves are resolved.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/Character.h"
#include "swf/Geometry.h"

namespace swf {

struct DecodedImage;

struct GradientStop {
    std::uint8_t ratio = 0;
    Rgba color;
};

struct Gradient {
    enum class Spread : std::uint8_t { Pad, Reflect, Repeat };
    Spread spread = Spread::Pad;
    bool linearRgb = false;  // interpolate in linear light instead of sRGB
    std::vector<GradientStop> stops;
    double focalPoint = 0;  // -1..1 along the x axis of the gradient square (focal gradients)
};

struct FillStyle {
    enum class Type : std::uint8_t { Solid, Linear, Radial, Focal, Bitmap };
    Type type = Type::Solid;
    Rgba color;
    // Gradients: maps the -16384..16384 gradient square into shape twips. Bitmaps: maps bitmap
    // pixels into shape twips.
    Matrix matrix;
    Gradient gradient;
    std::uint16_t bitmapId = 0;
    CharacterPtr bitmap;                   // null when the id names no bitmap: drawn as no fill
    const DecodedImage* pixels = nullptr;  // drawn instead of a bitmap character (video)
    bool repeating = true;
    bool smoothed = true;
};

struct LineStyle {
    enum class Cap : std::uint8_t { Round, None, Square };
    enum class Join : std::uint8_t { Round, Bevel, Miter };
    std::uint16_t width = 0;  // twips; thinner than a pixel on screen is drawn one pixel wide
    Rgba color;
    Cap startCap = Cap::Round;
    Cap endCap = Cap::Round;
    Join join = Join::Round;
    double miterLimit = 3;
    bool noHScale = false;
    bool noVScale = false;
    bool noClose = false;  // a path ending where it began keeps its caps instead of a join
    bool hasFill = false;  // LINESTYLE2 with a fill style instead of a colour
    FillStyle fill;
};

// One edge; straight edges have the control point on their midpoint. Style indices are 1-based
// into the layer's lists, 0 for none.
struct ShapeEdge {
    std::int32_t x0 = 0, y0 = 0, cx = 0, cy = 0, x1 = 0, y1 = 0;
    bool curve = false;
    std::uint16_t fill0 = 0;  // fill on the left of the edge's direction
    std::uint16_t fill1 = 0;  // fill on the right
    std::uint16_t line = 0;
};

// Styles and the edges drawn with them. A shape record with new styles starts a new layer, drawn
// over the earlier ones.
struct ShapeLayer {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<ShapeEdge> edges;
};

struct ShapeGeometry {
    std::vector<ShapeLayer> layers;
    // DefineShape4 may ask for the non-zero winding rule; otherwise overlapping contours of one
    // fill cancel out (even-odd).
    bool nonZeroWinding = false;
};

}  // namespace swf
