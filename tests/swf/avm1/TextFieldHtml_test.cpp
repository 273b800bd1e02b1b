// Text as scripts see it beyond a field's own text: style sheets and the text formats they make,
// snapshots of a clip's static text, copies of text fields, and html text written back.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"
#include "support/SwfVectorBuilder.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// `var s = new TextField.StyleSheet()`.
const std::string kNewSheet =
    "push \"s\", 0, \"TextField\"; getVariable; push \"StyleSheet\"; newMethod; setVariable; ";

// Leaves `s.method(args...)` on the stack; `args` are push literals.
std::string SheetCall(const std::string& method, const std::vector<std::string>& args = {}) {
    std::string out;
    for (auto it = args.rbegin(); it != args.rend(); ++it) out += "push " + *it + "; ";
    return out + "push " + std::to_string(args.size()) + ", \"s\"; getVariable; push \"" + method +
           "\"; callMethod; ";
}

TEST(StyleSheetScripts, TransformReadsEachCssPropertyByItsOwnRule) {
    struct Case {
        std::string property, value;  // the style object's one property, a push literal
        std::string field;            // of the TextFormat made
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Colours: "#" and exactly six hex digits, nothing around them.
        {"color", "\"#00fF10\"", "color", "65296"},
        {"color", "\" #00ff10\"", "color", "null"},
        {"color", "\"#0f1\"", "color", "null"},
        {"color", "255", "color", "null"},
        // Keywords match in their exact case, except alignments.
        {"display", "\"none\"", "display", "none"},
        {"display", "\"None\"", "display", "block"},
        {"fontStyle", "\"italic\"", "italic", "true"},
        {"fontStyle", "\"normal\"", "italic", "false"},
        {"fontStyle", "\"Italic\"", "italic", "null"},
        {"fontWeight", "\"bold\"", "bold", "true"},
        {"fontWeight", "\" bold\"", "bold", "null"},
        {"textDecoration", "\"underline\"", "underline", "true"},
        {"textDecoration", "\"none\"", "underline", "false"},
        {"textDecoration", "\"Underline\"", "underline", "null"},
        {"textAlign", "\"RiGhT\"", "align", "right"},
        {"textAlign", "\"right \"", "align", "null"},
        // Families lose their leading blanks; empty ones drop out. A falsy value says nothing.
        {"fontFamily", "\" Serif , Mono ,, Sans\"", "font", "Serif ,Mono ,Sans"},
        {"fontFamily", "7", "font", "7"},
        {"fontFamily", "0", "font", "null"},
        // Lengths are the whole number the text starts with.
        {"fontSize", "\"14px\"", "size", "14"},
        {"fontSize", "\"  9 points\"", "size", "9"},
        {"fontSize", "2.9", "size", "2"},
        {"fontSize", "0.9", "size", "null"},
        {"fontSize", "\"-4\"", "size", "null"},
        {"leading", "\"-3.5\"", "leading", "-3"},
        {"leading", "\"wide\"", "leading", "0"},
        {"leading", "0", "leading", "null"},
        {"letterSpacing", "\"wide\"", "letterSpacing", "NaN"},
        {"letterSpacing", "\"- 2\"", "letterSpacing", "NaN"},
        {"letterSpacing", "-2.5", "letterSpacing", "-2"},
        {"marginLeft", "-8", "leftMargin", "0"},
        {"marginRight", "\"12pt\"", "rightMargin", "12"},
        // Kerning: the text "true", or a number whose whole part is not zero; never a boolean.
        {"kerning", "\"true\"", "kerning", "true"},
        {"kerning", "true", "kerning", "false"},
        {"kerning", "-1.5", "kerning", "true"},
        {"kerning", "0.5", "kerning", "false"},
        {"kerning", "\" 3 apart\"", "kerning", "true"},
    };
    for (const Case& c : cases) {
        const std::string script = kNewSheet + "push \"" + c.property + "\", " + c.value +
                                   ", 1; initObject; push 1, \"s\"; getVariable; push "
                                   "\"transform\"; callMethod; push \"" +
                                   c.field + "\"; getMember; trace";
        EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), Lines{c.expected})
            << c.property << " = " << c.value;
    }
}

