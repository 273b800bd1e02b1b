// Html text as the reference player writes it back: each paragraph as
// [<TEXTFORMAT ...>]<P ALIGN="..."> (or <LI>) with its first character's full <FONT>, then <A>,
// <B>, <I>, <U> as that character has them; later runs open tags for what differs from the text
// before them, and a run back in the paragraph's first format closes them all.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "swf/avm1/Runtime.h"
#include "swf/avm1/Strings.h"
#include "swf/avm1/TextFieldObject.h"
#include "swf/avm1/TextFieldText.h"

namespace swf::avm1 {

std::string EncodeUtf8(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

std::string Colour(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

const char* AlignName(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return "RIGHT";
        case TextAlign::Center:
            return "CENTER";
        case TextAlign::Justify:
            return "JUSTIFY";
        case TextAlign::Left:
            break;
    }
    return "LEFT";
}

std::string Attr(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

bool SameCharacterFormat(const TextAttrs& a, const TextAttrs& b) {
    return a.font == b.font && a.size == b.size && a.color == b.color && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.url == b.url &&
           a.target == b.target && a.letterSpacing == b.letterSpacing && a.kerning == b.kerning;
}

bool SameFont(const TextAttrs& a, const TextAttrs& b) {
    return a.font == b.font && a.size == b.size && a.color == b.color &&
           a.letterSpacing == b.letterSpacing && a.kerning == b.kerning;
}

// A <FONT> with what `to` changes from `from`.
std::string FontChange(const TextAttrs& from, const TextAttrs& to) {
    std::string font;
    if (to.font != from.font) font += Attr("FACE", EscapeMarkup(to.font, false));
    if (to.size != from.size) font += Attr("SIZE", NumberToString(to.size));
    if (to.color != from.color) font += Attr("COLOR", Colour(to.color));
    if (to.letterSpacing != from.letterSpacing)
        font += Attr("LETTERSPACING", NumberToString(to.letterSpacing));
    if (to.kerning != from.kerning) font += Attr("KERNING", to.kerning ? "1" : "0");
    return "<FONT" + font + ">";
}

// One run of text in one format: its link and styles open and close around it, inside the
// fonts already open.
void RunHtml(const TextAttrs& a, const std::string& runText, std::string& out) {
    if (!a.url.empty())
        out += "<A" + Attr("HREF", EscapeMarkup(a.url, false)) +
               Attr("TARGET", EscapeMarkup(a.target, false)) + ">";
    if (a.bold) out += "<B>";
    if (a.italic) out += "<I>";
    if (a.underline) out += "<U>";
    out += runText;
    if (a.underline) out += "</U>";
    if (a.italic) out += "</I>";
    if (a.bold) out += "</B>";
    if (!a.url.empty()) out += "</A>";
}

std::string ParagraphHtml(const std::u32string& text, const std::vector<TextAttrs>& attrs,
                          std::size_t begin, std::size_t end, const TextAttrs& first) {
    std::string out, blockOpen;
    std::string layout;
    if (first.leftMargin != 0) layout += Attr("LEFTMARGIN", NumberToString(first.leftMargin));
    if (first.rightMargin != 0) layout += Attr("RIGHTMARGIN", NumberToString(first.rightMargin));
    if (first.indent != 0) layout += Attr("INDENT", NumberToString(first.indent));
    if (first.leading != 0) layout += Attr("LEADING", NumberToString(first.leading));
    if (first.blockIndent != 0) layout += Attr("BLOCKINDENT", NumberToString(first.blockIndent));
    if (!first.tabStops.empty()) {
        std::string stops;
        for (double t : first.tabStops) stops += (stops.empty() ? "" : ",") + NumberToString(t);
        layout += Attr("TABSTOPS", stops);
    }
    if (!layout.empty()) out += "<TEXTFORMAT" + layout + ">";
    out += first.bullet ? "<LI>" : "<P" + Attr("ALIGN", AlignName(first.align)) + ">";
    out += "<FONT" + Attr("FACE", EscapeMarkup(first.font, false)) +
           Attr("SIZE", NumberToString(first.size)) + Attr("COLOR", Colour(first.color)) +
           Attr("LETTERSPACING", NumberToString(first.letterSpacing)) +
           Attr("KERNING", first.kerning ? "1" : "0") + ">";
    // The paragraph's font stays open throughout. A run in another font opens a <FONT> inside
    // those open with what changes, and one back in the paragraph's font closes them all.
    // The break ending the paragraph writes its format's tags too, around no text.
    const std::size_t last = std::min(end + 1, std::min(text.size(), attrs.size()));
    std::vector<const TextAttrs*> fonts = {&first};
    for (std::size_t i = begin; i < last;) {
        const TextAttrs& a = attrs[i];
        std::string runText;
        std::size_t next = i;
        for (; next < last && SameCharacterFormat(attrs[next], a); ++next)
            if (next < end)
                runText += EscapeMarkup(EncodeUtf8(std::u32string(1, text[next])), false);
        if (SameFont(a, first)) {
            for (; fonts.size() > 1; fonts.pop_back()) out += "</FONT>";
        } else if (!SameFont(a, *fonts.back())) {
            out += FontChange(*fonts.back(), a);
            fonts.push_back(&a);
        }
        RunHtml(a, runText, out);
        i = next;
    }
    for (; fonts.size() > 1; fonts.pop_back()) out += "</FONT>";
    out += "</FONT>";
    out += first.bullet ? "</LI>" : "</P>";
    if (!layout.empty()) out += "</TEXTFORMAT>";
    return out;
}

}  // namespace

std::string TextFieldObject::HtmlText() const {
    std::string out;
    if (text.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(U'\r', start);
        const bool last = end == std::u32string::npos;
        if (last) end = text.size();
        // The text after the last paragraph's end is a paragraph only when it holds some.
        if (last && start == end && start > 0) break;
        const TextAttrs& first = start < attrs.size() ? attrs[start] : newFormat;
        out += ParagraphHtml(text, attrs, start, end, first);
        if (last) break;
        start = end + 1;
    }
    return out;
}

}  // namespace swf::avm1
