/*
 * Encodes vector tag bodies for tests: fill and line style bytes, shapes from ready style bytes,
 * fonts, static text and morph shapes. Style encoders return standalone byte blocks that
 * DefineShapeRawBody and LineStyle2Bytes append as given. Glyph and morph edges go through
 * ShapeBytes, which writes the fill and line bit counts before WriteShapeRecords. Each body uses
 * its own BitWriter and returns its taken bytes.
 */
#include "support/SwfVectorBuilder.h"

#include <algorithm>

namespace tesmarin::test {

namespace {

// 8.8 fixed point truncated toward zero: 1.999 gives 511 and -0.5 gives 0xFF80.
void WriteFixed8(BitWriter& w, double v) {
    w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 256)));
}

// One glyph or morph edge list: bit counts, records; byte aligned at the end.
Bytes ShapeBytes(const std::vector<ShapeOp>& ops, unsigned fillBits, unsigned lineBits) {
    BitWriter w;
    w.UB(fillBits, 4);
    w.UB(lineBits, 4);
    WriteShapeRecords(w, ops, fillBits, lineBits);
    return w.Take();
}

}  // namespace

// Needs at least one point. Only the move carries style indices. The loop runs up to
// points.size(), so the index wraps to 0 and the last line closes back on the first point; a
// triangle gives a move and three lines.
std::vector<ShapeOp> Polygon(const std::vector<std::pair<std::int32_t, std::int32_t>>& points,
                             int fill0, int fill1, int line) {
    std::vector<ShapeOp> ops;
    ShapeOp move;
    move.type = ShapeOp::Type::Move;
    move.x = points.front().first;
    move.y = points.front().second;
    move.fill0 = fill0;
    move.fill1 = fill1;
    move.line = line;
    ops.push_back(move);
    for (std::size_t i = 1; i <= points.size(); ++i) {
        const auto& p = points[i % points.size()];
        ShapeOp l;
        l.type = ShapeOp::Type::Line;
        l.x = p.first;
        l.y = p.second;
        ops.push_back(l);
    }
    return ops;
}

Bytes SolidFill(Color c) {
    BitWriter w;
    w.U8(0x00);
    w.Rgba(c);
    return w.Take();
}

Bytes GradientFill(std::uint8_t type, const Transform& m, const std::vector<GradientStop>& stops,
                   Spread spread, bool linearRgb, double focal) {
    BitWriter w;
    w.U8(type);
    w.Matrix(m);
    // Spread, interpolation mode and stop count share one byte as 2, 2 and 4 bits.
    w.UB(static_cast<std::uint32_t>(spread), 2);
    w.UB(linearRgb ? 1 : 0, 2);
    w.UB(static_cast<std::uint32_t>(stops.size()), 4);
    for (const auto& s : stops) {
        w.U8(s.ratio);
        w.Rgba(s.color);
    }
    // Only a focal gradient (0x13) carries the focal point.
    if (type == 0x13) WriteFixed8(w, focal);
    return w.Take();
}

Bytes BitmapFill(std::uint8_t type, std::uint16_t bitmapId, const Transform& m) {
    BitWriter w;
    w.U8(type);
    w.U16(bitmapId);
    w.Matrix(m);
    return w.Take();
}

Bytes LineStyle2Bytes(const LineStyle2& l) {
    BitWriter w;
    w.U16(l.width);
    // Sixteen flag bits: start cap, join, has-fill, no horizontal and no vertical scale, a zero
    // pixel-hinting bit, five reserved bits, no-close and end cap.
    w.UB(l.startCap, 2);
    w.UB(l.join, 2);
    w.UB(!l.fill.empty(), 1);
    w.UB(l.noHScale, 1);
    w.UB(l.noVScale, 1);
    w.UB(0, 1);
    w.UB(0, 5);
    w.UB(l.noClose, 1);
    w.UB(l.endCap, 2);
    // The miter limit exists only for miter joins and comes before the colour or fill.
    if (l.join == 2) WriteFixed8(w, l.miterLimit);
    // A non-empty fill replaces the colour and matches the has-fill bit written above.
    if (l.fill.empty()) {
        w.Rgba(l.color);
    } else {
        w.Append(l.fill);
    }
    return w.Take();
}

Bytes LineStyleBytes(std::uint16_t width, Color c, int version) {
    BitWriter w;
    w.U16(width);
    // DefineShape3 and later take RGBA; earlier versions take RGB.
    if (version >= 3) {
        w.Rgba(c);
    } else {
        w.Rgb(c);
    }
    return w.Take();
}

Bytes DefineShapeRawBody(std::uint16_t id, int version, const TwipsRect& bounds,
                         const std::vector<Bytes>& fills, const std::vector<Bytes>& lines,
                         const std::vector<ShapeOp>& ops) {
    BitWriter w;
    w.U16(id);
    w.Rect(bounds);
    // Version 4 adds edge bounds, here equal to the shape bounds, and a zero flags byte.
    if (version >= 4) {
        w.Rect(bounds);
        w.U8(0);
    }
    WriteCount(w, fills.size());
    for (const auto& f : fills) w.Append(f);
    WriteCount(w, lines.size());
    for (const auto& l : lines) w.Append(l);
    // The fill and line index widths come from the style counts, and the same widths are passed to
    // WriteShapeRecords so each record's indices match the header.
    const unsigned fillBits = BitWriter::UnsignedBits(static_cast<std::uint32_t>(fills.size()));
    const unsigned lineBits = BitWriter::UnsignedBits(static_cast<std::uint32_t>(lines.size()));
    w.UB(fillBits, 4);
    w.UB(lineBits, 4);
    WriteShapeRecords(w, ops, fillBits, lineBits);
    return w.Take();
}

