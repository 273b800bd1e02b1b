/*
 * Holds a text field's state as scripts see it: text as UTF-32 with one TextAttrs per character,
 * where '\r' ends a paragraph. It converts between these per-character attributes and the
 * twip-based formats used by the parser and the layout. InitFrom, SetPlainText, SetHtmlText and
 * Replace fill text and attrs. Relayout and Changed lay the field out again and give its display a
 * new character. SyncFromVariable and WriteVariable keep a bound variable in step, with
 * VariableOwner resolving the variable's path.
 */
#include "swf/avm1/TextFieldObject.h"

#include <cmath>

#include "swf/DisplayTree.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/TextFieldText.h"
#include "swf/text/DeviceFonts.h"
#include "swf/text/HtmlText.h"

namespace swf::avm1 {

namespace {

// TextAttrs hold pixels and points, and the formats hold twips, so a size of 12 becomes 240.
constexpr double kTwips = 20;

CharFormat ToCharFormat(const TextAttrs& a) {
    CharFormat f;
    f.font = a.font;
    f.size = a.size * kTwips;
    // 0xRRGGBB is split into bytes, and alpha is always 255. The round trip through FromFormats
    // drops alpha.
    f.color =
        Rgba{static_cast<std::uint8_t>(a.color >> 16), static_cast<std::uint8_t>(a.color >> 8),
             static_cast<std::uint8_t>(a.color), 255};
    f.bold = a.bold;
    f.italic = a.italic;
    f.underline = a.underline;
    f.letterSpacing = a.letterSpacing * kTwips;
    f.kerning = a.kerning;
    f.url = a.url;
    f.target = a.target;
    return f;
}

ParagraphFormat ToParagraphFormat(const TextAttrs& a) {
    ParagraphFormat p;
    p.align = a.align;
    p.leftMargin = a.leftMargin * kTwips;
    p.rightMargin = a.rightMargin * kTwips;
    p.indent = a.indent * kTwips;
    p.blockIndent = a.blockIndent * kTwips;
    p.leading = a.leading * kTwips;
    p.bullet = a.bullet;
    for (double t : a.tabStops) p.tabStops.push_back(t * kTwips);
    return p;
}

TextAttrs FromFormats(const CharFormat& f, const ParagraphFormat& p) {
    TextAttrs a;
    a.font = f.font;
    a.size = f.size / kTwips;
    // Only red, green and blue come back. Alpha is not kept.
    a.color = (std::uint32_t{f.color.r} << 16) | (std::uint32_t{f.color.g} << 8) | f.color.b;
    a.bold = f.bold;
    a.italic = f.italic;
    a.underline = f.underline;
    a.letterSpacing = f.letterSpacing / kTwips;
    a.kerning = f.kerning;
    a.url = f.url;
    a.target = f.target;
    a.align = p.align;
    a.leftMargin = p.leftMargin / kTwips;
    a.rightMargin = p.rightMargin / kTwips;
    a.indent = p.indent / kTwips;
    a.blockIndent = p.blockIndent / kTwips;
    a.leading = p.leading / kTwips;
    a.bullet = p.bullet;
    for (double t : p.tabStops) a.tabStops.push_back(t / kTwips);
    return a;
}

}  // namespace

TextAttrs AttrsOfDefinition(const EditTextDefinition& def,
                            const std::vector<std::shared_ptr<const FontCharacter>>& fonts) {
    TextAttrs a;
    // The definition's height is in twips, so 240 gives a size of 12.
    a.size = def.height / kTwips;
    a.color = (std::uint32_t{def.color.r} << 16) | (std::uint32_t{def.color.g} << 8) | def.color.b;
    // The last matching font wins. Bold and italic come from the font only in non-html fields, and
    // without hasFont the font name keeps its default.
    for (const auto& font : fonts)
        if (def.hasFont && font->Id() == def.fontId) {
            a.font = FontName(font->Data());
            if (!def.html) {
                a.bold = font->Data().bold;
                a.italic = font->Data().italic;
            }
        }
    a.align = def.align;
    a.leftMargin = def.leftMargin / kTwips;
    a.rightMargin = def.rightMargin / kTwips;
    a.indent = def.indent / kTwips;
    a.leading = def.leading / kTwips;
    return a;
}

TextFieldObject::TextFieldObject(Object* prototype, bool caseless, ClipHost* host,
                                 std::shared_ptr<const TextFieldFonts> fonts)
    : ClipObject(prototype, caseless, host), fonts_(std::move(fonts)) {
    className = "TextField";
}

void TextFieldObject::InitFrom(const EditTextDefinition& definition) {
    def = definition;
    newFormat = AttrsOfDefinition(def, fonts_->embedded);
    borderColor = (std::uint32_t{def.borderColor.r} << 16) |
                  (std::uint32_t{def.borderColor.g} << 8) | def.borderColor.b;
    // sizesByAlignment_ records that the definition itself asked for auto-size. Shown then leaves
    // the anchor as the definition has it.
    if (def.autoSize) autoSize = "left";
    sizesByAlignment_ = def.autoSize;
    selectable = !def.noSelect;
    antiAliasType = def.advancedAntiAlias ? "advanced" : "normal";
    // A gridFit of 0 gives "none", 2 gives "subpixel", and any other value gives "pixel".
    gridFitType = def.gridFit == 0 ? "none" : def.gridFit == 2 ? "subpixel" : "pixel";
    thickness = def.thickness;
    sharpness = def.sharpness;
    // The initial text is decoded by the movie's SWF version.
    const std::u32string initial = DecodeMovieString(def.initialText, fonts_->swfVersion);
    if (def.html)
        SetHtmlText(initial);
    else
        SetPlainText(initial);
}

std::string TextFieldObject::PlainText() const {
    return EncodeUtf8(text);
}

void TextFieldObject::SetPlainText(const std::u32string& s) {
    text.clear();
    attrs.clear();
    // Every line break, CR LF, LF or CR, ends a paragraph.
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            c = '\r';
        }
        text += c;
    }
    // maxLength is applied after breaks are folded, so a CR LF counts once. A maxLength of 0 sets
    // no limit.
    if (def.maxLength > 0 && text.size() > def.maxLength) text.resize(def.maxLength);
    // Every character takes newFormat, and any earlier per-character formats are lost.
    attrs.assign(text.size(), newFormat);
}

