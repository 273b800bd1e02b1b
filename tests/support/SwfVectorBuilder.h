// Encoders for the vector tags the tiny SWF writer lacks: any fill or line style, glyph
// outlines, fonts, static text and morph shapes. Built from the file format independently of
// the engine's readers, like the rest of the writer.
#pragma once

#include <optional>
#include <vector>

#include "support/SwfBuilder.h"

namespace tesmarin::test {

// A closed polygon as ops: move to the first point with the given styles, lines through the
// rest and back.
std::vector<ShapeOp> Polygon(const std::vector<std::pair<std::int32_t, std::int32_t>>& points,
                             int fill0, int fill1, int line = -1);

enum class Spread : std::uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };

// Fill style bytes for DefineShape3/4 (RGBA colours).
Bytes SolidFill(Color c);
// type 0x10 linear, 0x12 radial, 0x13 focal.
Bytes GradientFill(std::uint8_t type, const Transform& m, const std::vector<GradientStop>& stops,
                   Spread spread = Spread::Pad, bool linearRgb = false, double focal = 0);
Bytes BitmapFill(std::uint8_t type, std::uint16_t bitmapId, const Transform& m);

// LINESTYLE2 bytes (DefineShape4). Caps and joins: 0 round, 1 none/bevel, 2 square/miter.
struct LineStyle2 {
    std::uint16_t width = 20;
    std::uint8_t startCap = 0, join = 0, endCap = 0;
    bool noHScale = false, noVScale = false;
    bool noClose = false;
    double miterLimit = 3;
    Color color;
    Bytes fill;  // fill style bytes instead of the colour when not empty
};
Bytes LineStyle2Bytes(const LineStyle2& l);
// LINESTYLE bytes for DefineShape 1-3.
Bytes LineStyleBytes(std::uint16_t width, Color c, int version);

// DefineShape body from ready style bytes (version 1..4).
Bytes DefineShapeRawBody(std::uint16_t id, int version, const TwipsRect& bounds,
                         const std::vector<Bytes>& fills, const std::vector<Bytes>& lines,
                         const std::vector<ShapeOp>& ops);

// Glyphs are ops with fill0 = 1 on their first move.
Bytes DefineFontBody(std::uint16_t id, const std::vector<std::vector<ShapeOp>>& glyphs);
// DefineFont2 body with 16-bit offsets and codes and no layout; DefineFont3 has the same
// layout with glyphs in twentieths of the units.
Bytes DefineFont2Body(std::uint16_t id, const std::vector<std::vector<ShapeOp>>& glyphs,
                      const std::vector<std::uint16_t>& codes);
Bytes DefineFontInfoBody(std::uint16_t fontId, const std::string& name,
                         const std::vector<std::uint16_t>& codes);

struct TextRunDef {
    std::optional<std::uint16_t> fontId;  // with height
    std::uint16_t height = 0;
    std::optional<Color> color;
    std::optional<std::int16_t> x, y;
    std::vector<std::pair<std::uint32_t, std::int32_t>> glyphs;  // index, advance
};
Bytes DefineTextBody(std::uint16_t id, const TwipsRect& bounds, const Transform& m,
                     const std::vector<TextRunDef>& runs, bool version2);

// DefineMorphShape (version 1) with one solid fill going from startColor to endColor, and one
// line style when lineWidth is given. Start and end ops must pair edge for edge.
Bytes DefineMorphShapeBody(std::uint16_t id, const TwipsRect& bounds, Color startColor,
                           Color endColor, const std::vector<ShapeOp>& startOps,
                           const std::vector<ShapeOp>& endOps);

}  // namespace tesmarin::test