Bytes DefineFontBody(std::uint16_t id, const std::vector<std::vector<ShapeOp>>& glyphs) {
    std::vector<Bytes> shapes;
    for (const auto& g : glyphs) shapes.push_back(ShapeBytes(g, 1, 0));
    BitWriter w;
    w.U16(id);
    // DefineFont has no glyph count: its first offset, 2 * count, is the size of the table. Glyphs
    // of 5 and 7 bytes give offsets 4 and 9.
    std::size_t offset = 2 * glyphs.size();
    for (const auto& s : shapes) {
        w.U16(static_cast<std::uint16_t>(offset));
        offset += s.size();
    }
    for (const auto& s : shapes) w.Append(s);
    return w.Take();
}

Bytes DefineFont2Body(std::uint16_t id, const std::vector<std::vector<ShapeOp>>& glyphs,
                      const std::vector<std::uint16_t>& codes) {
    std::vector<Bytes> shapes;
    for (const auto& g : glyphs) shapes.push_back(ShapeBytes(g, 1, 0));
    BitWriter w;
    w.U16(id);
    // Wide codes, language 0, then a four-byte name.
    w.U8(0x04);  // wide codes
    w.U8(0);
    w.U8(4);
    w.Append({'T', 'e', 's', 't'});
    w.U16(static_cast<std::uint16_t>(glyphs.size()));
    std::size_t offset = 2 * glyphs.size() + 2;
    for (const auto& s : shapes) {
        w.U16(static_cast<std::uint16_t>(offset));
        offset += s.size();
    }
    w.U16(static_cast<std::uint16_t>(offset));  // code table
    for (const auto& s : shapes) w.Append(s);
    // A glyph with no code gets 0.
    for (std::size_t i = 0; i < glyphs.size(); ++i) w.U16(i < codes.size() ? codes[i] : 0);
    return w.Take();
}

Bytes DefineFontInfoBody(std::uint16_t fontId, const std::string& name,
                         const std::vector<std::uint16_t>& codes) {
    BitWriter w;
    w.U16(fontId);
    w.U8(static_cast<std::uint8_t>(name.size()));
    w.Append(Bytes(name.begin(), name.end()));
    // Flags byte 0x01 selects wide codes, so each code given is written as 16 bits, with no tie to
    // a glyph count.
    w.U8(0x01);  // wide codes
    for (auto c : codes) w.U16(c);
    return w.Take();
}

Bytes DefineTextBody(std::uint16_t id, const TwipsRect& bounds, const Transform& m,
                     const std::vector<TextRunDef>& runs, bool version2) {
    // The widths start at 1 and grow to fit the widest glyph index and advance in any run, so
    // every run shares one width pair.
    unsigned glyphBits = 1, advanceBits = 1;
    for (const auto& r : runs) {
        for (const auto& [index, advance] : r.glyphs) {
            glyphBits = std::max(glyphBits, BitWriter::UnsignedBits(index));
            advanceBits = std::max(advanceBits, BitWriter::SignedBits(advance));
        }
    }
    BitWriter w;
    w.U16(id);
    w.Rect(bounds);
    w.Matrix(m);
    w.U8(static_cast<std::uint8_t>(glyphBits));
    w.U8(static_cast<std::uint8_t>(advanceBits));
    for (const auto& r : runs) {
        // Each record starts on a byte boundary. The leading 1 bit marks a style record, followed
        // by three reserved bits and the has-font, has-colour, has-y and has-x flags.
        w.Align();
        w.UB(1, 1);
        w.UB(0, 3);
        w.UB(r.fontId.has_value(), 1);
        w.UB(r.color.has_value(), 1);
        w.UB(r.y.has_value(), 1);
        w.UB(r.x.has_value(), 1);
        if (r.fontId) w.U16(*r.fontId);
        if (r.color) {
            if (version2) {
                w.Rgba(*r.color);
            } else {
                w.Rgb(*r.color);
            }
        }
        // Offsets are written x before y, though their flags go y first; the height follows only
        // when a font is set.
        if (r.x) w.U16(static_cast<std::uint16_t>(*r.x));
        if (r.y) w.U16(static_cast<std::uint16_t>(*r.y));
        if (r.fontId) w.U16(r.height);
        w.U8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (const auto& [index, advance] : r.glyphs) {
            w.UB(index, glyphBits);
            w.SB(advance, advanceBits);
        }
    }
    // A zero byte after alignment ends the record list.
    w.Align();
    w.U8(0);
    return w.Take();
}

Bytes DefineMorphShapeBody(std::uint16_t id, const TwipsRect& bounds, Color startColor,
                           Color endColor, const std::vector<ShapeOp>& startOps,
                           const std::vector<ShapeOp>& endOps) {
    BitWriter styles;
    // One solid fill (type 0x00) with start and end colours, and zero line styles.
    styles.U8(1);
    styles.U8(0x00);
    styles.Rgba(startColor);
    styles.Rgba(endColor);
    styles.U8(0);  // no line styles
    const Bytes startEdges = ShapeBytes(startOps, 1, 0);
    // End edges carry zero fill and line bit counts.
    const Bytes endEdges = ShapeBytes(endOps, 0, 0);
    const Bytes styleBytes = styles.Take();

    BitWriter w;
    w.U16(id);
    w.Rect(bounds);
    w.Rect(bounds);
    // The offset from after this field to the end edges: style bytes plus start edges.
    w.U32(static_cast<std::uint32_t>(styleBytes.size() + startEdges.size()));
    w.Append(styleBytes);
    w.Append(startEdges);
    w.Append(endEdges);
    return w.Take();
}

}  // namespace tesmarin::test