TEST(StyleSheetScripts, TransformOfNothingIsNullAndOfAnythingElseAPlainFormat) {
    const std::string script = kNewSheet + SheetCall("transform") + "trace; " +
                               SheetCall("transform", {"null"}) + "trace; " +
                               SheetCall("transform", {"5"}) +
                               "storeRegister 1; push \"display\"; getMember; trace; "
                               "push r:1, \"kerning\"; getMember; trace; "
                               "push r:1, \"size\"; getMember; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"null", "null", "block", "false", "null"}));
}

TEST(StyleSheetScripts, ParseCssKeepsStylesUnderEachSelectorInCamelCase) {
    struct Case {
        std::string css;
        std::string selector, property;
        Lines expected;  // parseCSS's result, then the property of the named style
    };
    const std::vector<Case> cases = {
        {"h1, .note { font-size: 12px; color:#FF0000 }", ".note", "fontSize", {"true", "12px"}},
        {"h1, .note { font-size: 12px; color:#FF0000 }", "h1", "color", {"true", "#FF0000"}},
        {"/* skip { x: y } */ p{text-align:center;}", "p", "textAlign", {"true", "center"}},
        {"a { margin-left : 4 ;; }", "a", "marginLeft", {"true", "4"}},
        // A rule that never closes fails, keeping the rules before it.
        {"a { color: #000000 } b { color: red", "a", "color", {"false", "#000000"}},
        {"a { color: #000000 } b { color: red", "b", "color", {"false", "undefined"}},
    };
    for (const Case& c : cases) {
        const std::string script = kNewSheet + SheetCall("parseCSS", {"\"" + c.css + "\""}) +
                                   "trace; " + SheetCall("getStyle", {"\"" + c.selector + "\""}) +
                                   "push \"" + c.property + "\"; getMember; trace";
        EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), c.expected) << c.css;
    }
}

TEST(StyleSheetScripts, SetStyleAndGetStyleHandOutCopies) {
    const std::string script =
        kNewSheet + "push \"color\", \"#102030\", 1; initObject; storeRegister 1; pop; " +
        SheetCall("setStyle", {"\"x\"", "r:1"}) + "pop; " +
        // Changing the object given, or the one getStyle returns, leaves the style as it was.
        "push r:1, \"color\", \"changed\"; setMember; " + SheetCall("getStyle", {"\"x\""}) +
        "storeRegister 2; push \"color\", \"again\"; setMember; " +
        SheetCall("getStyle", {"\"x\""}) + "push \"color\"; getMember; trace; " +
        SheetCall("getStyleNames") + "trace; " +
        // A null style removes the name; clear removes every one.
        SheetCall("setStyle", {"\"x\"", "null"}) + "pop; " + SheetCall("getStyle", {"\"x\""}) +
        "trace; " + SheetCall("setStyle", {"\"y\"", "r:1"}) + "pop; " + SheetCall("clear") +
        "pop; " + SheetCall("getStyleNames") + "push \"length\"; getMember; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"#102030", "x", "null", "0"}));
}

// Two glyphs, coded 'A' and 'B'.
Bytes TwoGlyphFont(std::uint16_t id) {
    const auto square = Polygon({{0, -1024}, {1024, -1024}, {1024, 0}, {0, 0}}, 1, -1);
    return DefineFont2Body(id, {square, square}, {'A', 'B'});
}

Bytes StaticText(std::uint16_t id, std::uint16_t fontId,
                 const std::vector<std::pair<std::uint32_t, std::int32_t>>& glyphs) {
    TextRunDef run;
    run.fontId = fontId;
    run.height = 240;
    run.color = Color{0, 0, 0, 255};
    run.x = 0;
    run.y = 200;
    run.glyphs = glyphs;
    return DefineTextBody(id, {0, 1000, 0, 400}, {1, 0, 0, 1, 0, 0}, {run}, false);
}

// trace(new TextSnapshot(target).method(args...)); `args` are push literals.
std::string Snapshot(const std::string& target, const std::string& method,
                     const std::vector<std::string>& args) {
    std::string out;
    for (auto it = args.rbegin(); it != args.rend(); ++it) out += "push " + *it + "; ";
    return out + "push " + std::to_string(args.size()) + ", \"" + target +
           "\"; getVariable; push 1, \"TextSnapshot\"; newObject; push \"" + method +
           "\"; callMethod; trace; ";
}

