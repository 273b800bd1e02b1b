// Text fields seen from scripts: fields placed by the timeline and made by createTextField, their
// text and html text, TextFormat ranges, variables bound to fields, focus, and script-set text
// showing in the rendered frame.
#include <gtest/gtest.h>

#include <sstream>

#include "../render/RenderHarness.h"
#include "ScriptTestMovie.h"
#include "support/SwfTextBuilder.h"
#include "support/SwfVectorBuilder.h"
#include "swf/render/Renderer.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// `trace(expression)` where the expression is pushed by `push`.
std::string Trace(const std::string& push) {
    return push + "; trace; ";
}
// Pushes `name.member`.
std::string Member(const std::string& name, const std::string& member) {
    return "push \"" + name + "\"; getVariable; push \"" + member + "\"; getMember";
}
// `name.member = value` with `value` a literal for push.
std::string SetMember(const std::string& name, const std::string& member,
                      const std::string& value) {
    return "push \"" + name + "\"; getVariable; push \"" + member + "\", " + value +
           "; setMember; ";
}
// `target.method(args...)`, its result left on the stack.
std::string Call(const std::string& target, const std::string& method,
                 const std::vector<std::string>& args = {}) {
    std::ostringstream s;
    for (auto it = args.rbegin(); it != args.rend(); ++it) s << "push " << *it << "; ";
    s << "push " << args.size() << ", \"" << target << "\"; getVariable; push \"" << method
      << "\"; callMethod";
    return s.str();
}
std::string Create(const std::string& name, const std::string& x, const std::string& w) {
    return Call("_root", "createTextField", {"\"" + name + "\"", "1", x, x, w, w}) + "; pop; ";
}

const std::string kDefaultFont =
    "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
    "KERNING=\"0\">";

TEST(TextFieldScripts, CreateTextFieldTruncatesItsBoxToWholePixels) {
    struct Case {
        std::string value;  // x, y, width and height alike
        Lines expected;     // _x, _width
    };
    const std::vector<Case> cases = {
        {"2.1", {"2", "2"}},      {"-2.9", {"-2", "2"}}, {"\"7\"", {"7", "7"}},
        {"\"text\"", {"0", "0"}}, {"true", {"1", "1"}},  {"null", {"0", "0"}},
    };
    for (const Case& c : cases) {
        const std::string script =
            Create("t", c.value, c.value) + Trace(Member("t", "_x")) + Trace(Member("t", "_width"));
        EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), c.expected) << c.value;
    }
    // The new field is returned; it prints as its path. Setting a size keeps whole twips.
    const std::string script =
        "push \"f\"; " + Call("_root", "createTextField", {"\"t\"", "1", "0", "0", "10", "10"}) +
        "; setVariable; push \"f\"; getVariable; trace; " + SetMember("t", "_width", "3.94") +
        Trace(Member("t", "_width")) + "push \"t\"; getVariable; typeOf; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"_level0.t", "3.9", "object"}));
}

