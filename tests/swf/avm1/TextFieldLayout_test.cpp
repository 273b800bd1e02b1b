// Text field metrics as scripts read them: textWidth and textHeight, sizes that follow the text
// (and the edge they keep), the box of a turned field, colours and alignments of formats, and
// focus leaving a field that leaves the stage.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "ScriptTestMovie.h"
#include "support/SwfTextBuilder.h"
#include "support/SwfVectorBuilder.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

std::string Trace(const std::string& push) {
    return push + "; trace; ";
}
std::string Member(const std::string& name, const std::string& member) {
    return "push \"" + name + "\"; getVariable; push \"" + member + "\"; getMember";
}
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
// `var tf = new TextFormat("Square", 20)`.
const std::string kSquareFormat =
    "push \"tf\", 20, \"Square\", 2, \"TextFormat\"; newObject; setVariable; ";

// A font of two glyphs at 20 px: 'A', a 20 px wide advance, and a 10 px space; ascent 15 px and
// descent 5 px, so a line is 20 px high.
LayoutFontDef SquareFont() {
    LayoutFontDef f;
    f.id = 1;
    f.name = "Square";
    f.glyphs = {Polygon({{0, -10240}, {10240, -10240}, {10240, 0}, {0, 0}}, 1, -1), {}};
    f.codes = {'A', ' '};
    f.advances = {20480, 10240};
    f.ascent = 15360;
    f.descent = 5120;
    return f;
}

// The font, then `script` on the first frame.
Bytes FontMovie(const std::string& script) {
    SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 1);
    const LayoutFontDef font = SquareFont();
    b.Tag(LayoutFontCode(font), DefineLayoutFontBody(font));
    b.DoAction(Assemble(script));
    b.ShowFrame();
    b.End();
    return b.Build();
}

// A 1 x 1 px field "t" at the origin showing `text` in the square font.
std::string SquareField(const std::string& setup, const std::string& text) {
    return Call("_root", "createTextField", {"\"t\"", "1", "0", "0", "1", "1"}) + "; pop; " +
           SetMember("t", "embedFonts", "true") + kSquareFormat + setup +
           "push \"tf\"; getVariable; " +
           "push 1, \"t\"; getVariable; push \"setNewTextFormat\"; callMethod; pop; " +
           SetMember("t", "text", "\"" + text + "\"");
}

std::string TraceAll(const std::string& name, const std::vector<std::string>& members) {
    std::string s;
    for (const std::string& m : members) s += Trace(Member(name, m));
    return s;
}
std::string TraceAll(const std::vector<std::string>& members) {
    return TraceAll("t", members);
}

TEST(TextFieldLayout, SizeFollowsTextWithTrailingSpacesAndKeepsItsAnchor) {
    struct Case {
        std::string autoSize, text;
        Lines expected;  // _x, _width, _height, textWidth, textHeight
    };
    const std::vector<Case> cases = {
        // Trailing spaces count in the text's width; the 2 px gutters add 4 px each way.
        {"none", "A ", {"0", "1", "1", "30", "20"}},
        {"left", "A ", {"0", "34", "24", "30", "20"}},
        // Growing from the right edge or the centre moves the field.
        {"right", "A", {"-23", "24", "24", "20", "20"}},
        {"center", "A", {"-11.5", "24", "24", "20", "20"}},
        // No text: no line either, only the gutters.
        {"center", "", {"-1.5", "4", "4", "0", "0"}},
    };
    for (const Case& c : cases) {
        const std::string script =
            SquareField(SetMember("t", "autoSize", "\"" + c.autoSize + "\""), c.text) +
            TraceAll({"_x", "_width", "_height", "textWidth", "textHeight"});
        EXPECT_EQ(TraceOf(FontMovie(script)), c.expected) << c.autoSize << " '" << c.text << "'";
    }
}

TEST(TextFieldLayout, LeadingGoesBetweenLinesButASingleLineKeepsIt) {
    struct Case {
        std::string text;
        std::string textHeight;
    };
    const std::vector<Case> cases = {{"A", "25"}, {"A\rA", "45"}, {"A\rA\rA", "70"}};
    for (const Case& c : cases) {
        const std::string script =
            SquareField(SetMember("t", "multiline", "true") + SetMember("tf", "leading", "5"),
                        c.text) +
            Trace(Member("t", "textHeight"));
        EXPECT_EQ(TraceOf(FontMovie(script)), (Lines{c.textHeight})) << c.text;
    }
}

