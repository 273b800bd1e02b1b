/*
 * Reads DefineEditText and text-settings tags into a field's definition and lays the field's
 * initial text out once, as the tag is read. ParseDefineEditText fills an EditTextDefinition from
 * the tag's flag bytes and the optional parts they announce. LayOut then decodes the initial text
 * and parses it as html or plain text, starting from a format taken from the field's own font.
 * LayOutEditText hands the styled text to LayOutText with a FaceFinder as the per-run face lookup.
 * The finder keeps references to the definition and the font list, so both must outlive it.
 */
#include <algorithm>
#include <bit>
#include <cctype>
#include <map>

#include "swf/text/DeviceFonts.h"
#include "swf/text/EditTextCharacter.h"
#include "swf/text/HtmlText.h"

namespace swf {

namespace {

// Compares byte by byte without regard to case; tolower gets unsigned char so bytes above 127 are
// not passed as negative values, and names of different lengths never match.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Finds each run's face: embedded fonts by name and style when the field uses outlines, the
// system's fonts otherwise.
class FaceFinder {
  public:
    FaceFinder(const EditTextDefinition& def,
               const std::vector<std::shared_ptr<const FontCharacter>>& fonts)
        : def_(def), fonts_(fonts) {
        // With hasFont unset, own_ stays null, and only name matching in operator() can find an
        // embedded face.
        for (const auto& f : fonts_)
            if (def.hasFont && f->Id() == def.fontId) own_ = f;
    }

    const FontCharacter* Own() const { return own_.get(); }

    // Candidates are the own font, then every font, so the own font may be checked twice. Fonts
    // with no glyphs are skipped. The first font with the same name and style wins, then the first
    // with the same name in any style, then the own font if it has glyphs; otherwise the run has
    // no face.
    std::shared_ptr<const FontFace> operator()(const CharFormat& f) {
        if (!def_.useOutlines) return FindDeviceFont(f.font, f.bold, f.italic);
        // Several fonts may share a name and style, each with the characters of other fields:
        // the field's own font comes first.
        std::shared_ptr<const FontCharacter> best, sameName;
        std::vector<std::shared_ptr<const FontCharacter>> candidates;
        if (own_) candidates.push_back(own_);
        candidates.insert(candidates.end(), fonts_.begin(), fonts_.end());
        for (const auto& font : candidates) {
            const FontData& d = font->Data();
            if (d.glyphs.empty() || !SameName(FontName(d), f.font)) continue;
            if (!sameName) sameName = font;
            if (d.bold == f.bold && d.italic == f.italic) {
                best = font;
                break;
            }
        }
        if (!best) best = sameName;
        if (!best && own_ && !own_->Data().glyphs.empty()) best = own_;
        if (!best) return nullptr;
        // Each font character gets one EmbeddedFace per finder, so all runs in that font share a
        // face and its lookup tables are built once.
        auto& face = embedded_[best.get()];
        if (!face) face = std::make_shared<EmbeddedFace>(best);
        return face;
    }