// An input field keeps the empty paragraph a closing tag at the end leaves; a dynamic one does
// not, as the reference reads them.
void TextFieldObject::SetHtmlText(const std::u32string& html) {
    // Before SWF 8, html text starts from a left-aligned paragraph, which new text keeps.
    if (fonts_->swfVersion < 8) newFormat.align = TextAlign::Left;
    // Whether the field is multiline and whether it is editable both reach the parser.
    const StyledText styled =
        ParseHtmlText(html, ToCharFormat(newFormat), ToParagraphFormat(newFormat), def.multiline,
                      !def.readOnly, fonts_->swfVersion);
    text.clear();
    attrs.clear();
    for (std::size_t i = 0; i < styled.size(); ++i) {
        const Paragraph& p = styled[i];
        for (const TextRunSpan& span : p.spans) {
            const TextAttrs a = FromFormats(span.format, p.format);
            text += span.text;
            attrs.insert(attrs.end(), span.text.size(), a);
        }
        // Between paragraphs, a '\r' carries the paragraph's endFormat. None follows the last
        // paragraph, so text holds one '\r' fewer than there are paragraphs.
        if (i + 1 < styled.size()) {
            text += U'\r';
            attrs.push_back(FromFormats(p.endFormat, p.format));
        }
    }
}

// Out-of-range indices are clamped, so a begin past the end appends. The new text takes the first
// replaced character's format, or newFormat at the end. For example, Replace(1, 2, "XY") on "abc"
// gives "aXYc", with X and Y in b's format.
void TextFieldObject::Replace(std::size_t begin, std::size_t end, const std::u32string& s) {
    begin = std::min(begin, text.size());
    end = std::clamp(end, begin, text.size());
    const TextAttrs format = begin < attrs.size() ? attrs[begin] : newFormat;
    text.replace(begin, end - begin, s);
    attrs.erase(attrs.begin() + static_cast<std::ptrdiff_t>(begin),
                attrs.begin() + static_cast<std::ptrdiff_t>(end));
    attrs.insert(attrs.begin() + static_cast<std::ptrdiff_t>(begin), s.size(), format);
}

// Reverses the flattening in SetHtmlText. Text is split at each '\r', and neighbouring characters
// with equal CharFormat merge into one span. Empty text gives one paragraph in newFormat.
StyledText TextFieldObject::Styled() const {
    StyledText out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(U'\r', start);
        const bool last = end == std::u32string::npos;
        if (last) end = text.size();
        Paragraph p;
        const TextAttrs& first = start < attrs.size() ? attrs[start] : newFormat;
        p.format = ToParagraphFormat(first);
        for (std::size_t i = start; i < end; ++i) {
            CharFormat f = ToCharFormat(attrs[i]);
            if (p.spans.empty() || !(p.spans.back().format == f)) p.spans.push_back({U"", f});
            p.spans.back().text += text[i];
        }
        // A '\r' supplies its paragraph's endFormat. The last paragraph has none, so it uses its
        // first character's format.
        p.endFormat = ToCharFormat(end < attrs.size() ? attrs[end] : first);
        out.push_back(std::move(p));
        if (last) break;
        start = end + 1;
    }
    return out;
}

EditTextDefinition TextFieldObject::Shown() const {
    EditTextDefinition shown = def;
    // Only "none" turns auto-size off. The anchor follows the autoSize string unless the
    // definition chose auto-size itself.
    shown.autoSize = autoSize != "none";
    if (shown.autoSize && !sizesByAlignment_)
        shown.autoSizeAnchor = autoSize == "right"    ? TextAlign::Right
                               : autoSize == "center" ? TextAlign::Center
                                                      : TextAlign::Left;
    shown.borderColor = Rgba{static_cast<std::uint8_t>(borderColor >> 16),
                             static_cast<std::uint8_t>(borderColor >> 8),
                             static_cast<std::uint8_t>(borderColor), 255};
    shown.backgroundColor = Rgba{static_cast<std::uint8_t>(backgroundColor >> 16),
                                 static_cast<std::uint8_t>(backgroundColor >> 8),
                                 static_cast<std::uint8_t>(backgroundColor), 255};
    return shown;
}