TEST(TextSnapshotScripts, ReadsTheStaticTextAClipHoldsDirectly) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    // The root's texts name a font defined after them; the sprite's text holds "B" only.
    b.Tag(11, StaticText(1, 9, {{0, 300}, {1, 300}}));
    b.Tag(11, StaticText(2, 9, {{1, 300}}));
    b.Tag(48, TwoGlyphFont(9));
    TagList sprite;
    sprite.PlaceObject2(Placement::New(1, 2));
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(3, 1, sprite);
    b.PlaceObject2(Placement::New(1, 1));
    b.PlaceObject2(Placement::New(2, 2));
    b.PlaceObject2(Placement::New(3, 3).WithName("c"));
    b.PlaceObject2(Placement::New(4, 3).WithName("d"));
    b.DoAction(Assemble(
        Snapshot("_root", "getText", {"0", "100"}) + Snapshot("_root", "getCount", {}) +
        Snapshot("_root", "getText", {"1", "2"}) + Snapshot("_root", "getText", {"-5", "2"}) +
        Snapshot("_root", "findText", {"0", "\"b\"", "false"}) +
        Snapshot("_root", "findText", {"0", "\"b\"", "true"}) +
        Snapshot("_root", "findText", {"2", "\"B\"", "true"}) +
        Snapshot("c", "getText", {"0", "9"}) +
        // A copy takes the text over: the copy's snapshot has it, the original's none, and a copy
        // of a clip that gave its text away has none either.
        "push \"c\", \"c2\", 16390; cloneSprite; push \"c\", \"c3\", 16391; cloneSprite; " +
        Snapshot("c", "getText", {"0", "9"}) + Snapshot("c2", "getText", {"0", "9"}) +
        Snapshot("c3", "getText", {"0", "9"}) + Snapshot("d", "getText", {"0", "9"}) +
        // A snapshot of no clip has no text.
        Snapshot("nothing", "getText", {"0", "9"})));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"ABB", "3", "B", "AB", "1", "-1", "2", "B", "undefined",
                                         "B", "undefined", "B", "undefined"}));
}

// trace(name.member)
std::string Trace(const std::string& name, const std::string& member) {
    return "push \"" + name + "\"; getVariable; push \"" + member + "\"; getMember; trace; ";
}
std::string Set(const std::string& name, const std::string& member, const std::string& value) {
    return "push \"" + name + "\"; getVariable; push \"" + member + "\", " + value +
           "; setMember; ";
}

TEST(TextFieldCopies, ACopyOfAScriptMadeFieldStartsEmptyInTheSamePlace) {
    const std::string make =
        "push 30, 100, 20, 10, 1, \"t\", 6, \"_root\"; getVariable; push \"createTextField\"; "
        "callMethod; pop; ";
    const std::string setUp = make + Set("t", "type", "\"input\"") + Set("t", "border", "true") +
                              Set("t", "text", "\"words\"") + Set("t", "_alpha", "50") +
                              Set("t", "_xscale", "200") + Set("t", "maxChars", "4") + "push 0; " +
                              tesmarin::test::NewFlash("filters", "DropShadowFilter") +
                              "push 1; initArray; storeRegister 1; pop; " +
                              Set("t", "filters", "r:1");
    const std::string copy = "push \"t\", \"c\", 16386; cloneSprite; ";
    struct Case {
        std::string member;
        std::string original, copied;
    };
    const std::vector<Case> cases = {
        {"_x", "10", "10"},         {"_y", "20", "20"},          {"_width", "200", "0"},
        {"_height", "30", "0"},     {"_alpha", "50", "50"},      {"_xscale", "200", "200"},
        {"type", "input", "input"}, {"border", "true", "false"}, {"text", "words", ""},
        {"maxChars", "4", "null"},  {"_name", "t", "c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            TraceOf(ScriptMovie(8, {setUp + copy + Trace("t", c.member) + Trace("c", c.member)})),
            (Lines{c.original, c.copied}))
            << c.member;
    }
    const std::string filters = setUp + copy +
                                "push \"t\"; getVariable; push \"filters\"; getMember; push "
                                "\"length\"; getMember; trace; push \"c\"; getVariable; push "
                                "\"filters\"; getMember; push \"length\"; getMember; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {filters})), (Lines{"1", "0"}));
}

