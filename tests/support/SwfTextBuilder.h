// Encoders for text fields and for fonts with a layout (advances, ascent, descent, kerning),
// written from the file format independently of the engine's readers.
#pragma once

#include <string>
#include <vector>

#include "support/SwfBuilder.h"

namespace tesmarin::test {

struct KerningPairDef {
    std::uint16_t left = 0, right = 0;
    std::int16_t adjustment = 0;
};

struct LayoutFontDef {
    std::uint16_t id = 1;
    bool version3 = true;  // DefineFont3: glyphs in twentieths of the units
    std::string name = "Test";
    bool bold = false, italic = false;
    bool smallText = false;                    // made for small sizes: glyphs on whole pixels
    std::vector<std::vector<ShapeOp>> glyphs;  // ops with fill0 = 1 on their first move
    std::vector<std::uint16_t> codes;
    std::int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<std::int16_t> advances;
    std::vector<KerningPairDef> kerning;
};

// DefineFont2/3 body with wide offsets off, wide codes on and a layout.
Bytes DefineLayoutFontBody(const LayoutFontDef& font);
inline std::uint16_t LayoutFontCode(const LayoutFontDef& font) {
    return font.version3 ? 75 : 48;
}

struct EditTextDef {
    std::uint16_t id = 1;
    TwipsRect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = true;
    bool autoSize = false, noSelect = true, border = false, html = false, useOutlines = false;
    std::optional<std::uint16_t> fontId;  // with height
    std::uint16_t height = 240;
    std::optional<Color> color;
    std::optional<std::uint16_t> maxLength;
    bool hasLayout = false;  // align, margins, indent and leading below
    std::uint8_t align = 0;  // 0 left, 1 right, 2 center, 3 justify
    std::uint16_t leftMargin = 0, rightMargin = 0;
    std::int16_t indent = 0, leading = 0;
    std::string variableName;
    std::optional<std::string> text;
};

Bytes DefineEditTextBody(const EditTextDef& field);

}  // namespace tesmarin::test
