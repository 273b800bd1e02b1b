// What keyboard focus draws: the yellow rectangle around a clip a script focused, as _focusrect
// and the movie's version decide, and a focused text field's selection and caret, worked out
// pixel by pixel from the clip's bounds and the font's metrics.
#include <gtest/gtest.h>

#include <sstream>

#include "ScriptedFrame.h"
#include "support/SwfTextBuilder.h"
#include "support/SwfVectorBuilder.h"

namespace {

using namespace tesmarin::test;

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};
const swf::Rgba kYellow{255, 255, 0, 255};

std::string Set(const std::string& target, const std::string& member, const std::string& value) {
    return "push \"" + target + "\"; getVariable; push \"" + member + "\", " + value +
           "; setMember; ";
}
std::string EmptyClip(const std::string& name, int depth) {
    return Call("_root", "createEmptyMovieClip", {"\"" + name + "\"", std::to_string(depth)});
}
// Draws a square x0..x1 (pixels) of `color` in clip `name`.
std::string Paint(const std::string& name, int x0, int x1, const std::string& color) {
    const std::string a = std::to_string(x0), b = std::to_string(x1);
    return Call(name, "beginFill", {color, "100"}) + Call(name, "moveTo", {a, a}) +
           Call(name, "lineTo", {b, a}) + Call(name, "lineTo", {b, b}) +
           Call(name, "lineTo", {a, b}) + Call(name, "endFill");
}
// A clip `name` at `depth` holding a square x0..x1 (pixels) of `color`.
std::string Square(const std::string& name, int depth, int x0, int x1, const std::string& color) {
    return EmptyClip(name, depth) + Paint(name, x0, x1, color);
}
std::string Focus(const std::string& name) {
    return Call("Selection", "setFocus", {"\"" + name + "\""});
}

Image RenderMovie(const Bytes& movie, int scale = 1) {
    return FirstFrame(movie, swf::RenderQuality::Low, scale);
}
Image Render(std::uint8_t version, const std::string& listing, int scale = 1) {
    return RenderMovie(ScriptMovie(version, {listing}), scale);
}

// A red square 20..60 that asks for focus.
const std::string kFocusable =
    Square("c", 1, 20, 60, "16711680") + Set("c", "focusEnabled", "true");
// An empty clip that asks for focus and takes it.
const std::string kTakesFocusEmpty =
    EmptyClip("c", 1) + Set("c", "focusEnabled", "true") + Focus("c");

