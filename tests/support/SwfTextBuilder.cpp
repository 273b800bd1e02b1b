/*
 * Encodes DefineEditText bodies and DefineFont2/3 bodies with a layout for tests. The font encoder
 * first builds each glyph outline into its own buffer, so its size is known before the offset
 * table is written.
 */
#include "support/SwfTextBuilder.h"

namespace tesmarin::test {

Bytes DefineLayoutFontBody(const LayoutFontDef& font) {
    std::vector<Bytes> shapes;
    for (const auto& g : font.glyphs) {
        BitWriter s;
        s.UB(1, 4);  // fill bits
        s.UB(0, 4);  // line bits
        WriteShapeRecords(s, g, 1, 0);
        shapes.push_back(s.Take());
    }
    BitWriter w;
    w.U16(font.id);
    // 0x80 marks the layout and 0x04 wide codes; small text, italic and bold are optional bits.
    // Wide offsets stay off, so every offset is 16 bits.
    w.U8(static_cast<std::uint8_t>(0x80 | (font.smallText ? 0x20 : 0) | 0x04 |
                                   (font.italic ? 0x02 : 0) | (font.bold ? 0x01 : 0)));
    w.U8(0);  // language
    w.U8(static_cast<std::uint8_t>(font.name.size()));
    w.Append(Bytes(font.name.begin(), font.name.end()));
    const std::size_t count = font.glyphs.size();
    w.U16(static_cast<std::uint16_t>(count));
    // Offsets count from the start of the offset table, past count glyph offsets and the
    // code-table offset: glyphs of 5 and 7 bytes give 6, 11 and a code table at 18.
    std::size_t offset = 2 * count + 2;
    for (const auto& s : shapes) {
        w.U16(static_cast<std::uint16_t>(offset));
        offset += s.size();
    }
    w.U16(static_cast<std::uint16_t>(offset));  // code table
    for (const auto& s : shapes) w.Append(s);
    // A glyph with no code or advance gets 0, so each table always has one entry per glyph.
    for (std::size_t i = 0; i < count; ++i) w.U16(i < font.codes.size() ? font.codes[i] : 0);
    w.U16(static_cast<std::uint16_t>(font.ascent));
    w.U16(static_cast<std::uint16_t>(font.descent));
    w.U16(static_cast<std::uint16_t>(font.leading));
    for (std::size_t i = 0; i < count; ++i)
        w.U16(static_cast<std::uint16_t>(i < font.advances.size() ? font.advances[i] : 0));
    // Every glyph bound is written as an empty rectangle.
    for (std::size_t i = 0; i < count; ++i) w.Rect({0, 0, 0, 0});
    w.U16(static_cast<std::uint16_t>(font.kerning.size()));
    for (const auto& k : font.kerning) {
        w.U16(k.left);
        w.U16(k.right);
        w.U16(static_cast<std::uint16_t>(k.adjustment));
    }
    return w.Take();
}

Bytes DefineEditTextBody(const EditTextDef& f) {
    BitWriter w;
    w.U16(f.id);
    w.Rect(f.bounds);
    // Sixteen flag bits in file order; the font class and was-static bits are always zero.
    w.UB(f.text.has_value(), 1);
    w.UB(f.wordWrap, 1);
    w.UB(f.multiline, 1);
    w.UB(f.password, 1);
    w.UB(f.readOnly, 1);
    w.UB(f.color.has_value(), 1);
    w.UB(f.maxLength.has_value(), 1);
    w.UB(f.fontId.has_value(), 1);
    w.UB(0, 1);  // font class
    w.UB(f.autoSize, 1);
    w.UB(f.hasLayout, 1);
    w.UB(f.noSelect, 1);
    w.UB(f.border, 1);
    w.UB(0, 1);  // was static
    w.UB(f.html, 1);
    w.UB(f.useOutlines, 1);
    if (f.fontId) {
        w.U16(*f.fontId);
        w.U16(f.height);
    }
    if (f.color) w.Rgba(*f.color);
    if (f.maxLength) w.U16(*f.maxLength);
    if (f.hasLayout) {
        w.U8(f.align);
        w.U16(f.leftMargin);
        w.U16(f.rightMargin);
        w.U16(static_cast<std::uint16_t>(f.indent));
        w.U16(static_cast<std::uint16_t>(f.leading));
    }
    // The fields follow in fixed order: font and height, colour, max length, layout, variable
    // name, text.
    w.String(f.variableName);
    if (f.text) w.String(*f.text);
    return w.Take();
}

}  // namespace tesmarin::test
