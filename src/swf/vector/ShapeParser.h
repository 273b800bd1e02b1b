// Readers for the style and shape-record structures shared by shapes, glyphs and morph shapes.
// They are lenient as the reference player is: a style index beyond its list means no style, and
// a truncated record list ends the shape where the data ends.
#pragma once

#include <vector>

#include "swf/BitReader.h"
#include "swf/VectorTags.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

// Which tag the structures come from: colours are RGB before DefineShape3, line styles carry
// caps, joins and fills from DefineShape4, style counts may be extended from DefineShape2.
struct ShapeFormat {
    int shapeVersion = 1;  // 1..4; glyphs use 1
    const MovieContext* ctx = nullptr;
};

// Gradient records after the fill type byte; focal adds the focal point.
Gradient ReadGradient(BitReader& in, bool withAlpha, bool focal);
FillStyle ReadFillStyle(BitReader& in, const ShapeFormat& format);
std::vector<FillStyle> ReadFillStyles(BitReader& in, const ShapeFormat& format);
std::vector<LineStyle> ReadLineStyles(BitReader& in, const ShapeFormat& format);

// SHAPEWITHSTYLE: style lists, then records.
ShapeGeometry ReadShapeWithStyle(BitReader& in, const ShapeFormat& format);
// SHAPE (glyphs, morph end edges): records only, drawn with the given layer's styles.
ShapeGeometry ReadShape(BitReader& in, const ShapeFormat& format, ShapeLayer firstLayer);

// A style list's count: one byte, or 0xFF followed by a 16-bit count from DefineShape2 on.
std::size_t ReadStyleCount(BitReader& in, const ShapeFormat& format);

// The bitmap a fill names, null when the id is not a bitmap defined before.
CharacterPtr LookupBitmap(std::uint16_t id, const ShapeFormat& format);

}  // namespace swf