TEST(FocusRect, FocusedClipShowsThreePixelBandInsideItsBounds) {
    struct Case {
        const char* what;
        std::uint8_t version;
        std::string script;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"focused clip", 8, kFocusable + Focus("c"), true},
        {"clip that does not ask for focus", 8, Square("c", 1, 20, 60, "16711680") + Focus("c"),
         false},
        {"no clip takes focus before SWF 6", 5, kFocusable + Focus("c"), false},
        {"movie switched off", 8,
         kFocusable + "push \"_focusrect\", false; setVariable; " + Focus("c"), false},
        {"switched off, the clip's own on", 8,
         kFocusable + "push \"_focusrect\", false; setVariable; " + Set("c", "_focusrect", "true") +
             Focus("c"),
         true},
        {"the clip's own off after focus", 8,
         kFocusable + Focus("c") + Set("c", "_focusrect", "false"), false},
        {"the clip's own reset to follow the movie", 8,
         kFocusable + Set("c", "_focusrect", "false") + Set("c", "_focusrect", "null") + Focus("c"),
         true},
        {"focus taken away", 8, kFocusable + Focus("c") + Call("Selection", "setFocus", {"null"}),
         false},
        {"focused clip removed", 8, kFocusable + Focus("c") + Call("c", "removeMovieClip"), false},
        // Whether the band shows is settled as the clip takes focus.
        {"clip focused while empty, drawn after", 8,
         kTakesFocusEmpty + Paint("c", 20, 60, "16711680"), false},
        {"focus leaves the drawn clip and comes back", 8,
         kTakesFocusEmpty + Paint("c", 20, 60, "16711680") +
             Call("Selection", "setFocus", {"null"}) + Focus("c"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image img = Render(c.version, c.script);
        const swf::Rgba band = c.shown ? kYellow : kRed;
        const bool removed = std::string(c.what) == "focused clip removed";
        for (auto [x, y] : {std::pair{20, 20}, {22, 40}, {40, 22}, {59, 59}, {57, 40}, {40, 57}})
            EXPECT_TRUE(ColorNear(img.At(x, y), removed ? kWhite : band, 0)) << x << "," << y;
        // Inside the band the clip shows; outside its bounds nothing is drawn.
        for (auto [x, y] : {std::pair{23, 23}, {56, 56}, {40, 40}})
            EXPECT_TRUE(ColorNear(img.At(x, y), removed ? kWhite : kRed, 0)) << x << "," << y;
        for (auto [x, y] : {std::pair{19, 40}, {60, 40}, {40, 19}, {40, 60}})
            EXPECT_TRUE(ColorNear(img.At(x, y), kWhite, 0)) << x << "," << y;
    }
}

TEST(FocusRect, BandLiesOverLaterClipsAndFollowsFocus) {
    // A blue square 50..90 above the red one covers its lower right corner; the band of the
    // focused red square still shows there. Focus then moves on to the blue square.
    const std::string both =
        kFocusable + Square("d", 2, 50, 90, "255") + Set("d", "focusEnabled", "true");
    const Image first = Render(8, both + Focus("c"));
    EXPECT_TRUE(ColorNear(first.At(59, 55), kYellow, 0));
    EXPECT_TRUE(ColorNear(first.At(55, 59), kYellow, 0));
    EXPECT_TRUE(ColorNear(first.At(56, 56), kBlue, 0));
    EXPECT_TRUE(ColorNear(first.At(88, 88), kBlue, 0));

    const Image moved = Render(8, both + Focus("c") + Focus("d"));
    EXPECT_TRUE(ColorNear(moved.At(20, 20), kRed, 0));
    EXPECT_TRUE(ColorNear(moved.At(59, 55), kBlue, 0));
    EXPECT_TRUE(ColorNear(moved.At(50, 50), kYellow, 0));
    EXPECT_TRUE(ColorNear(moved.At(89, 70), kYellow, 0));
    EXPECT_TRUE(ColorNear(moved.At(86, 70), kBlue, 0));
}

TEST(FocusRect, BandKeepsItsWidthWhenTheStageIsScaled) {
    // Twice the size: the square covers 40..119 and the band is still three pixels wide.
    const Image img = Render(8, kFocusable + Focus("c"), 2);
    EXPECT_TRUE(ColorNear(img.At(40, 80), kYellow, 0));
    EXPECT_TRUE(ColorNear(img.At(42, 80), kYellow, 0));
    EXPECT_TRUE(ColorNear(img.At(43, 80), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(117, 80), kYellow, 0));
    EXPECT_TRUE(ColorNear(img.At(116, 80), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(120, 80), kWhite, 0));
}

TEST(FocusRect, FocusedButtonBandFollowsItsShapesDeclaredBounds) {
    // Shape 1 declares bounds 20..60 pixels but fills only 30..50; the button shows it moved
    // 5 pixels right and down. The band lies inside the declared box 25..65 (columns 25..64),
    // not around the red paint at 35..54, and the gap between them stays white.
    SwfBuilder b(6, {0, 2000, 0, 2000}, 12, 1);
    ShapeDef shape = ShapeDef::Rectangle(1, {600, 1000, 600, 1000}, FillStyle::Solid({255, 0, 0}));
    shape.bounds = {400, 1200, 400, 1200};
    b.DefineShape(shape);
    b.DefineButton2(2, {ButtonRecord{0x09, 1, 1, Transform::Translate(100, 100), {}}});
    Placement button = Placement::New(1, 2);
    button.name = "b";
    b.PlaceObject2(button);
    b.DoAction(Assemble(Focus("b")));
    b.ShowFrame();
    b.End();
    const Image img = RenderMovie(b.Build());
    for (int x = 20; x < 70; ++x) {
        const bool band = (x >= 25 && x <= 27) || (x >= 62 && x <= 64);
        const bool paint = x >= 35 && x <= 54;
        EXPECT_TRUE(ColorNear(img.At(x, 45), band ? kYellow : paint ? kRed : kWhite, 0)) << x;
        const bool edge = x >= 25 && x <= 64;
        EXPECT_TRUE(ColorNear(img.At(x, 26), edge ? kYellow : kWhite, 0)) << x;
        EXPECT_TRUE(ColorNear(img.At(x, 65), kWhite, 0)) << x;
    }
}

TEST(FocusRect, FocusRectPropertyReadsByVersion) {
    // Before SWF 6 one number for the movie, set through any clip, null leaving it alone; from
    // SWF 6 a clip's own value, null until set, and the root's as the movie's default.
    const std::string script =
        Square("c", 1, 20, 60, "16711680") + Set("c", "_focusrect", "false") +
        "push \"_focusrect\"; getVariable; trace; " + Set("c", "_focusrect", "null") +
        "push \"_focusrect\"; getVariable; trace; "
        "push \"c\"; getVariable; push \"_focusrect\"; getMember; trace; ";
    EXPECT_EQ(TraceOf(ScriptMovie(5, {script})), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (std::vector<std::string>{"true", "true", "null"}));
}

// A font whose 'A' is a square 10 pixels wide at 20 pixel text, standing on the baseline, with
// an advance of 20 pixels; ascent 15 pixels, descent 5.
LayoutFontDef SquareFont() {
    LayoutFontDef f;
    f.glyphs = {Polygon({{0, -10240}, {10240, -10240}, {10240, 0}, {0, 0}}, 1, -1)};
    f.codes = {'A'};
    f.advances = {20480};
    f.ascent = 15360;
    f.descent = 5120;
    return f;
}

// Margins and first-line indent of a field, in twips.
struct FieldIndents {
    std::uint16_t left = 0, right = 0;
    std::int16_t indent = 0;
};

// A field "t" 100 pixels wide at the stage's corner in red 20 pixel text, then the script.
Bytes FieldMovie(const std::string& text, bool input, std::uint8_t align, const std::string& script,
                 FieldIndents indents = {}) {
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
    field.readOnly = !input;
    field.noSelect = false;
    field.hasLayout = true;
    field.align = align;
    field.leftMargin = indents.left;
    field.rightMargin = indents.right;
    field.indent = indents.indent;
    field.text = text;
    b.Tag(37, DefineEditTextBody(field));
    Placement p;
    p.character = 2;
    p.name = "t";
    b.PlaceObject2(p);
    b.DoAction(Assemble(script));
    b.ShowFrame();
    b.End();
    return b.Build();
}

const swf::Rgba kBlack{0, 0, 0, 255};

TEST(FocusRect, FocusedFieldShowsWhiteTextOnBlackOverItsSelection) {
    // "AAA": glyphs at x 2, 22 and 42, each 10 pixels wide on rows 7..16; the line runs from
    // row 2 to row 21 (ascent and descent from the top gutter). Focus selects all of it; a
    // field shows no yellow rectangle.
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::pair<std::pair<int, int>, swf::Rgba>> pixels;
    };
    const std::string focus = Focus("t");
    const std::vector<Case> cases = {
        {"all selected by focus",
         focus,
         {{{5, 10}, kWhite},
          {{15, 10}, kBlack},
          {{5, 20}, kBlack},
          {{2, 2}, kBlack},
          {{61, 21}, kBlack},
          {{62, 10}, kWhite},
          {{5, 1}, kWhite},
          {{5, 22}, kWhite}}},
        {"second character selected",
         focus + Call("Selection", "setSelection", {"1", "2"}),
         {{{5, 10}, kRed},
          {{15, 10}, kWhite},
          {{25, 10}, kWhite},
          {{35, 10}, kBlack},
          {{22, 2}, kBlack},
          {{41, 21}, kBlack},
          {{42, 10}, kRed},
          {{21, 10}, kWhite}}},
        {"focus taken away",
         focus + Call("Selection", "setFocus", {"null"}),
         {{{5, 10}, kRed}, {{15, 10}, kWhite}, {{5, 20}, kWhite}}},
        {"no focus", "", {{{5, 10}, kRed}, {{15, 10}, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image img = RenderMovie(FieldMovie("AAA", false, 0, c.script));
        for (const auto& [at, color] : c.pixels)
            EXPECT_TRUE(ColorNear(img.At(at.first, at.second), color, 0))
                << at.first << "," << at.second;
    }
}

TEST(FocusRect, FocusedInputFieldShowsCaretWhereTypingGoes) {
    // The caret is one pixel column from the line's top (row 2) to its bottom (row 21): at the
    // left gutter of an empty left-aligned field, the right gutter of a right-aligned one, the
    // middle of a centred one, before the second character when the selection is empty there.
    // A read-only field has no caret.
    struct Case {
        const char* what;
        std::string text;
        bool input;
        std::uint8_t align;
        std::string script;
        int column;  // -1: no caret
    };
    const std::string focus = Focus("t");
    const std::vector<Case> cases = {
        {"empty, left", "", true, 0, focus, 2},
        {"empty, right", "", true, 1, focus, 98},
        {"empty, centred", "", true, 2, focus, 50},
        {"inside the text", "AAA", true, 0, focus + Call("Selection", "setSelection", {"1", "1"}),
         22},
        {"read-only", "", false, 0, focus, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image img = RenderMovie(FieldMovie(c.text, c.input, c.align, c.script));
        for (int x = 0; x < 100; ++x) {
            const bool caret = x == c.column;
            EXPECT_TRUE(ColorNear(img.At(x, 2), caret ? kBlack : kWhite, 0)) << x;
            EXPECT_TRUE(ColorNear(img.At(x, 21), caret ? kBlack : kWhite, 0)) << x;
            EXPECT_TRUE(ColorNear(img.At(x, 1), kWhite, 0)) << x;
            EXPECT_TRUE(ColorNear(img.At(x, 22), kWhite, 0)) << x;
        }
    }
}

TEST(FocusRect, CaretInAnEmptyFieldKeepsToItsMarginsAndIndent) {
    // Margins 5 pixels left and 11 right, a first-line indent of 3, inside the gutters of 2: the
    // line may run from 10 to 87. Left-aligned and justified lines start typing at 10; a
    // right-aligned one ends at 87, the indent left out; a centred one sits at 48.5, whose pixel
    // column is 48. Drawn smoothed, the bar still fills whole pixels from row 2 to row 21.
    const FieldIndents indents{100, 220, 60};
    const struct {
        std::uint8_t align;
        int column;
    } cases[] = {{0, 10}, {3, 10}, {1, 87}, {2, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const Image img = FirstFrame(FieldMovie("", true, c.align, Focus("t"), indents),
                                     swf::RenderQuality::High);
        for (int x = 0; x < 100; ++x) {
            const swf::Rgba bar = x == c.column ? kBlack : kWhite;
            EXPECT_TRUE(ColorNear(img.At(x, 2), bar, 0)) << x;
            EXPECT_TRUE(ColorNear(img.At(x, 21), bar, 0)) << x;
            EXPECT_TRUE(ColorNear(img.At(x, 1), kWhite, 0)) << x;
            EXPECT_TRUE(ColorNear(img.At(x, 22), kWhite, 0)) << x;
        }
    }
}

}  // namespace