TEST(TextFieldLayout, ParentBoundsFollowAFieldThatSizesItself) {
    const std::string script =
        "push \"mc\"; " + Call("_root", "createEmptyMovieClip", {"\"mc\"", "1"}) +
        "; setVariable; " + Call("mc", "createTextField", {"\"t\"", "1", "50", "40", "100", "30"}) +
        "; pop; push \"t\"; " + Member("mc", "t") + "; setVariable; " +
        SetMember("t", "embedFonts", "true") + kSquareFormat + "push \"tf\"; getVariable; " +
        "push 1, \"t\"; getVariable; push \"setNewTextFormat\"; callMethod; pop; " +
        SetMember("t", "autoSize", "\"right\"") + SetMember("t", "text", "\"AAAAAAA\"") +
        "push \"mc\"; getVariable; push 1, \"mc\"; getVariable; "
        "push \"getBounds\"; callMethod; storeRegister 1; pop; " +
        Trace("push r:1, \"xMin\"; getMember") + Trace("push r:1, \"xMax\"; getMember") +
        Trace("push r:1, \"yMax\"; getMember");
    // 140 px of text and 4 of gutters, grown leftwards from the right edge at 150; 24 px high.
    EXPECT_EQ(TraceOf(FontMovie(script)), (Lines{"6", "150", "64"}));
}

TEST(TextFieldLayout, TurnedFieldReportsTheBoxAroundIt) {
    const std::string script =
        Call("_root", "createTextField", {"\"t\"", "1", "0", "0", "100", "30"}) + "; pop; " +
        SetMember("t", "_rotation", "20") + TraceAll({"_width", "_height"}) +
        SetMember("t", "_rotation", "90") + TraceAll({"_width", "_height"});
    // 100 cos 20 + 30 sin 20 and 100 sin 20 + 30 cos 20, in whole twips.
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"104.2", "62.4", "30", "100"}));
}

TEST(TextFieldLayout, TextColorIsTheColourOfNewText) {
    const std::string grey = "push \"g\", 0, \"TextFormat\"; newObject; setVariable; " +
                             SetMember("g", "color", "8421504");
    const std::string script =
        Call("_root", "createTextField", {"\"t\"", "1", "0", "0", "100", "30"}) + "; pop; " +
        SetMember("t", "text", "\"abc\"") + grey + "push \"g\"; getVariable; " +
        "push 1, \"t\"; getVariable; push \"setTextFormat\"; callMethod; pop; " +
        Trace(Member("t", "textColor")) + "push \"g\"; getVariable; " +
        "push 1, \"t\"; getVariable; push \"setNewTextFormat\"; callMethod; pop; " +
        Trace(Member("t", "textColor"));
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"0", "8421504"}));
}

TEST(TextFieldLayout, UnknownAlignmentsLeaveTheOldOne) {
    std::string script = "push \"f\", 0, \"TextFormat\"; newObject; setVariable; " +
                         SetMember("f", "align", "\"RIGHT\"") + Trace(Member("f", "align"));
    for (const char* value : {"undefined", "null", "\"middle\""})
        script += SetMember("f", "align", value) + Trace(Member("f", "align"));
    script += SetMember("f", "align", "\"center\"") + Trace(Member("f", "align"));
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (Lines{"right", "right", "right", "right", "center"}));
}

TEST(TextFieldLayout, RemovingTheFocusedClipTellsListenersWhereItWas) {
    const std::string script =
        "push \"l\", 0, \"Object\"; newObject; setVariable; "
        "push \"l\"; getVariable; push \"onSetFocus\"; "
        "function (a, b) { push \"from \", \"a\"; getVariable; add2; push \" to \"; add2; "
        "push \"b\"; getVariable; add2; trace }; setMember; "
        "push \"l\"; getVariable; push 1, \"Selection\"; getVariable; "
        "push \"addListener\"; callMethod; pop; " +
        Call("_root", "createEmptyMovieClip", {"\"clip\"", "2"}) + "; pop; " +
        SetMember("clip", "focusEnabled", "true") + "push \"clip\"; getVariable; " +
        "push 1, \"Selection\"; getVariable; push \"setFocus\"; callMethod; pop; " +
        Call("clip", "removeMovieClip") + "; pop; " + Call("Selection", "getFocus") + "; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (Lines{"from null to _level0.clip", "from _level0.clip to null", "null"}));
}

// A field "field" bound to the variable `v`, with `text` if any and the text-settings tag
// `settings` if any, then `script` on the first frame.
Bytes FieldMovie(std::optional<std::string> text, std::optional<Bytes> settings,
                 const std::string& script) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    EditTextDef field;
    field.id = 1;
    field.bounds = {0, 2000, 0, 400};
    field.variableName = "v";
    field.text = std::move(text);
    b.Tag(37, DefineEditTextBody(field));
    if (settings) b.Tag(74, *settings);
    b.PlaceObject2(Placement::New(1, 1).WithName("field"));
    b.DoAction(Assemble(script));
    b.ShowFrame();
    b.End();
    return b.Build();
}

