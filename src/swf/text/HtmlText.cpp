#include "swf/text/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace swf {

namespace {

constexpr double kTwipsPerUnit = 20;  // html sizes, margins and spacing are in pixels

std::string Lower(const std::u32string& s) {
    std::string out;
    for (char32_t c : s)
        out += c < 128 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?';
    return out;
}

std::string Narrow(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<std::string, std::u32string>> attributes;  // names in lower case

    std::optional<std::u32string> Attribute(const std::string& key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return v;
        return std::nullopt;
    }
};

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the tag between '<' at `pos` and its '>'; false when the markup never closes.
bool ReadTag(const std::u32string& s, std::size_t& pos, Tag& tag) {
    std::size_t i = pos + 1;
    const std::size_t n = s.size();
    if (i < n && s[i] == '/') {
        tag.closing = true;
        ++i;
    }
    std::size_t start = i;
    while (i < n && !IsSpace(s[i]) && s[i] != '>' && s[i] != '/') ++i;
    tag.name = Lower(s.substr(start, i - start));
    while (i < n && s[i] != '>') {
        if (IsSpace(s[i])) {
            ++i;
            continue;
        }
        if (s[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        start = i;
        while (i < n && !IsSpace(s[i]) && s[i] != '=' && s[i] != '>') ++i;
        std::string key = Lower(s.substr(start, i - start));
        std::u32string value;
        while (i < n && IsSpace(s[i])) ++i;
        if (i < n && s[i] == '=') {
            ++i;
            while (i < n && IsSpace(s[i])) ++i;
            if (i < n && (s[i] == '"' || s[i] == '\'')) {
                const char32_t quote = s[i++];
                start = i;
                while (i < n && s[i] != quote) ++i;
                value = s.substr(start, i - start);
                if (i < n) ++i;
            } else {
                start = i;
                while (i < n && !IsSpace(s[i]) && s[i] != '>') ++i;
                value = s.substr(start, i - start);
            }
        }
        if (!key.empty()) tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    if (i >= n) return false;
    pos = i + 1;
    return true;
}

// The character of an entity at `pos` ('&'), advancing past it; nullopt leaves it as text.
std::optional<char32_t> ReadEntity(const std::u32string& s, std::size_t& pos) {
    const std::size_t semi = s.find(U';', pos);
    if (semi == std::u32string::npos || semi - pos > 10) return std::nullopt;
    const std::string name = Narrow(s.substr(pos + 1, semi - pos - 1));
    std::optional<char32_t> c;
    if (name == "amp")
        c = U'&';
    else if (name == "lt")
        c = U'<';
    else if (name == "gt")
        c = U'>';
    else if (name == "quot")
        c = U'"';
    else if (name == "apos")
        c = U'\'';
    else if (name == "nbsp")
        c = 0xA0;
    else if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits = name.substr(hex ? 2 : 1);
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        if (!digits.empty() && end && *end == 0 && v > 0 && v < 0x110000)
            c = static_cast<char32_t>(v);
    }
    if (c) pos = semi + 1;
    return c;
}

double Number(const std::u32string& v, double fallback) {
    const std::string s = Narrow(v);
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    return end == s.c_str() ? fallback : d;
}

// A <font size>: a whole number of points after an optional sign, which makes it relative to
// `current`; the digits end at the first other character ("1.9" is 1, "1+1" is 1). Sizes stay
// within 1 to 127 points; no digits leave the size as it was.
std::optional<double> FontSize(const std::u32string& v, double current) {
    std::size_t i = 0;
    const bool relative = !v.empty() && (v[0] == '+' || v[0] == '-');
    if (relative) ++i;
    double n = 0;
    const std::size_t first = i;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + (v[i] - '0');
    if (i == first) return std::nullopt;
    if (relative) n = std::trunc(current) + (v[0] == '-' ? -n : n);
    return std::clamp(n, 1.0, 127.0);
}

// '#', any blanks, and hex digits up to the first other character, of which the last six
// count; anything else leaves the colour as it was, as the reference player reads it.
std::optional<Rgba> Colour(const std::u32string& v) {
    if (v.empty() || v[0] != '#') return std::nullopt;
    std::size_t start = 1;
    while (start < v.size() && IsSpace(v[start])) ++start;
    std::uint32_t rgb = 0;
    std::size_t digits = 0;
    for (std::size_t i = start; i < v.size(); ++i, ++digits) {
        const char32_t c = v[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = static_cast<int>(c - '0');
        if (c >= 'a' && c <= 'f') d = static_cast<int>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') d = static_cast<int>(c - 'A' + 10);
        if (d < 0) break;
        rgb = ((rgb << 4) | static_cast<std::uint32_t>(d)) & 0xFFFFFF;
    }
    if (digits == 0) return std::nullopt;
    return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
}

class Builder {
  public:
    Builder(const CharFormat& base, const ParagraphFormat& para, bool multiline, bool kerning)
        : multiline_(multiline), kerning_(kerning) {
        stack_.push_back({"", base, para});
        current_.format = para;
        current_.endFormat = base;
    }

    void Text(char32_t c) {
        Paragraph& p = current_;
        const CharFormat& f = stack_.back().chars;
        if (p.spans.empty() || !(p.spans.back().format == f)) p.spans.push_back({U"", f});
        p.spans.back().text += c;
        p.endFormat = f;
        afterClose_ = false;
        ++textLength_;
    }

    // The format a break takes: a line break in the text, <br> and the end of a list item, the
    // one in force there; the end of a paragraph, that of the last <font> closed around no
    // text, else of the text it ends, else the field's own; a list item opening after text,
    // that of the text.
    enum class BreakFormat { InForce, ParagraphEnd, Text };

    // Paragraph and line break tags break lines only in a multiline field.
    void TagBreak(bool closesParagraph, BreakFormat how) {
        if (multiline_) Break(closesParagraph, how);
    }

    void Break(bool closesParagraph, BreakFormat how) {
        if (how == BreakFormat::InForce) {
            current_.endFormat = stack_.back().chars;
        } else if (how == BreakFormat::ParagraphEnd) {
            if (emptyFont_)
                current_.endFormat = *emptyFont_;
            else if (current_.spans.empty())
                current_.endFormat = stack_.front().chars;
        } else if (current_.spans.empty()) {
            current_.endFormat = stack_.back().chars;
        }
        out_.push_back(std::move(current_));
        current_ = Paragraph{};
        current_.format = stack_.back().paragraph;
        current_.endFormat = stack_.back().chars;
        afterClose_ = closesParagraph;
    }

    void Open(const Tag& tag) {
        Level level = stack_.back();
        level.textAtOpen = textLength_;
        level.name = tag.name;
        CharFormat& f = level.chars;
        ParagraphFormat& p = level.paragraph;
        if (tag.name == "b")
            f.bold = true;
        else if (tag.name == "i")
            f.italic = true;
        else if (tag.name == "u")
            f.underline = true;
        else if (tag.name == "font") {
            if (auto v = tag.Attribute("face")) f.font = Narrow(*v);
            if (auto v = tag.Attribute("size"))
                if (auto points = FontSize(*v, f.size / kTwipsPerUnit))
                    f.size = *points * kTwipsPerUnit;
            if (auto v = tag.Attribute("color"))
                if (auto c = Colour(*v)) f.color = *c;
            if (auto v = tag.Attribute("letterspacing"))
                f.letterSpacing = Number(*v, 0) * kTwipsPerUnit;
            // Kerning came with SWF 8; older movies' html does not set it.
            if (auto v = tag.Attribute("kerning"); v && kerning_) f.kerning = Number(*v, 0) != 0;
        } else if (tag.name == "p" || tag.name == "li") {
            // A list item starts on a line of its own; a paragraph runs on from the text before
            // it (only its end breaks the line).
            if (tag.name == "li" && !current_.spans.empty()) TagBreak(false, BreakFormat::Text);
            level.holdsParagraph = false;
            if (auto v = tag.Attribute("align")) {
                const std::string a = Lower(*v);
                if (a == "left")
                    p.align = TextAlign::Left;
                else if (a == "right")
                    p.align = TextAlign::Right;
                else if (a == "center")
                    p.align = TextAlign::Center;
                else if (a == "justify")
                    p.align = TextAlign::Justify;
            }
            if (tag.name == "li") p.bullet = true;
            if (current_.spans.empty()) current_.format = p;
        } else if (tag.name == "textformat") {
            auto px = [&](const char* key, double& field) {
                if (auto v = tag.Attribute(key))
                    field = Number(*v, field / kTwipsPerUnit) * kTwipsPerUnit;
            };
            px("indent", p.indent);
            px("blockindent", p.blockIndent);
            px("leftmargin", p.leftMargin);
            px("rightmargin", p.rightMargin);
            px("leading", p.leading);
            if (auto v = tag.Attribute("tabstops")) {
                p.tabStops.clear();
                std::u32string item;
                for (char32_t c : *v + U",") {
                    if (c != ',') {
                        item += c;
                        continue;
                    }
                    if (!item.empty()) p.tabStops.push_back(Number(item, 0) * kTwipsPerUnit);
                    item.clear();
                }
            }
            if (current_.spans.empty()) current_.format = p;
        } else if (tag.name == "a") {
            if (auto v = tag.Attribute("href")) f.url = Narrow(*v);
            if (auto v = tag.Attribute("target")) f.target = Narrow(*v);
        } else if (tag.name != "span") {
            return;  // unknown: not a level of its own
        }
        stack_.push_back(std::move(level));
    }

    // A closing tag closes the innermost tag open, when it names that one; otherwise it is
    // ignored ("<b>a<i>b</b>c</i>" keeps c bold).
    void Close(const std::string& name) {
        if (stack_.size() < 2 || stack_.back().name != name) return;
        const bool held = stack_.back().holdsParagraph;
        if (name == "font" && stack_.back().textAtOpen == textLength_)
            emptyFont_ = stack_.back().chars;
        stack_.pop_back();
        // A list item's end always breaks the line; a paragraph's only when no paragraph
        // inside it has ended already ("<p><p>x</p></p>" breaks once).
        if (name == "li") TagBreak(true, BreakFormat::InForce);
        if (name == "p" && !held) TagBreak(true, BreakFormat::ParagraphEnd);
        if (name == "p")
            for (Level& outer : stack_) outer.holdsParagraph = true;
        // A paragraph yet without text takes the layout of the tags still open.
        if (current_.spans.empty()) current_.format = stack_.back().paragraph;
    }

    StyledText Finish(bool keepEmptyLast) {
        if (keepEmptyLast || !(afterClose_ && current_.spans.empty() && !out_.empty())) {
            current_.endFormat = current_.spans.empty() ? stack_.back().chars : current_.endFormat;
            out_.push_back(std::move(current_));
        }
        return std::move(out_);
    }

  private:
    struct Level {
        std::string name;
        CharFormat chars;
        ParagraphFormat paragraph;
        bool holdsParagraph = false;  // a paragraph inside this tag has ended
        std::size_t textAtOpen = 0;   // characters of text before the tag
    };
    std::vector<Level> stack_;
    StyledText out_;
    Paragraph current_;
    bool multiline_;
    bool kerning_;
    bool afterClose_ = false;  // the paragraph in progress was opened by a closing </p>
    std::size_t textLength_ = 0;
    std::optional<CharFormat> emptyFont_;  // of the last <font> closed around no text
};

}  // namespace

StyledText ParseHtmlText(const std::u32string& html, const CharFormat& base,
                         const ParagraphFormat& baseParagraph, bool multiline, bool keepEmptyLast,
                         int swfVersion) {
    Builder b(base, baseParagraph, multiline, swfVersion >= 8);
    const bool dropBlankText = swfVersion < 8;
    bool nodeStart = true;  // at the start of the text or just after a tag
    for (std::size_t i = 0; i < html.size();) {
        if (dropBlankText && nodeStart && html[i] != '<') {
            // Text between tags that holds nothing but blanks is left out.
            std::size_t end = i;
            while (end < html.size() && IsSpace(html[end])) ++end;
            if (end == html.size()) break;
            if (html[end] == '<') i = end;
        }
        nodeStart = html[i] == '<';
        if (html[i] == '<') {
            Tag tag;
            std::size_t next = i;
            if (!ReadTag(html, next, tag)) break;  // an unfinished tag ends the text
            i = next;
            if (tag.name == "br") {
                b.TagBreak(false, Builder::BreakFormat::InForce);
            } else if (tag.closing) {
                b.Close(tag.name);
            } else {
                b.Open(tag);
                if (tag.selfClosing) b.Close(tag.name);
            }
            continue;
        }
        const char32_t c = html[i];
        if (c == '&') {
            if (auto e = ReadEntity(html, i)) {
                b.Text(*e);
                continue;
            }
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < html.size() && html[i + 1] == '\n') ++i;
            b.Break(false, Builder::BreakFormat::InForce);
        } else {
            b.Text(c);
        }
        ++i;
    }
    return b.Finish(keepEmptyLast);
}

StyledText ParsePlainText(const std::u32string& text, const CharFormat& format,
                          const ParagraphFormat& paragraph) {
    StyledText out(1);
    out.back().format = paragraph;
    out.back().endFormat = format;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.emplace_back();
            out.back().format = paragraph;
            out.back().endFormat = format;
            continue;
        }
        if (out.back().spans.empty()) out.back().spans.push_back({U"", format});
        out.back().spans.back().text += c;
    }
    return out;
}

std::u32string DecodeMovieString(const std::string& bytes, int swfVersion) {
    std::u32string out;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (swfVersion < 6 || c < 0x80) {
            out += c;
            ++i;
            continue;
        }
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        bool ok = extra > 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= n || (s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out += c;
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace swf