TEST(TextFieldScripts, TextAndHtmlTextConvertBothWays) {
    const std::string make = Create("t", "0", "100");
    const std::string html = SetMember("t", "html", "true");
    struct Case {
        std::string script;
        Lines expected;
    };
    const std::vector<Case> cases = {
        // Every line break becomes a CR.
        {make + SetMember("t", "text", "\"a\\nb\\nc\"") + Trace(Member("t", "text")) +
             Trace(Member("t", "length")),
         {"a\rb\rc", "5"}},
        // Without html, htmlText is the plain text, markup and all.
        {make + SetMember("t", "htmlText", "\"<b>x</b>\"") + Trace(Member("t", "text")) +
             Trace(Member("t", "htmlText")),
         {"<b>x</b>", "<b>x</b>"}},
        // Html text is read and written back in the player's form: the paragraph's whole
        // font, then only what changes; entities in, escapes out.
        {make + html + SetMember("t", "htmlText", "\"<b>x</b>y &amp;&lt;\"") +
             Trace(Member("t", "text")) + Trace(Member("t", "htmlText")),
         {"xy &<", "<P ALIGN=\"LEFT\">" + kDefaultFont + "<B>x</B>y &amp;&lt;</FONT></P>"}},
        // A closing tag at the end of a dynamic field leaves no empty paragraph; an input
        // field keeps it.
        {make + html + SetMember("t", "multiline", "true") +
             SetMember("t", "htmlText",
                       "\"<p align='center'>a<font size='20'>b</font></p><p>c</p>\"") +
             Trace(Member("t", "text")) + Trace(Member("t", "htmlText")),
         {"ab\rc", "<P ALIGN=\"CENTER\">" + kDefaultFont +
                       "a<FONT SIZE=\"20\">b</FONT></FONT></P>" + "<P ALIGN=\"LEFT\">" +
                       kDefaultFont + "c</FONT></P>"}},
        {make + html + SetMember("t", "multiline", "true") + SetMember("t", "type", "\"input\"") +
             SetMember("t", "htmlText", "\"<p>c</p>\"") + Trace(Member("t", "length")),
         {"2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TraceOf(ScriptMovie(8, {c.script})), c.expected);
}

TEST(TextFieldScripts, TextFormatRangesAndNewTextFormat) {
    const std::string make = Create("t", "0", "100") + SetMember("t", "text", "\"abcd\"");
    const std::string format =
        "push \"f\", 20, \"Arial\", 2, \"TextFormat\"; newObject; setVariable; ";
    const std::string script =
        make + format + Trace(Member("f", "font")) + Trace(Member("f", "size")) +
        Trace(Member("f", "bold")) + Call("t", "setTextFormat", {"1", "2", "\"f\"; getVariable"}) +
        "; pop; push \"g\"; " + Call("t", "getTextFormat", {"1"}) + "; setVariable; " +
        Trace(Member("g", "size")) + "push \"g\"; " + Call("t", "getTextFormat") +
        "; setVariable; " + Trace(Member("g", "size")) + Trace(Member("g", "font")) +
        Trace(Member("g", "align")) + "push \"g\"; " + Call("t", "getNewTextFormat") +
        "; setVariable; " + Trace(Member("g", "size")) + Trace(Member("g", "tabStops")) +
        Trace(Member("g", "display"));
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (Lines{"Arial", "20", "null", "20", "null", "null", "left", "12", "", "block"}));
}

// A format's properties are its own, the prototype has none; they still convert what is
// written. A plain object that TextFormat's constructor runs on (a subclass's super()) gets
// them too.
TEST(TextFieldScripts, TextFormatPropertiesAreEachFormatsOwn) {
    const std::string script =
        "push \"f\", \"Arial\", 1, \"TextFormat\"; newObject; setVariable; " +
        Trace(Call("f", "hasOwnProperty", {"\"font\""})) + "push \"p\"; " +
        Member("TextFormat", "prototype") + "; setVariable; " +
        Trace(Call("p", "hasOwnProperty", {"\"font\""})) + Trace(Member("p", "font")) +
        SetMember("f", "size", "2.5") + Trace(Member("f", "size")) +
        "function Sized() { push 4, 1, \"super\"; getVariable; push undefined; callMethod;"
        "  pop }"
        "push \"Sized\"; getVariable; push \"TextFormat\"; getVariable; extends;"
        "push \"o\", 0, \"Sized\"; newObject; setVariable; " +
        Trace(Call("o", "hasOwnProperty", {"\"size\""})) + Trace(Member("o", "font")) +
        Trace(Member("o", "size"));
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (Lines{"true", "false", "undefined", "2", "true", "4", "null"}));
}

TEST(TextFieldScripts, TextFormatConstructorCutsAndSettersRoundHalfToEven) {
    struct Case {
        std::string value;
        Lines expected;  // size and color from the constructor; size, leftMargin after setting
    };
    const std::vector<Case> cases = {
        {"-10.5", {"-10", "4294967286", "-10", "0"}},
        {"-9.5", {"-9", "4294967287", "-10", "0"}},
        {"1.5", {"1", "1", "2", "2"}},
        {"2.5", {"2", "2", "2", "2"}},
        {"null", {"null", "null", "null", "null"}},
    };
    for (const Case& c : cases) {
        const std::string script =
            "push \"f\", " + c.value + ", " + c.value + ", \"x\", 3, \"TextFormat\"; newObject; " +
            "setVariable; " + Trace(Member("f", "size")) + Trace(Member("f", "color")) +
            SetMember("f", "size", c.value) + SetMember("f", "leftMargin", c.value) +
            Trace(Member("f", "size")) + Trace(Member("f", "leftMargin"));
        EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), c.expected) << c.value;
    }
}