TEST(TextFieldCopies, ACopyTakesTheFieldsPlaceBeforeItSizedItself) {
    // Sizing from the right edge moves the field; its copy stands where the field was made.
    const std::string script =
        "push 30, 100, 20, 10, 1, \"t\", 6, \"_root\"; getVariable; push \"createTextField\"; "
        "callMethod; pop; " +
        Set("t", "autoSize", "\"right\"") + "push \"t\", \"c\", 16386; cloneSprite; " +
        "push \"t\"; getVariable; push \"_x\"; getMember; push 10; greater; trace; " +
        Trace("c", "_x");
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"true", "10"}));
}

// The html text a field made by createTextField gives back for `html`.
Lines HtmlTextOf(const std::string& html, bool multiline, std::uint8_t version = 8) {
    const std::string script =
        "push 100, 100, 0, 0, 1, \"t\", 6, \"_root\"; getVariable; push \"createTextField\"; "
        "callMethod; pop; " +
        Set("t", "html", "true") + Set("t", "multiline", multiline ? "true" : "false") +
        Set("t", "htmlText", "\"" + html + "\"") + Trace("t", "htmlText");
    return TraceOf(ScriptMovie(version, {script}));
}

TEST(TextFieldHtmlText, ParagraphsAndTheirBreaksAreWrittenBackAsThePlayerDoes) {
    const std::string font =
        "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
        "KERNING=\"0\">";
    const std::string p = "<P ALIGN=\"LEFT\">" + font;
    const std::string end = "</FONT></P>";
    struct Case {
        std::string html;
        bool multiline;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // No text, no paragraphs at all.
        {"<b></b>", false, ""},
        // A break at the very end opens no paragraph of its own.
        {"x\n", false, p + "x" + end},
        {"x\n\n", false, p + "x" + end + p + end},
        // The break keeps the format in force where it stands, written as tags around nothing.
        {"<b>\n</b>", false, p + "<B></B>" + end},
        {"<b></b>\n", false, p + end},
        {"<font color='#111111'>x</font>\n", false,
         p.substr(0, p.size() - font.size()) +
             "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#111111\" "
             "LETTERSPACING=\"0\" KERNING=\"0\">x<FONT COLOR=\"#000000\"></FONT>" +
             end},
        // An opening paragraph tag runs on from the text before it; a list item starts a line
        // of its own, even after blanks.
        {" <p>x</p> <p>y</p>", true, p + " x" + end + p + " y" + end},
        {"a<p>x</p>", true, p + "ax" + end},
        {" <li>x</li>", true, p + " " + end + "<LI>" + font + "x</FONT></LI>"},
        // A paragraph ends the line once, however deep its paragraphs nest.
        {"<p>a<p>b</p>c<p>d</p>e</p>", true, p + "ab" + end + p + "cd" + end + p + "e" + end},
        // The end of a paragraph takes the format of the last <font> closed around no text,
        // else of the text it ends, else the field's own; <br> and the end of a list item take
        // the format in force.
        {"<p>x<font color='#121212'></font><p>y</p></p>z", true,
         p + "xy<FONT COLOR=\"#121212\"></FONT>" + end + p + "z" + end},
        {"<b><p align='right'></p></b>z", true, "<P ALIGN=\"RIGHT\">" + font + end + p + "z" + end},
        {"<li><font color='#010101'>x</font></li>z", true,
         "<LI>" + font.substr(0, font.find("#000000")) + "#010101" +
             font.substr(font.find("#000000") + 7) +
             "x<FONT COLOR=\"#000000\"></FONT></FONT></LI>" + p + "z" + end},
        {"x<b><br></b>z", true, p + "x<B></B>" + end + p + "z" + end},
        // A closing tag that is not the innermost one open is ignored.
        {"<b>a<i>b</b>c</i>", false, p + "<B>a</B><B><I>bc</I></B>" + end},
        // A closing paragraph tag's break has the format of the text it ends, and the empty
        // paragraph after it the layout of the tags still open.
        {"<textformat leading='1'><p><font color='#111111'>x</font></p></textformat>\n", true,
         "<TEXTFORMAT LEADING=\"1\"><P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" "
         "SIZE=\"12\" COLOR=\"#111111\" LETTERSPACING=\"0\" KERNING=\"0\">x</FONT></P>"
         "</TEXTFORMAT>" +
             p + end},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlTextOf(c.html, c.multiline), Lines{c.expected}) << c.html;
}