TEST(TextFieldLayout, TextSettingsTagGivesAntiAliasingGridFitThicknessAndSharpness) {
    // Field 1: advanced anti-aliasing (1 << 6), subpixel grid fitting (2 << 3), thickness 150.5,
    // sharpness -300, as little-endian floats.
    const Bytes settings = {1, 0, 0x50, 0x00, 0x80, 0x16, 0x43, 0x00, 0x00, 0x96, 0xC3, 0};
    const std::string script =
        Trace(Member("field", "antiAliasType")) + Trace(Member("field", "gridFitType")) +
        Trace(Member("field", "thickness")) + Trace(Member("field", "sharpness")) +
        // Scripts may set any number, beyond what the player draws with.
        SetMember("field", "sharpness", "-539") + Trace(Member("field", "sharpness"));
    EXPECT_EQ(TraceOf(FieldMovie("x", settings, script)),
              (Lines{"advanced", "subpixel", "150.5", "-300", "-539"}));
    EXPECT_EQ(TraceOf(FieldMovie(
                  "x", std::nullopt,
                  Trace(Member("field", "antiAliasType")) + Trace(Member("field", "gridFitType")))),
              (Lines{"normal", "pixel"}));
}

TEST(TextFieldLayout, BoundVariablesAreMadeOnlyByTextAndKeptWhenReadOnly) {
    const std::string typeOfV = "push \"v\"; getVariable; typeOf; trace; ";
    EXPECT_EQ(TraceOf(FieldMovie(std::nullopt, std::nullopt, typeOfV)), (Lines{"undefined"}));
    EXPECT_EQ(TraceOf(FieldMovie("init", std::nullopt, typeOfV)), (Lines{"string"}));
    // A read-only variable keeps its value; the field shows what was set all the same.
    const std::string script =
        "push 4, \"v\", \"_root\"; getVariable; push 3, "
        "\"ASSetPropFlags\"; callFunction; pop; " +
        SetMember("field", "text", "\"new\"") + "push \"v\"; getVariable; trace; " +
        Trace(Member("field", "text"));
    EXPECT_EQ(TraceOf(FieldMovie("init", std::nullopt, script)), (Lines{"init", "new"}));
}

TEST(TextFieldLayout, PositionIsWhereTheMatrixPutsTheRectanglesCorner) {
    struct Case {
        double xScale, yScale;
        Lines expected;  // _x, _y, then _x and _width after `_x = 10`
    };
    // The rectangle starts 2 px left of and above the field's origin, placed at (50, 30): the
    // corner scales with the field, and lands on whole twips.
    const std::vector<Case> cases = {
        {1, 1, {"48", "28", "10", "102"}},
        {16, 4, {"18", "22", "10", "1632"}},
        {0.2, 1, {"49.6", "28", "10", "20.4"}},
    };
    for (const Case& c : cases) {
        SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
        EditTextDef field;
        field.id = 1;
        field.bounds = {-40, 2000, -40, 400};
        field.text = "x";
        b.Tag(37, DefineEditTextBody(field));
        b.PlaceObject2(Placement::New(1, 1).WithName("field").WithMatrix(
            {c.xScale, 0, 0, c.yScale, 1000, 600}));
        b.DoAction(Assemble(TraceAll("field", {"_x", "_y"}) + SetMember("field", "_x", "10") +
                            TraceAll("field", {"_x", "_width"})));
        b.ShowFrame();
        b.End();
        EXPECT_EQ(TraceOf(b.Build()), c.expected) << c.xScale << " x " << c.yScale;
    }
}

TEST(TextFieldLayout, SmallTextFontsMeasureInWholePixelsWithoutMargins) {
    // 'A' advances 10.5 px at 20 px; a 5 px left and 7 px right margin.
    for (const bool smallText : {false, true}) {
        LayoutFontDef font = SquareFont();
        font.advances = {10752, 10240};
        font.smallText = smallText;
        SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 1);
        b.Tag(LayoutFontCode(font), DefineLayoutFontBody(font));
        b.DoAction(Assemble(SquareField(SetMember("t", "autoSize", "\"left\"") +
                                            SetMember("tf", "leftMargin", "5") +
                                            SetMember("tf", "rightMargin", "7"),
                                        "AA") +
                            TraceAll({"textWidth", "_width"})));
        b.ShowFrame();
        b.End();
        // The text is 21 px, measured as 22 by a small-text font; the field holds the true
        // advances, both margins and the 2 px gutters: 5 + 21 + 7 + 4.
        EXPECT_EQ(TraceOf(b.Build()), (Lines{smallText ? "22" : "21", "37"})) << smallText;
    }
}

}  // namespace