  private:
    const EditTextDefinition& def_;
    const std::vector<std::shared_ptr<const FontCharacter>>& fonts_;
    std::shared_ptr<const FontCharacter> own_;
    // Keyed by raw pointer; each face holds its font through a shared_ptr, so the key stays valid.
    std::map<const FontCharacter*, std::shared_ptr<const FontFace>> embedded_;
};

TextLayout LayOut(const EditTextDefinition& def, int swfVersion,
                  const std::vector<std::shared_ptr<const FontCharacter>>& fonts) {
    FaceFinder finder(def, fonts);
    CharFormat base;
    base.size = def.height;
    base.color = def.color;
    // Without an own font, base.font keeps its default, and runs find faces only by the names the
    // text itself sets.
    if (const FontCharacter* own = finder.Own()) {
        base.font = FontName(own->Data());
        // Html text sets its own styles; plain text takes the font's.
        base.bold = !def.html && own->Data().bold;
        base.italic = !def.html && own->Data().italic;
    }
    ParagraphFormat paragraph;
    paragraph.align = def.align;
    paragraph.leftMargin = def.leftMargin;
    paragraph.rightMargin = def.rightMargin;
    paragraph.indent = def.indent;
    paragraph.leading = def.leading;
    const std::u32string text = DecodeMovieString(def.initialText, swfVersion);
    const StyledText styled =
        def.html ? ParseHtmlText(text, base, paragraph, def.multiline, false, swfVersion)
                 : ParsePlainText(text, base, paragraph);
    return LayOutEditText(def, styled, fonts);
}

}  // namespace

// The flags byte holds the anti-alias mode in its top two bits and the grid fit in bits 3 to 5,
// capped at 2. Flags 0x48 give mode 1, which is advanced, and grid fit 1. The floats are
// reinterpreted from their raw 32 bits. A short read leaves every setting as it was.
void EditTextCharacter::ReadTextSettings(BitReader& in) {
    const std::uint8_t flags = in.U8();
    const float thickness = std::bit_cast<float>(in.U32());
    const float sharpness = std::bit_cast<float>(in.U32());
    if (in.Failed()) return;
    definition_.advancedAntiAlias = (flags >> 6) == 1;
    definition_.gridFit = std::min<std::uint8_t>((flags >> 3) & 7, 2);
    definition_.thickness = thickness;
    definition_.sharpness = sharpness;
}

TextLayout LayOutEditText(const EditTextDefinition& def, const StyledText& styled,
                          const std::vector<std::shared_ptr<const FontCharacter>>& fonts) {
    FaceFinder finder(def, fonts);
    FieldGeometry geometry;
    geometry.bounds = def.bounds;
    geometry.wordWrap = def.wordWrap;
    geometry.autoSize = def.autoSize;
    geometry.anchor = def.autoSizeAnchor;
    geometry.password = def.password;
    return LayOutText(styled, geometry, [&](const CharFormat& f) { return finder(f); });
}

CharacterPtr ParseDefineEditText(BitReader& in, int swfVersion,
                                 const std::vector<std::shared_ptr<const FontCharacter>>& fonts) {
    EditTextDefinition def;
    const std::uint16_t id = in.U16();
    def.bounds = in.ReadRect();
    const std::uint8_t flags1 = in.U8();
    const std::uint8_t flags2 = in.U8();
    if (in.Failed()) return nullptr;
    const bool hasText = flags1 & 0x80;
    def.wordWrap = flags1 & 0x40;
    def.multiline = flags1 & 0x20;
    def.password = flags1 & 0x10;
    def.readOnly = flags1 & 0x08;
    const bool hasColor = flags1 & 0x04;
    const bool hasMaxLength = flags1 & 0x02;
    def.hasFont = flags1 & 0x01;
    const bool hasFontClass = flags2 & 0x80;
    def.autoSize = flags2 & 0x40;
    const bool hasLayout = flags2 & 0x20;
    def.noSelect = flags2 & 0x10;
    def.border = flags2 & 0x08;
    def.html = flags2 & 0x02;
    def.useOutlines = flags2 & 0x01;
    // Every bordered field from the file starts with a background.
    def.background = def.border;
    if (def.hasFont) def.fontId = in.U16();
    if (hasFontClass) def.fontClass = in.ReadString();
    // Height is present only with a font id or font class; otherwise the 240 twips default stays.
    if (def.hasFont || hasFontClass) def.height = in.U16();
    if (hasColor) def.color = in.ReadRgba();
    if (hasMaxLength) def.maxLength = in.U16();
    if (hasLayout) {
        const std::uint8_t align = in.U8();
        // Alignment codes above 3 fall back to Left.
        def.align = align <= 3 ? static_cast<TextAlign>(align) : TextAlign::Left;
        def.leftMargin = in.U16();
        def.rightMargin = in.U16();
        def.indent = in.S16();
        def.leading = in.S16();
    }
    def.variableName = in.ReadString();
    if (hasText) def.initialText = in.ReadString();
    // A field cut short keeps what was read: its box is still drawn.
    TextLayout layout = LayOut(def, swfVersion, fonts);
    return std::make_shared<EditTextCharacter>(id, std::move(def), std::move(layout));
}

}  // namespace swf
