// DefineFont, DefineFont2 and DefineFont3: glyph outlines for static text, with the character
// codes and names that DefineFontInfo adds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "swf/BitReader.h"
#include "swf/Character.h"
#include "swf/VectorTags.h"
#include "swf/vector/ShapeGeometry.h"

namespace swf {

struct FontData {
    std::vector<ShapeGeometry> glyphs;  // edges use fill style 1 for the glyph's inside
    // Glyph units per em: 1024, or 20480 for DefineFont3 (twentieths of the same square).
    double emSquare = 1024;
    std::string name;
    bool bold = false;
    bool italic = false;
    bool smallText = false;              // drawn small: every glyph starts on a whole pixel
    std::vector<std::uint16_t> codes;    // character code of each glyph, when known
    std::vector<std::int16_t> advances;  // layout advances, when the font has a layout
    std::int16_t ascent = 0, descent = 0, leading = 0;
    bool hasLayout = false;
    struct KerningPair {
        std::uint16_t left = 0, right = 0;  // character codes
        std::int16_t adjustment = 0;        // glyph units added to the left glyph's advance
    };
    std::vector<KerningPair> kerning;
};

class FontCharacter : public Character {
  public:
    FontCharacter(std::uint16_t id, std::shared_ptr<const FontData> data)
        : Character(id), data_(std::move(data)) {}
    CharacterKind Kind() const override { return CharacterKind::Font; }

    const FontData& Data() const { return *data_; }

  private:
    std::shared_ptr<const FontData> data_;
};

// Readers for the font tags; nullptr when a body is too short to use. A font info tag returns
// a copy of the font it describes with its name and codes set.
CharacterPtr ParseDefineFont(BitReader& in);
CharacterPtr ParseDefineFont2(BitReader& in, bool version3);
CharacterPtr ParseDefineFontInfo(BitReader& in, bool version2, const MovieContext& ctx);

}  // namespace swf
