/*
 * Reads the shape format shared by shapes, morph shapes and glyphs: style arrays, then a
 * bit-packed stream of shape records. The record reader keeps a pen position and the current fill
 * and line indices, and turns each edge record into an absolute ShapeEdge tagged with them. A
 * record with new styles starts a new layer and resets the indices. The shape version decides
 * whether style counts can be extended, whether colours carry alpha, and whether line styles have
 * the extended flags and fill. Any read failure ends the record loop, and an unknown fill type
 * fails the reader so that nothing after it is read.
 */
#include "swf/vector/ShapeParser.h"

namespace swf {

namespace {

Rgba ReadColor(BitReader& in, bool withAlpha) {
    return withAlpha ? in.ReadRgba() : in.ReadRgb();
}

// Bit values 0 and 3 both give round caps.
LineStyle::Cap CapFromBits(std::uint32_t bits) {
    switch (bits) {
        case 1:
            return LineStyle::Cap::None;
        case 2:
            return LineStyle::Cap::Square;
        default:
            return LineStyle::Cap::Round;
    }
}

LineStyle ReadLineStyle(BitReader& in, const ShapeFormat& format) {
    LineStyle style;
    style.width = in.U16();
    // Shape versions 1 and 2 store an RGB colour and version 3 an RGBA one, with no flags.
    if (format.shapeVersion < 4) {
        style.color = ReadColor(in, format.shapeVersion >= 3);
        return style;
    }
    style.startCap = CapFromBits(in.UB(2));
    const std::uint32_t join = in.UB(2);
    style.join = join == 1   ? LineStyle::Join::Bevel
                 : join == 2 ? LineStyle::Join::Miter
                             : LineStyle::Join::Round;
    style.hasFill = in.Flag();
    style.noHScale = in.Flag();
    style.noVScale = in.Flag();
    in.UB(1);  // pixel hinting: positions are not snapped
    in.UB(5);
    style.noClose = in.Flag();
    style.endCap = CapFromBits(in.UB(2));
    // The miter limit is stored only for miter joins.
    if (style.join == LineStyle::Join::Miter) style.miterLimit = in.Fixed8();
    if (style.hasFill) {
        style.fill = ReadFillStyle(in, format);
    } else {
        style.color = in.ReadRgba();
    }
    return style;
}

// Resolves shape records into edges. Style indices beyond the current lists become 0.
class RecordReader {
  public:
    RecordReader(BitReader& in, const ShapeFormat& format, ShapeGeometry& out)
        : in_(in), format_(format), out_(out) {}

    void Read(unsigned fillBits, unsigned lineBits) {
        while (!in_.Failed()) {
            // A set first bit marks an edge record. Otherwise five flag bits follow, and all five
            // clear ends the shape.
            if (in_.Flag()) {
                ReadEdge();
                continue;
            }
            const std::uint32_t flags = in_.UB(5);
            if (flags == 0) return;
            if (flags & 0x01) {
                const unsigned bits = in_.UB(5);
                // Move-to coordinates are absolute, not relative to the pen.
                x_ = in_.SB(bits);
                y_ = in_.SB(bits);
            }
            // A value of -1 marks an index the record leaves unchanged.
            std::int64_t fill0 = -1, fill1 = -1, line = -1;
            if (flags & 0x02) fill0 = in_.UB(fillBits);
            if (flags & 0x04) fill1 = in_.UB(fillBits);
            if (flags & 0x08) line = in_.UB(lineBits);
            if (flags & 0x10) {
                ShapeLayer layer;
                layer.fills = ReadFillStyles(in_, format_);
                layer.lines = ReadLineStyles(in_, format_);
                out_.layers.push_back(std::move(layer));
                fill0_ = fill1_ = line_ = 0;
                fillBits = in_.UB(4);
                lineBits = in_.UB(4);
            }
            // Indices read before the new styles are applied after the push, so in a record that
            // brings styles they refer to the new layer's lists.
            const ShapeLayer& layer = out_.layers.back();
            if (fill0 >= 0) fill0_ = Checked(fill0, layer.fills.size());
            if (fill1 >= 0) fill1_ = Checked(fill1, layer.fills.size());
            if (line >= 0) line_ = Checked(line, layer.lines.size());
        }
    }

  private:
    static std::uint16_t Checked(std::int64_t index, std::size_t count) {
        // Indices are 1-based with 0 for none, so with 2 fills, indices 0..2 are kept and 3
        // becomes 0.
        return index <= static_cast<std::int64_t>(count) ? static_cast<std::uint16_t>(index) : 0;
    }

