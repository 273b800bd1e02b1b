/*
 * Reads the three font tags into FontData held by a FontCharacter. Glyph tables are cut into byte
 * ranges by their offset tables, and each range is read as a shape with one fill. DefineFont2 and
 * DefineFont3 then add character codes, and optional metrics, advances and kerning, found from the
 * code table offset onward. A font info tag looks up the earlier font by id through the movie
 * context, copies its data and replaces the name, style flags and codes. Once its header has been
 * read, a short body still yields a font holding what could be read.
 */
#include "swf/vector/FontCharacter.h"
#include "swf/vector/ShapeParser.h"

namespace swf {

namespace {

// A glyph's outline: a SHAPE whose fill style 1 is the glyph's inside.
ShapeGeometry ReadGlyph(std::span<const std::uint8_t> bytes) {
    BitReader in(bytes);
    ShapeLayer layer;
    // A default fill comes first so the glyph's fill index 1 passes the record reader's range
    // check; the null context makes any bitmap fill resolve to nothing.
    layer.fills.emplace_back();
    return ReadShape(in, ShapeFormat{1, nullptr}, std::move(layer));
}

// Cuts the glyph table into glyphs by its offsets, which count from the table's start. An
// offset outside the table gives an empty glyph.
std::vector<ShapeGeometry> ReadGlyphs(std::span<const std::uint8_t> table,
                                      const std::vector<std::uint32_t>& offsets, std::size_t end) {
    std::vector<ShapeGeometry> glyphs;
    end = std::min(end, table.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t from = offsets[i];
        // Each glyph runs to the next offset, or to end for the last one. For example, offsets 4
        // and 10 with end 20 give bytes 4..10 and 10..20, and an offset not below the next gives
        // an empty glyph.
        const std::size_t to =
            i + 1 < offsets.size() ? std::min<std::size_t>(offsets[i + 1], end) : end;
        glyphs.push_back(from < to ? ReadGlyph(table.subspan(from, to - from)) : ShapeGeometry{});
    }
    return glyphs;
}

}  // namespace

CharacterPtr ParseDefineFont(BitReader& in) {
    const std::uint16_t id = in.U16();
    const std::span<const std::uint8_t> table = in.Rest();
    if (in.Failed()) return nullptr;
    BitReader offsetsReader(table);
    const std::uint16_t first = offsetsReader.U16();
    // The first offset also ends the offset table, so it counts the 2-byte entries: a first offset
    // of 6 means 3 glyphs.
    const std::size_t count = table.size() >= 2 ? first / 2 : 0;
    std::vector<std::uint32_t> offsets;
    offsets.push_back(first);
    for (std::size_t i = 1; i < count && !offsetsReader.Failed(); ++i) {
        offsets.push_back(offsetsReader.U16());
    }
    auto data = std::make_shared<FontData>();
    if (count > 0) data->glyphs = ReadGlyphs(table, offsets, table.size());
    return std::make_shared<FontCharacter>(id, std::move(data));
}

CharacterPtr ParseDefineFont2(BitReader& in, bool version3) {
    auto data = std::make_shared<FontData>();
    data->emSquare = version3 ? 20480 : 1024;
    const std::uint16_t id = in.U16();
    const std::uint8_t flags = in.U8();
    const bool hasLayout = flags & 0x80;
    const bool wideOffsets = flags & 0x08;
    const bool wideCodes = flags & 0x04;
    data->smallText = flags & 0x20;
    data->italic = flags & 0x02;
    data->bold = flags & 0x01;
    in.U8();  // language
    const std::uint8_t nameLength = in.U8();
    const auto name = in.Bytes(nameLength);
    data->name.assign(name.begin(), name.end());
    const std::uint16_t count = in.U16();
    if (in.Failed()) return nullptr;

    const std::span<const std::uint8_t> table = in.Rest();
    BitReader tableReader(table);
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < count && !tableReader.Failed(); ++i) {
        offsets.push_back(wideOffsets ? tableReader.U32() : tableReader.U16());
    }
    const std::uint32_t codeTable =
        count == 0 && table.empty() ? 0 : (wideOffsets ? tableReader.U32() : tableReader.U16());
    // When the offsets or the code table offset cannot be read, the font keeps its name and flags
    // but has no glyphs.
    if (tableReader.Failed()) return std::make_shared<FontCharacter>(id, std::move(data));
    // Glyph bytes stop at the code table offset.
    data->glyphs = ReadGlyphs(table, offsets, codeTable);

    BitReader rest(table.subspan(std::min<std::size_t>(codeTable, table.size())));
    for (std::size_t i = 0; i < count && !rest.Failed(); ++i) {
        data->codes.push_back(wideCodes ? rest.U16() : rest.U8());
    }
    if (hasLayout && !rest.Failed()) {
        data->ascent = rest.S16();
        data->descent = rest.S16();
        data->leading = rest.S16();
        // The metrics count only when all three were read.
        data->hasLayout = !rest.Failed();
        for (std::size_t i = 0; i < count && !rest.Failed(); ++i)
            data->advances.push_back(rest.S16());
        for (std::size_t i = 0; i < count && !rest.Failed(); ++i) rest.ReadRect();  // bounds
        const std::uint16_t pairs = rest.U16();
        for (std::size_t i = 0; i < pairs && !rest.Failed(); ++i) {
            FontData::KerningPair k;
            k.left = wideCodes ? rest.U16() : rest.U8();
            k.right = wideCodes ? rest.U16() : rest.U8();
            k.adjustment = rest.S16();
            // A pair cut short by the end of the body is dropped.
            if (!rest.Failed()) data->kerning.push_back(k);
        }
    }
    return std::make_shared<FontCharacter>(id, std::move(data));
}

CharacterPtr ParseDefineFontInfo(BitReader& in, bool version2, const MovieContext& ctx) {
    const std::uint16_t id = in.U16();
    const CharacterPtr existing = ctx.lookup ? ctx.lookup(id) : nullptr;
    const auto* font = dynamic_cast<const FontCharacter*>(existing.get());
    if (!font) return nullptr;
    auto data = std::make_shared<FontData>(font->Data());
    const std::uint8_t nameLength = in.U8();
    const auto name = in.Bytes(nameLength);
    data->name.assign(name.begin(), name.end());
    const std::uint8_t flags = in.U8();
    data->smallText = flags & 0x20;
    // These flag bits sit one place above their DefineFont2 positions, and version 2 always uses
    // 16-bit codes.
    data->italic = flags & 0x04;
    data->bold = flags & 0x02;
    const bool wideCodes = version2 || (flags & 0x01);
    if (version2) in.U8();  // language
    if (in.Failed()) return nullptr;
    data->codes.clear();
    // The copied codes are replaced, one per glyph of the copied font, until the body runs out.
    for (std::size_t i = 0; i < data->glyphs.size() && in.Remaining() > 0; ++i) {
        data->codes.push_back(wideCodes ? in.U16() : in.U8());
    }
    return std::make_shared<FontCharacter>(id, std::move(data));
}

}  // namespace swf