TEST(TextFieldScripts, HtmlColoursReadHashThenHexDigits) {
    struct Case {
        std::string colour;
        std::string expected;  // the colour of the text, in decimal
    };
    const std::vector<Case> cases = {
        {"#ff0000", "16711680"}, {"#abf", "2751"}, {"# 12", "18"},          {"#2g", "2"},
        {"ff0000", "1"},         {"#g1", "1"},     {"#1234567", "2311527"},  // the last six digits:
                                                                             // 0x234567
    };
    for (const Case& c : cases) {
        const std::string script =
            Create("t", "0", "100") + SetMember("t", "html", "true") +
            SetMember("t", "textColor", "1") +
            SetMember("t", "htmlText", "\"<font color='" + c.colour + "'>x</font>\"") +
            "push \"g\"; " + Call("t", "getTextFormat", {"0"}) + "; setVariable; " +
            Trace(Member("g", "color"));
        EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{c.expected})) << c.colour;
    }
}

TEST(TextFieldScripts, FocusSelectsAllAndReplaceSelReplacesTheSelection) {
    const std::string script =
        Create("t", "0", "100") + SetMember("t", "text", "\"abcd\"") +
        Call("t", "replaceSel", {"\"|\""}) + "; pop; " + Trace(Member("t", "text")) +
        Trace(Call("Selection", "getFocus")) +
        Trace(Call("Selection", "setFocus", {"\"t\"; getVariable"})) +
        Trace(Call("Selection", "getFocus")) + Trace(Call("Selection", "getEndIndex")) +
        Call("t", "replaceSel", {"\"x\""}) + "; pop; " + Trace(Member("t", "text")) +
        Call("t", "removeTextField") + "; pop; " + Trace(Call("Selection", "getFocus"));
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (Lines{"|abcd", "null", "true", "_level0.t", "5", "x", "null"}));
}

TEST(TextFieldScripts, SelectionComesAfterFocusListenersAndTheCaretFollowsTheEndGiven) {
    const std::string indices = Trace(Call("Selection", "getBeginIndex")) +
                                Trace(Call("Selection", "getCaretIndex")) +
                                Trace(Call("Selection", "getEndIndex"));
    const std::string script = Create("t", "0", "100") + SetMember("t", "text", "\"abcdef\"") +
                               "push \"l\", 0, \"Object\"; newObject; setVariable; "
                               "push \"l\"; getVariable; push \"onSetFocus\"; function (a, b) { " +
                               Trace(Call("Selection", "getBeginIndex")) + "}; setMember; " +
                               "push \"l\"; getVariable; push 1, \"Selection\"; getVariable; "
                               "push \"addListener\"; callMethod; pop; " +
                               Call("Selection", "setFocus", {"\"t\"; getVariable"}) + "; pop; " +
                               indices + Call("Selection", "setSelection", {"5", "2"}) + "; pop; " +
                               indices + Call("Selection", "setSelection", {"1"}) + "; pop; " +
                               indices + Call("Selection", "setSelection") + "; pop; " + indices;
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (Lines{// Listeners see no selection yet; then all the text is selected.
                     "-1", "0", "6", "6",
                     // The caret sits at the second number even when it is the smaller.
                     "2", "2", "5",
                     // Without an end the selection runs to the end of the text...
                     "1", "6", "6",
                     // ...and without a start nothing changes.
                     "1", "6", "6"}));
}

