/*
 * Tests how HTML and plain text are parsed into paragraphs of formatted spans. `Parse` and `U`
 * build input from ASCII strings, and `Texts` flattens the result for comparison. Attribute values
 * given in pixels come back multiplied by 20: a size of "+2" on the 240 base gives 280, and a
 * letterSpacing of 1.5 gives 30.
 */
#include "swf/text/HtmlText.h"

#include <gtest/gtest.h>

namespace {

using swf::CharFormat;
using swf::ParagraphFormat;
using swf::StyledText;
using swf::TextAlign;

// Each byte becomes one code point, so this suits only the ASCII markup used here.
std::u32string U(const std::string& s) {
    return std::u32string(s.begin(), s.end());
}

// Paragraph texts joined with '|'.
std::string Texts(const StyledText& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i) out += '|';
        for (const auto& span : text[i].spans)
            for (char32_t c : span.text) out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

StyledText Parse(const std::string& html) {
    CharFormat base;
    base.font = "Base";
    // A 12 px base makes relative sizes checkable: "+2" becomes 280 and an absolute "30" becomes
    // 600.
    base.size = 240;
    return swf::ParseHtmlText(U(html), base, ParagraphFormat{}, true);
}

TEST(HtmlText, ParagraphsBreaksAndEntities) {
    const struct {
        const char* html;
        const char* texts;
    } cases[] = {
        {"<p align=\"left\">a</p><p>b</p>", "a|b"},
        {"a<br>b<br/>c", "a|b|c"},
        {"<p></p>", ""},
        {"<p>a</p>", "a"},
        {"a\rb\r\nc\nd", "a|b|c|d"},
        {"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&bg;", "&<>\"'AB&bg;"},
        {"x<unknown>y</unknown>z", "xyz"},
        {"x<b", "x"},  // a tag that never closes ends the text
    };
    // Empty paragraph tags give no text, an unknown entity such as "&bg;" stays literal, and an
    // unclosed tag drops everything after it.
    for (const auto& c : cases) EXPECT_EQ(Texts(Parse(c.html)), c.texts) << c.html;
}

TEST(HtmlText, SingleLineFieldsIgnoreParagraphAndBreakTags) {
    CharFormat base;
    const StyledText t = swf::ParseHtmlText(U("<p align=\"center\">a</p><p>b<br>c</p>d\re"), base,
                                            ParagraphFormat{}, false);
    // With multiline off, p and br tags no longer split the text, but a carriage return still
    // does.
    EXPECT_EQ(Texts(t), "abcd|e");
    EXPECT_EQ(t[0].format.align, TextAlign::Center);
}

TEST(HtmlText, CharacterFormatsNestAndClose) {
    const StyledText t = Parse(
        "<b>b<i>bi</i></b>r<u>u</u><font face=\"F\" size=\"+2\" color=\"#FF8000\" "
        "letterSpacing=\"1.5\" kerning=\"1\">f<font size=\"30\">g</font></font><b>open");
    ASSERT_EQ(t.size(), 1u);
    const auto& s = t[0].spans;
    // Every change of format starts a new span: b, bi, r, u, f, g and open.
    ASSERT_EQ(s.size(), 7u);
    EXPECT_TRUE(s[0].format.bold && !s[0].format.italic);
    EXPECT_TRUE(s[1].format.bold && s[1].format.italic);
    EXPECT_TRUE(!s[2].format.bold && !s[2].format.italic && !s[2].format.underline);
    EXPECT_TRUE(s[3].format.underline);
    EXPECT_EQ(s[4].format.font, "F");
    EXPECT_EQ(s[4].format.size, 280);  // 12 px + 2 px
    EXPECT_EQ(s[4].format.color, (swf::Rgba{255, 128, 0, 255}));
    EXPECT_EQ(s[4].format.letterSpacing, 30);
    EXPECT_TRUE(s[4].format.kerning);
    EXPECT_EQ(s[5].format.size, 600);
    EXPECT_EQ(s[5].format.font, "F");
    EXPECT_EQ(s[6].format.size, 240);  // the font tag closed
    EXPECT_TRUE(s[6].format.bold);     // never closed: in force to the end
}

TEST(HtmlText, ParagraphFormats) {
    const StyledText t = Parse(
        "<p align=\"right\">r</p><p align=\"center\">c</p><p align=\"justify\">j</p>"
        "<textformat indent=\"5\" blockindent=\"3\" leftmargin=\"1\" rightmargin=\"2\" "
        "leading=\"-2\" tabstops=\"10,20\"><p>t</p></textformat><li>l</li>");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].format.align, TextAlign::Right);
    EXPECT_EQ(t[1].format.align, TextAlign::Center);
    EXPECT_EQ(t[2].format.align, TextAlign::Justify);
    const ParagraphFormat& f = t[3].format;
    // Each textformat value is times 20: indent 5 gives 100, leading -2 gives -40, and tab stops
    // 10 and 20 give 200 and 400.
    EXPECT_EQ(f.indent, 100);
    EXPECT_EQ(f.blockIndent, 60);
    EXPECT_EQ(f.leftMargin, 20);
    EXPECT_EQ(f.rightMargin, 40);
    EXPECT_EQ(f.leading, -40);
    EXPECT_EQ(f.tabStops, (std::vector<double>{200, 400}));
    EXPECT_TRUE(t[4].format.bullet);
    EXPECT_EQ(t[4].format.indent, 0);  // the textformat closed
}

TEST(HtmlText, PlainTextAndMovieStrings) {
    CharFormat f;
    const StyledText t = swf::ParsePlainText(U("a<b>\r\rc"), f, ParagraphFormat{});
    // Markup stays literal, and two carriage returns leave an empty middle paragraph.
    EXPECT_EQ(Texts(t), "a<b>||c");
    // UTF-8 from version 6 on, with stray bytes kept as Latin-1; single bytes before.
    EXPECT_EQ(swf::DecodeMovieString("\xC4\xB6x\xE9", 8), (std::u32string{0x136, 'x', 0xE9}));
    EXPECT_EQ(swf::DecodeMovieString("\xC4\xB6", 5), (std::u32string{0xC4, 0xB6}));
}

}  // namespace