// When auto-size moves xMin, for example from 0 to -400 while growing from the right, the field's
// matrix moves by that shift instead. The bounds go back to their old xMin, and the text is laid
// out again in them. autoSizeShift adds up these moves for DuplicateTextField.
void TextFieldObject::Relayout() {
    layout_ = LayOutEditText(Shown(), Styled(), fonts_->embedded);
    // A field that sizes itself keeps its new size.
    const std::int32_t shift = layout_.bounds.xMin - def.bounds.xMin;
    def.bounds = layout_.bounds;
    // Without a display, the bounds keep the shifted rectangle as laid out.
    if (shift == 0 || !display) return;
    // Growing from its right edge or centre moves the field itself (its _x), not its rectangle.
    Matrix& m = display->matrix;
    m.tx += m.a * shift;
    m.ty += m.b * shift;
    autoSizeShift += shift;
    def.bounds.xMin -= shift;
    def.bounds.xMax -= shift;
    layout_ = LayOutEditText(Shown(), Styled(), fonts_->embedded);
}

void TextFieldObject::Changed() {
    Relayout();
    if (display) {
        // layout_ is copied because the field keeps its own layout for the next change.
        auto copy = layout_;
        display->scriptText = std::make_shared<EditTextCharacter>(id, Shown(), std::move(copy));
    }
}

// The path splits at its last ':', or at its last '.' when it has no ':'. For example, "/a/b:v"
// gives member v, found from the root along a/b, and "x.y.v" gives member v along x.y from the
// parent. With neither, the parent owns the variable.
Object* TextFieldObject::VariableOwner(Runtime& rt, std::string& member) const {
    std::string path = def.variableName;
    Object* at = parent;
    const std::size_t colon = path.rfind(':');
    const std::size_t dot = path.rfind('.');
    const std::size_t cut = colon != std::string::npos ? colon : dot;
    if (cut == std::string::npos) {
        member = path;
        return at;
    }
    member = path.substr(cut + 1);
    std::string target = path.substr(0, cut);
    if (!target.empty() && target[0] == '/') {
        at = rt.root;
        target.erase(0, 1);
    }
    std::size_t pos = 0;
    // Segments split at '.' or '/'. ".." and _parent go up, giving null above a non-clip, while
    // _root and _level0 jump to the root. Empty segments are skipped, and a missing step gives
    // null.
    while (at && pos <= target.size() && !target.empty()) {
        const std::size_t next = target.find_first_of("./", pos);
        const std::string segment =
            target.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        if (segment == ".." || ToLowerAscii(segment) == "_parent")
            at = at->Kind() == ObjectKind::Clip ? static_cast<ClipObject*>(at)->parent : nullptr;
        else if (ToLowerAscii(segment) == "_root" || ToLowerAscii(segment) == "_level0")
            at = rt.root;
        else if (!segment.empty())
            at = rt.Get(at, segment).AsObject();
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    return at;
}

void TextFieldObject::SyncFromVariable(Runtime& rt) {
    if (def.variableName.empty() || Removed()) return;
    std::string member;
    Object* owner = VariableOwner(rt, member);
    if (!owner || member.empty()) return;
    // When the variable is missing, a non-empty field writes its own text into it.
    if (!rt.Has(owner, member)) {
        // An empty field leaves a missing variable missing.
        if (!text.empty()) WriteVariable(rt);
        return;
    }
    const Value v = rt.Get(owner, member);
    const std::string shown = v.IsUndefined() ? std::string() : rt.ToString(v);
    // Only a variable changed since the field last saw it sets the field's text.
    if (lastVariableText_ && shown == *lastVariableText_) return;
    lastVariableText_ = shown;
    // Variable text is decoded as version 6, whatever the movie's version.
    const std::u32string decoded = DecodeMovieString(shown, 6);
    if (def.html)
        SetHtmlText(decoded);
    else
        SetPlainText(decoded);
    Changed();
}

void TextFieldObject::WriteVariable(Runtime& rt) {
    if (def.variableName.empty() || Removed()) return;
    std::string member;
    Object* owner = VariableOwner(rt, member);
    if (!owner || member.empty()) return;
    // Html fields write their markup, and other fields their plain text.
    rt.Set(owner, member, Value(def.html ? HtmlText() : PlainText()));
    // A read-only variable keeps its value, and the field its own text.
    const Value now = rt.Get(owner, member);
    // The value is read back after the write, so what the variable really holds is what the next
    // sync compares against.
    lastVariableText_ = now.IsUndefined() ? std::string() : rt.ToString(now);
}

}  // namespace swf::avm1