    void ReadEdge() {
        ShapeEdge edge;
        edge.x0 = x_;
        edge.y0 = y_;
        const bool straight = in_.Flag();
        // The stored count is two less than the field width, so widths run from 2 to 17 bits.
        const unsigned bits = in_.UB(4) + 2;
        if (straight) {
            std::int32_t dx = 0, dy = 0;
            // General lines carry both deltas; otherwise a flag chooses vertical (dy only) or
            // horizontal (dx only).
            if (in_.Flag()) {
                dx = in_.SB(bits);
                dy = in_.SB(bits);
            } else if (in_.Flag()) {
                dy = in_.SB(bits);
            } else {
                dx = in_.SB(bits);
            }
            edge.x1 = x_ + dx;
            edge.y1 = y_ + dy;
            // The midpoint halves with integer division toward zero: dx = 5 puts cx at x0 + 2.
            edge.cx = edge.x0 + dx / 2;
            edge.cy = edge.y0 + dy / 2;
        } else {
            edge.curve = true;
            edge.cx = x_ + in_.SB(bits);
            edge.cy = y_ + in_.SB(bits);
            // The control point is relative to the pen, and the anchor is relative to the control
            // point.
            edge.x1 = edge.cx + in_.SB(bits);
            edge.y1 = edge.cy + in_.SB(bits);
        }
        // A failed read drops the edge and leaves the pen where it was.
        if (in_.Failed()) return;
        edge.fill0 = fill0_;
        edge.fill1 = fill1_;
        edge.line = line_;
        x_ = edge.x1;
        y_ = edge.y1;
        out_.layers.back().edges.push_back(edge);
    }

    BitReader& in_;
    const ShapeFormat& format_;
    ShapeGeometry& out_;
    std::int32_t x_ = 0, y_ = 0;
    std::uint16_t fill0_ = 0, fill1_ = 0, line_ = 0;
};

}  // namespace

std::size_t ReadStyleCount(BitReader& in, const ShapeFormat& format) {
    std::size_t count = in.U8();
    // 0xFF means a 16-bit count follows, except in version 1, where 255 is the count itself.
    if (count == 0xFF && format.shapeVersion >= 2) count = in.U16();
    return count;
}

CharacterPtr LookupBitmap(std::uint16_t id, const ShapeFormat& format) {
    if (!format.ctx || !format.ctx->lookup) return nullptr;
    CharacterPtr c = format.ctx->lookup(id);
    return c && c->Kind() == CharacterKind::Bitmap ? c : nullptr;
}

Gradient ReadGradient(BitReader& in, bool withAlpha, bool focal) {
    Gradient g;
    const std::uint32_t spread = in.UB(2);
    g.spread = spread == 1   ? Gradient::Spread::Reflect
               : spread == 2 ? Gradient::Spread::Repeat
                             : Gradient::Spread::Pad;
    // Of the two interpolation bits, only the value 1 selects linear RGB.
    g.linearRgb = in.UB(2) == 1;
    const unsigned count = in.UB(4);
    for (unsigned i = 0; i < count && !in.Failed(); ++i) {
        GradientStop stop;
        stop.ratio = in.U8();
        stop.color = ReadColor(in, withAlpha);
        g.stops.push_back(stop);
    }
    if (focal) g.focalPoint = std::clamp(in.Fixed8(), -1.0, 1.0);
    return g;
}

FillStyle ReadFillStyle(BitReader& in, const ShapeFormat& format) {
    FillStyle fill;
    const std::uint8_t type = in.U8();
    const bool withAlpha = format.shapeVersion >= 3;
    switch (type) {
        case 0x00:
            fill.type = FillStyle::Type::Solid;
            fill.color = ReadColor(in, withAlpha);
            break;
        case 0x10:
        case 0x12:
        case 0x13:
            fill.type = type == 0x10   ? FillStyle::Type::Linear
                        : type == 0x12 ? FillStyle::Type::Radial
                                       : FillStyle::Type::Focal;
            fill.matrix = in.ReadMatrix();
            fill.gradient = ReadGradient(in, withAlpha, type == 0x13);
            break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            fill.type = FillStyle::Type::Bitmap;
            fill.bitmapId = in.U16();
            fill.bitmap = LookupBitmap(fill.bitmapId, format);
            fill.matrix = in.ReadMatrix();
            // Types 0x41 and 0x43 clip instead of repeating, and 0x42 and 0x43 are not smoothed.
            fill.repeating = (type & 1) == 0;
            fill.smoothed = (type & 2) == 0;
            break;
        default:
            // The size of an unknown style is unknown, so nothing after it can be read.
            in.SetFailed();
            break;
    }
    return fill;
}

std::vector<FillStyle> ReadFillStyles(BitReader& in, const ShapeFormat& format) {
    const std::size_t count = ReadStyleCount(in, format);
    std::vector<FillStyle> fills;
    for (std::size_t i = 0; i < count && !in.Failed(); ++i) {
        fills.push_back(ReadFillStyle(in, format));
    }
    return fills;
}

std::vector<LineStyle> ReadLineStyles(BitReader& in, const ShapeFormat& format) {
    const std::size_t count = ReadStyleCount(in, format);
    std::vector<LineStyle> lines;
    for (std::size_t i = 0; i < count && !in.Failed(); ++i) {
        lines.push_back(ReadLineStyle(in, format));
    }
    return lines;
}

ShapeGeometry ReadShapeWithStyle(BitReader& in, const ShapeFormat& format) {
    ShapeLayer first;
    first.fills = ReadFillStyles(in, format);
    first.lines = ReadLineStyles(in, format);
    return ReadShape(in, format, std::move(first));
}

ShapeGeometry ReadShape(BitReader& in, const ShapeFormat& format, ShapeLayer firstLayer) {
    ShapeGeometry geometry;
    geometry.layers.push_back(std::move(firstLayer));
    // These are the index widths for the first layer; each new-styles record brings its own.
    const unsigned fillBits = in.UB(4);
    const unsigned lineBits = in.UB(4);
    RecordReader(in, format, geometry).Read(fillBits, lineBits);
    return geometry;
}

}  // namespace swf
