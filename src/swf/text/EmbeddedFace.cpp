/*
 * Implements an embedded font's face: the constructor builds glyph and kerning lookups once from
 * the font's tables, and Find and Kerning answer from them. FontName trims trailing terminators
 * from a stored name.
 */
#include "swf/text/FontFace.h"

namespace swf {

namespace {

// Left code point in the high 32 bits and right in the low, so each ordered pair gets its own key.
std::uint64_t PairKey(char32_t left, char32_t right) {
    return (static_cast<std::uint64_t>(left) << 32) | right;
}

}  // namespace

EmbeddedFace::EmbeddedFace(std::shared_ptr<const FontCharacter> font) : font_(std::move(font)) {
    const FontData& d = font_->Data();
    // Stops at the shorter of the code and glyph tables.
    for (std::size_t i = 0; i < d.codes.size() && i < d.glyphs.size(); ++i)
        index_.emplace(d.codes[i], i);  // the first glyph of a code wins
    for (const auto& k : d.kerning) kerning_.emplace(PairKey(k.left, k.right), k.adjustment);
}

FontFace::Glyph EmbeddedFace::Find(char32_t c) const {
    const auto it = index_.find(c);
    if (it == index_.end()) return {};
    const FontData& d = font_->Data();
    // The reference player reads layout advances as unsigned.
    const double advance =
        it->second < d.advances.size() ? static_cast<std::uint16_t>(d.advances[it->second]) : 0.0;
    return {&d.glyphs[it->second], advance};
}

double EmbeddedFace::Kerning(char32_t left, char32_t right) const {
    const auto it = kerning_.find(PairKey(left, right));
    return it == kerning_.end() ? 0 : it->second;
}

std::string FontName(const FontData& font) {
    std::string name = font.name;
    while (!name.empty() && name.back() == '\0') name.pop_back();
    return name;
}

}  // namespace swf