TEST(TextFieldScripts, ButtonsTakeFocus) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    TagList sprite;
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    b.DefineButton2(2, {ButtonRecord{0x01, 1, 1, {}, {}}});
    b.PlaceObject2(Placement::New(1, 2).WithName("btn"));
    b.DoAction(Assemble(Trace(Call("Selection", "setFocus", {"\"btn\"; getVariable"})) +
                        Trace(Call("Selection", "getFocus"))));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"true", "_level0.btn"}));
}

// A movie with a text field "field" (variable "v" on the root, text "init") and these frames.
Bytes BoundFieldMovie(const std::vector<std::string>& frames) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, static_cast<std::uint16_t>(frames.size()));
    EditTextDef field;
    field.id = 1;
    field.bounds = {0, 2000, 0, 400};
    field.variableName = "v";
    field.text = "init";
    b.Tag(37, DefineEditTextBody(field));
    b.PlaceObject2(Placement::New(1, 1).WithName("field"));
    for (const std::string& listing : frames) {
        b.DoAction(Assemble(listing));
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

TEST(TextFieldScripts, VariablesFollowTheirFieldsBothWays) {
    const auto movie = BoundFieldMovie({
        // The field gave its text to the missing variable; then the variable sets the field.
        "push \"v\"; getVariable; trace; " + Trace(Member("field", "text")) +
            "push \"v\", \"from var\"; setVariable; " + Trace(Member("field", "text")),
        SetMember("field", "text", "\"from field\"") + "push \"v\"; getVariable; trace",
    });
    EXPECT_EQ(TraceOf(movie, 1), (Lines{"init", "init", "from var", "from field"}));
}

// A font whose 'A' is a 10 px square on the baseline at 20 px (400 twips) height, ascent
// 15 px: on a field at the origin, an 'A' as first character covers x 2..11, y 7..16 (the 2 px
// gutter, then the baseline at 2 + 15).
LayoutFontDef SquareFont() {
    LayoutFontDef f;
    f.id = 1;
    f.name = "Square";
    f.glyphs = {Polygon({{0, -10240}, {10240, -10240}, {10240, 0}, {0, 0}}, 1, -1)};
    f.codes = {'A'};
    f.advances = {20480};
    f.ascent = 15360;
    f.descent = 5120;
    return f;
}

TEST(TextFieldScripts, TextSetByScriptsIsDrawn) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    const LayoutFontDef font = SquareFont();
    b.Tag(LayoutFontCode(font), DefineLayoutFontBody(font));
    EditTextDef field;
    field.id = 2;
    field.bounds = {0, 2000, 0, 1000};
    field.fontId = 1;
    field.height = 400;
    field.color = Color{255, 0, 0};
    field.useOutlines = true;
    b.Tag(37, DefineEditTextBody(field));
    b.PlaceObject2(Placement::New(1, 2).WithName("field"));
    b.DoAction(Assemble(SetMember("field", "text", "\"A\"") +
                        SetMember("field", "background", "true") +
                        SetMember("field", "backgroundColor", "255")));
    b.ShowFrame();
    b.End();
    swf::TimelinePlayer player(swf::LoadMovie(b.Build()));
    player.Reset();
    Image image;
    image.width = image.height = 100;
    image.bgra.assign(100 * 100 * 4, 0);
    swf::RenderTarget target{image.bgra.data(), 100, 100, 400, swf::PixelLayout::Bgra32};
    swf::Renderer renderer;
    renderer.Render(player.Stage(), {0, 2000, 0, 2000}, {255, 255, 255, 255}, target,
                    swf::ScaleMode::ExactFit, swf::RenderQuality::High, nullptr);
    const swf::Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // The glyph's square, the blue background of the 100 x 50 px field around it, and the
    // stage below the field.
    for (auto [x, y] : {std::pair{2, 7}, {11, 16}, {6, 12}})
        EXPECT_TRUE(ColorNear(image.At(x, y), red, 0)) << x << "," << y;
    for (auto [x, y] : {std::pair{1, 12}, {12, 12}, {6, 6}, {6, 17}, {90, 40}})
        EXPECT_TRUE(ColorNear(image.At(x, y), blue, 0)) << x << "," << y;
    EXPECT_TRUE(ColorNear(image.At(50, 60), white, 0));
}

}  // namespace
