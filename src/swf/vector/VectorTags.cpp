/*
 * Hands the bodies of shape, morph shape, font, font info and static text tags to their parsers by
 * tag code and returns the character each builds, or null. The four DefineShape tags share one
 * reader that takes the shape version, which ShapeFormat then uses to choose colour width, line
 * style layout and extended style counts.
 */
#include "swf/VectorTags.h"

#include "swf/vector/FontCharacter.h"
#include "swf/vector/MorphShapeParser.h"
#include "swf/vector/ShapeCharacter.h"
#include "swf/vector/ShapeParser.h"
#include "swf/vector/TextCharacter.h"

namespace swf {

namespace {

CharacterPtr ParseDefineShape(BitReader& in, int version, const MovieContext& ctx) {
    const std::uint16_t id = in.U16();
    const Rect bounds = in.ReadRect();
    bool nonZero = false;
    // Only version 4 has the extra edge bounds and flags byte; the edge bounds are read just to
    // step past them.
    if (version >= 4) {
        in.ReadRect();                    // edge bounds
        nonZero = (in.U8() & 0x04) != 0;  // the other bits are stroke scaling hints
    }
    // A header cut short gives no character at all rather than an empty shape.
    if (in.Failed()) return nullptr;
    ShapeGeometry geometry = ReadShapeWithStyle(in, ShapeFormat{version, &ctx});
    geometry.nonZeroWinding = nonZero;
    return std::make_shared<ShapeCharacter>(id, bounds, std::move(geometry));
}

}  // namespace

CharacterPtr ParseVectorTag(std::uint16_t tagCode, BitReader& body, MovieContext& ctx) {
    switch (tagCode) {
        case 2:
            return ParseDefineShape(body, 1, ctx);
        case 22:
            return ParseDefineShape(body, 2, ctx);
        case 32:
            return ParseDefineShape(body, 3, ctx);
        case 83:
            return ParseDefineShape(body, 4, ctx);
        case 46:
            return ParseMorphShape(body, false, ctx);
        case 84:
            return ParseMorphShape(body, true, ctx);
        case 10:
            return ParseDefineFont(body);
        case 48:
            return ParseDefineFont2(body, false);
        case 75:
            return ParseDefineFont2(body, true);
        case 13:
            return ParseDefineFontInfo(body, false, ctx);
        case 62:
            return ParseDefineFontInfo(body, true, ctx);
        case 11:
            return ParseDefineText(body, false, ctx);
        case 33:
            return ParseDefineText(body, true, ctx);
        // Any other tag code is not one of these vector tags and yields null.
        default:
            return nullptr;
    }
}

}  // namespace swf