TEST(TextFieldHtmlText, FontsNestWhileLinksAndStylesCloseAfterEveryRun) {
    const std::string p =
        "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" "
        "LETTERSPACING=\"0\" KERNING=\"0\">";
    const std::string end = "</FONT></P>";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<b><i><u>x</u></i></b><b><i>y</i></b>", "<B><I><U>x</U></I></B><B><I>y</I></B>"},
        {"<a href='u' target='t'>x<font size='20'>y</font></a>",
         "<A HREF=\"u\" TARGET=\"t\">x</A><FONT SIZE=\"20\"><A HREF=\"u\" "
         "TARGET=\"t\">y</A></FONT>"},
        {"<a href='u'>x</a>y", "<A HREF=\"u\" TARGET=\"\">x</A>y"},
        // Back in the paragraph's own font, every font open closes.
        {"x<font color='#ff0000'>y<font size='20'>z</font></font>w",
         "x<FONT COLOR=\"#FF0000\">y<FONT SIZE=\"20\">z</FONT></FONT>w"},
        {"w<font size='20'>x</font><font color='#ff0000'>y</font>",
         "w<FONT SIZE=\"20\">x<FONT SIZE=\"12\" COLOR=\"#FF0000\">y</FONT></FONT>"},
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(HtmlTextOf(html, false), Lines{p + expected + end}) << html;
}

TEST(TextFieldHtmlText, FontSizesAreWholePointsWithinLimits) {
    const std::string open = "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"";
    const std::string rest = "\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">x</FONT></P>";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1.9", "1"}, {"1+1", "1"}, {"0", "1"}, {"200", "127"}, {"+3.9", "15"},
        {"-20", "1"}, {"+x", "12"}, {"", "12"}, {"abc", "12"},
    };
    for (const auto& [size, expected] : cases)
        EXPECT_EQ(HtmlTextOf("<font size='" + size + "'>x</font>", false),
                  Lines{open + expected + rest})
            << size;
}

TEST(TextFieldHtmlText, KerningIsReadFromSwf8) {
    const auto kerning = [](std::uint8_t version) {
        const Lines html = HtmlTextOf("<font kerning='1'>x</font>", false, version);
        return html.size() == 1 && html[0].find("KERNING=\"1\"") != std::string::npos;
    };
    EXPECT_FALSE(kerning(7));
    EXPECT_TRUE(kerning(8));
}

TEST(TextFieldHtmlText, BeforeSwf8TextOfBlanksBetweenTagsIsLeftOut) {
    const std::string p =
        "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" "
        "LETTERSPACING=\"0\" KERNING=\"0\">";
    const std::string end = "</FONT></P>";
    struct Case {
        std::string html;
        bool multiline;
        std::string swf7, swf8;
    };
    const std::vector<Case> cases = {
        {" ", false, "", p + " " + end},
        {"\n\n", false, "", p + end + p + end},
        {"<b> </b>", false, "", p + "<B> </B>" + end},
        {"<b>x</b>\n", false, p + "<B>x</B>" + end, p + "<B>x</B>" + end},
        {" <p>x</p>  <p>y</p> ", false, p + "xy" + end, p + " x  y " + end},
        {"\n<p>x</p>\n", true, p + "x" + end, p + end + p + "x" + end + p + end},
        // Text with more than blanks keeps its blanks and its breaks.
        {" x \ny", true, p + " x " + end + p + "y" + end, p + " x " + end + p + "y" + end},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlTextOf(c.html, c.multiline, 7), Lines{c.swf7}) << c.html;
        EXPECT_EQ(HtmlTextOf(c.html, c.multiline, 8), Lines{c.swf8}) << c.html;
    }
}

}  // namespace
