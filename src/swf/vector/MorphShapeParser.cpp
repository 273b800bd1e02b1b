/*
 * Reads a morph shape tag into a MorphShapeCharacter. The body holds one list of fill and line
 * styles, each entry a start and end pair, then the start shape's records, then the end shape's
 * records at an offset given in the header. A copy of the reader is moved to that offset before
 * the styles are read, so that both record lists can be read from their own positions. Version 2
 * uses shape format 4, with line style flags, and version 1 uses format 3. Morph style colours are
 * always read with alpha.
 */
#include "swf/vector/MorphShapeParser.h"

#include "swf/vector/MorphShapeCharacter.h"
#include "swf/vector/ShapeParser.h"

namespace swf {

namespace {

// Morph styles come in start/end pairs; this reads one pair into two plain styles.
void ReadMorphGradient(BitReader& in, Gradient& start, Gradient& end) {
    const std::uint8_t header = in.U8();
    // The top two bits give the spread, the next two the interpolation and the low four the stop
    // count; both ends share spread and interpolation.
    const std::uint8_t spread = header >> 6;
    start.spread = spread == 1   ? Gradient::Spread::Reflect
                   : spread == 2 ? Gradient::Spread::Repeat
                                 : Gradient::Spread::Pad;
    start.linearRgb = ((header >> 4) & 3) == 1;
    end.spread = start.spread;
    end.linearRgb = start.linearRgb;
    const unsigned count = header & 0x0F;
    // Each stop is stored as the start ratio and colour, then the end ratio and colour.
    for (unsigned i = 0; i < count && !in.Failed(); ++i) {
        GradientStop s, e;
        s.ratio = in.U8();
        s.color = in.ReadRgba();
        e.ratio = in.U8();
        e.color = in.ReadRgba();
        start.stops.push_back(s);
        end.stops.push_back(e);
    }
}

void ReadMorphFill(BitReader& in, const ShapeFormat& format, FillStyle& start, FillStyle& end) {
    const std::uint8_t type = in.U8();
    switch (type) {
        case 0x00:
            start.type = end.type = FillStyle::Type::Solid;
            start.color = in.ReadRgba();
            end.color = in.ReadRgba();
            break;
        case 0x10:
        case 0x12:
        case 0x13:
            start.type = type == 0x10   ? FillStyle::Type::Linear
                         : type == 0x12 ? FillStyle::Type::Radial
                                        : FillStyle::Type::Focal;
            end.type = start.type;
            start.matrix = in.ReadMatrix();
            end.matrix = in.ReadMatrix();
            ReadMorphGradient(in, start.gradient, end.gradient);
            if (type == 0x13) {
                // A focal gradient stores one focal point for each end, after the stops.
                start.gradient.focalPoint = std::clamp(in.Fixed8(), -1.0, 1.0);
                end.gradient.focalPoint = std::clamp(in.Fixed8(), -1.0, 1.0);
            }
            break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            start.type = end.type = FillStyle::Type::Bitmap;
            start.bitmapId = end.bitmapId = in.U16();
            start.bitmap = end.bitmap = LookupBitmap(start.bitmapId, format);
            start.matrix = in.ReadMatrix();
            end.matrix = in.ReadMatrix();
            // Both ends share one bitmap. Odd types clip instead of repeating, and 0x42 and 0x43
            // turn smoothing off.
            start.repeating = end.repeating = (type & 1) == 0;
            start.smoothed = end.smoothed = (type & 2) == 0;
            break;
        default:
            // An unknown type has no known size, so the reader is failed and later reads stop.
            in.SetFailed();
            break;
    }
}

void ReadMorphLine(BitReader& in, const ShapeFormat& format, bool version2, LineStyle& start,
                   LineStyle& end) {
    start.width = in.U16();
    end.width = in.U16();
    if (version2) {
        // Version 2 flags are stored once and describe both ends.
        const std::uint32_t startCap = in.UB(2);
        const std::uint32_t join = in.UB(2);
        start.hasFill = in.Flag();
        start.noHScale = in.Flag();
        start.noVScale = in.Flag();
        in.UB(1 + 5);  // pixel hinting, reserved
        start.noClose = in.Flag();
        const std::uint32_t endCap = in.UB(2);
        auto cap = [](std::uint32_t bits) {
            return bits == 1   ? LineStyle::Cap::None
                   : bits == 2 ? LineStyle::Cap::Square
                               : LineStyle::Cap::Round;
        };
        start.startCap = cap(startCap);
        start.endCap = cap(endCap);
        start.join = join == 1   ? LineStyle::Join::Bevel
                     : join == 2 ? LineStyle::Join::Miter
                                 : LineStyle::Join::Round;
        // The miter limit is present only for miter joins.
        if (start.join == LineStyle::Join::Miter) start.miterLimit = in.Fixed8();
    }
    const std::uint16_t endWidth = end.width;
    // Copying the start style gives the end its caps, join and flags. The copy comes before the
    // fill or colour is read, so start values do not overwrite them.
    end = start;
    end.width = endWidth;
    if (start.hasFill) {
        ReadMorphFill(in, format, start.fill, end.fill);
    } else {
        start.color = in.ReadRgba();
        end.color = in.ReadRgba();
    }
}

}  // namespace

CharacterPtr ParseMorphShape(BitReader& in, bool version2, const MovieContext& ctx) {
    const ShapeFormat format{version2 ? 4 : 3, &ctx};
    const std::uint16_t id = in.U16();
    const Rect startBounds = in.ReadRect();
    const Rect endBounds = in.ReadRect();
    if (version2) {
        in.ReadRect();  // edge bounds: not needed to draw
        in.ReadRect();
        in.U8();  // stroke scaling hints
    }
    const std::uint32_t offset = in.U32();
    // The offset counts from just after its own field to the end records, so it must fit in what
    // remains.
    if (in.Failed() || offset > in.Remaining()) return nullptr;
    BitReader endReader = in;
    endReader.Skip(offset);

    ShapeLayer start;
    MorphStyles end;
    const std::size_t fillCount = ReadStyleCount(in, format);
    for (std::size_t i = 0; i < fillCount && !in.Failed(); ++i) {
        ReadMorphFill(in, format, start.fills.emplace_back(), end.fills.emplace_back());
    }
    const std::size_t lineCount = ReadStyleCount(in, format);
    for (std::size_t i = 0; i < lineCount && !in.Failed(); ++i) {
        ReadMorphLine(in, format, version2, start.lines.emplace_back(), end.lines.emplace_back());
    }
    if (in.Failed()) return nullptr;
    ShapeGeometry startShape = ReadShape(in, format, std::move(start));
    // End edges are read with no styles of their own, because the end state takes its styles from
    // the pairs read above.
    ShapeGeometry endShape = ReadShape(endReader, format, ShapeLayer{});
    // Morph shapes have a single set of styles; records that bring new ones are not followed.
    std::vector<ShapeEdge> endEdges;
    for (ShapeLayer& layer : endShape.layers) {
        // The edges of all end layers are joined in order, so they pair with the start edges by
        // position.
        endEdges.insert(endEdges.end(), layer.edges.begin(), layer.edges.end());
    }
    return std::make_shared<MorphShapeCharacter>(id, startBounds, endBounds,
                                                 std::move(startShape.layers.front()),
                                                 std::move(end), std::move(endEdges));
}

}  // namespace swf
