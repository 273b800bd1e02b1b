// Text fields drawn from generated tags. The test font's em is 20 px at the height used (400
// twips): 'A' is a 10 px square on the baseline with a 20 px advance, 'B' a 5 px square with a
// 10 px advance, ' ' a 20 px advance, '*' a 20 x 4 px bar; ascent 15 px, descent 5 px. A field
// keeps a 2 px gutter inside its bounds, so the first line's baseline is 2 + 15 = 17 px below
// the field's top and its first glyph starts 2 px from the left.
#include <gtest/gtest.h>

#include "support/SwfTextBuilder.h"
#include "support/SwfVectorBuilder.h"
#include "swf/Movie.h"
#include "swf/render/RenderHarness.h"
#include "swf/text/EditTextCharacter.h"

namespace tesmarin::test {
namespace {

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kBlack{0, 0, 0, 255};
const swf::Rgba kGrey{128, 128, 128, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};

std::vector<ShapeOp> Square(std::int32_t size) {
    return Polygon({{0, -size}, {size, -size}, {size, 0}, {0, 0}}, 1, -1);
}

LayoutFontDef TestFont() {
    LayoutFontDef f;
    f.id = 1;
    f.name = "Test";
    f.glyphs = {Square(10240),
                {},
                Polygon({{0, -4096}, {20480, -4096}, {20480, 0}, {0, 0}}, 1, -1),
                Square(5120)};
    f.codes = {'A', ' ', '*', 'B'};
    f.advances = {20480, 20480, 20480, 10240};
    f.ascent = 15360;
    f.descent = 5120;
    return f;
}

EditTextDef Field(const std::string& text, std::int32_t widthPx = 200,
                  std::int32_t heightPx = 100) {
    EditTextDef f;
    f.id = 2;
    f.bounds = {0, widthPx * 20, 0, heightPx * 20};
    f.fontId = 1;
    f.height = 400;
    f.color = Color{255, 0, 0};
    f.useOutlines = true;
    f.text = text;
    return f;
}

// A scene holding the test font and one field placed at `at` (twips).
class FieldScene {
  public:
    explicit FieldScene(const EditTextDef& field, LayoutFontDef font = TestFont(),
                        swf::Matrix at = {}) {
        auto parsed = scene.Define(LayoutFontCode(font), DefineLayoutFontBody(font));
        std::vector<std::shared_ptr<const swf::FontCharacter>> fonts;
        if (auto f = std::dynamic_pointer_cast<const swf::FontCharacter>(parsed))
            fonts.push_back(f);
        const Bytes body = DefineEditTextBody(field);
        swf::BitReader reader(body);
        character = swf::ParseDefineEditText(reader, 10, fonts);
        if (character) scene.Add(character);
        scene.Place(1, field.id, at);
    }

    Image Render(swf::Rgba background = kWhite,
                 swf::RenderQuality quality = swf::RenderQuality::High) {
        return scene.Render(200, 100, {0, 4000, 0, 2000}, background, swf::ScaleMode::ExactFit,
                            quality);
    }

    Scene scene;
    swf::CharacterPtr character;
};

// The leftmost glyph of the first line starts at x (a 10 px 'A' from baseline 17 up).
::testing::AssertionResult GlyphAt(const Image& img, int x, int top = 7, swf::Rgba c = kRed) {
    const int bottom = top + 9;
    auto is = [&](int px, int py, swf::Rgba want) { return ColorNear(img.At(px, py), want, 0); };
    if (!is(x, top, c) || !is(x + 9, bottom, c))
        return ::testing::AssertionFailure() << "no glyph at x " << x << ", y " << top;
    if (!is(x - 1, top + 4, kWhite) || !is(x, top - 1, kWhite) || !is(x, bottom + 1, kWhite))
        return ::testing::AssertionFailure() << "glyph at x " << x << " spreads";
    return ::testing::AssertionSuccess();
}

TEST(EditText, BorderAndBackgroundOnWholePixels) {
    EditTextDef field = Field("");
    field.bounds = {0, 100, 0, 100};  // 5 px square
    field.border = true;
    field.fontId.reset();
    field.text.reset();
    for (auto quality : {swf::RenderQuality::Low, swf::RenderQuality::High}) {
        FieldScene s(field, TestFont(), Translate(200, 200));  // at (10, 10) px
        const Image img = s.Render(kGrey, quality);
        for (int i = 10; i <= 15; ++i) {
            EXPECT_TRUE(ColorNear(img.At(i, 10), kBlack, 0)) << i;  // top
            EXPECT_TRUE(ColorNear(img.At(10, i), kBlack, 0)) << i;  // left
        }
        for (int i = 10; i < 15; ++i) {
            EXPECT_TRUE(ColorNear(img.At(15, i), kBlack, 0)) << i;  // right
            EXPECT_TRUE(ColorNear(img.At(i, 15), kBlack, 0)) << i;  // bottom
        }
        // The far corner is open when aliased; smoothed, the line covers ten sixteenths of it,
        // leaving 6/16 of the grey: 48.
        EXPECT_TRUE(
            ColorNear(img.At(15, 15),
                      quality == swf::RenderQuality::Low ? kGrey : swf::Rgba{48, 48, 48, 255}, 0));
        EXPECT_TRUE(ColorNear(img.At(12, 12), kWhite, 0));  // background
        EXPECT_TRUE(ColorNear(img.At(9, 12), kGrey, 0));
        EXPECT_TRUE(ColorNear(img.At(16, 12), kGrey, 0));
        EXPECT_TRUE(ColorNear(img.At(12, 16), kGrey, 0));
    }
}

TEST(EditText, GlyphsFollowAdvancesFromTheGutter) {
    FieldScene s(Field("AAB"));
    const Image img = s.Render();
    EXPECT_TRUE(GlyphAt(img, 2));
    EXPECT_TRUE(GlyphAt(img, 22));
    // 'B', a 5 px square, after two 20 px advances.
    EXPECT_TRUE(ColorNear(img.At(42, 12), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(46, 16), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(47, 16), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(42, 11), kWhite, 0));
}

TEST(EditText, AdvancesAreUnsigned) {
    LayoutFontDef font = TestFont();
    font.advances[3] = -31744;  // 33792 units read unsigned: 33 px
    FieldScene s(Field("BA"), font);
    EXPECT_TRUE(GlyphAt(s.Render(), 35));
}

TEST(EditText, FontsOfOneNameAndStylePreferTheFieldsOwn) {
    // Two fonts called "Test": the field names the second, whose 'A' is the 5 px square.
    Scene scene;
    LayoutFontDef first = TestFont();
    LayoutFontDef second = TestFont();
    second.id = 3;
    second.glyphs[0] = Square(5120);
    std::vector<std::shared_ptr<const swf::FontCharacter>> fonts;
    for (const auto& f : {first, second})
        fonts.push_back(std::dynamic_pointer_cast<const swf::FontCharacter>(
            scene.Define(LayoutFontCode(f), DefineLayoutFontBody(f))));
    EditTextDef field = Field("<font face=\"Test\">A</font>");
    field.html = true;
    field.fontId = 3;
    const Bytes body = DefineEditTextBody(field);
    swf::BitReader reader(body);
    scene.Add(swf::ParseDefineEditText(reader, 10, fonts));
    scene.Place(1, 2);
    const Image img = scene.Render(200, 100, {0, 4000, 0, 2000});
    EXPECT_TRUE(ColorNear(img.At(6, 16), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(7, 16), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(2, 11), kWhite, 0));
}

TEST(EditText, AlignmentMarginsAndIndent) {
    // "AA" is 40 px wide; the text area is 196 px wide, from x 2.
    const struct {
        const char* name;
        std::uint8_t align;
        std::uint16_t left, right;
        std::int16_t indent;
        int x;
    } cases[] = {
        {"left", 0, 0, 0, 0, 2},
        {"right", 1, 0, 0, 0, 158},
        {"center", 2, 0, 0, 0, 80},
        {"left margin and indent", 0, 100, 0, 100, 12},
        {"negative indent", 0, 200, 0, -100, 7},
        {"indent past the margin", 0, 0, 0, -200, 2},
        {"right margin", 1, 0, 200, 0, 148},
        {"center within margins", 2, 400, 0, 0, 90},
    };
    for (const auto& c : cases) {
        EditTextDef field = Field("AA");
        field.hasLayout = true;
        field.align = c.align;
        field.leftMargin = c.left;
        field.rightMargin = c.right;
        field.indent = c.indent;
        FieldScene s(field);
        const Image img = s.Render();
        EXPECT_TRUE(GlyphAt(img, c.x)) << c.name;
        EXPECT_TRUE(GlyphAt(img, c.x + 20)) << c.name;
    }
}

TEST(EditText, LinesBreakAndStackByAscentDescentAndLeading) {
    // Second line: baseline 17 + descent 5 + leading 2 + ascent 15 = 39, glyph top 29.
    const struct {
        const char* name;
        const char* text;
        bool html, wrap;
    } cases[] = {
        {"word wrap", "AA AA", false, true}, {"carriage return", "A\rA", false, false},
        {"line feed", "A\nA", false, false}, {"paragraphs", "<p>A</p><p>A</p>", true, false},
        {"break", "A<br>A", true, false},
    };
    for (const auto& c : cases) {
        EditTextDef field = Field(c.text, 60);
        field.html = c.html;
        field.wordWrap = c.wrap;
        field.multiline = true;
        field.hasLayout = true;
        field.leading = 40;
        FieldScene s(field);
        const Image img = s.Render();
        EXPECT_TRUE(GlyphAt(img, 2)) << c.name;
        EXPECT_TRUE(GlyphAt(img, 2, 29)) << c.name;
    }
}

TEST(EditText, WrapCutsLongWordsUnlessNotOneCharacterFits) {
    // "AAAA" is 80 px on a 56 px line: cut after two characters.
    {
        EditTextDef field = Field("AAAA", 60);
        field.wordWrap = true;
        field.multiline = true;
        FieldScene s(field);
        const Image img = s.Render();
        EXPECT_TRUE(GlyphAt(img, 22));
        EXPECT_TRUE(GlyphAt(img, 22, 27));  // baseline 17 + 5 + 15
        EXPECT_TRUE(ColorNear(img.At(44, 10), kWhite, 0));
    }
    // An indent wider than the field: the whole word stays on the first line, out of sight.
    {
        EditTextDef field = Field("AAAA", 60);
        field.wordWrap = true;
        field.multiline = true;
        field.hasLayout = true;
        field.indent = 2000;
        FieldScene s(field);
        const Image img = s.Render();
        for (int y = 0; y < 100; y += 2)
            for (int x = 0; x < 60; x += 2) ASSERT_TRUE(ColorNear(img.At(x, y), kWhite, 0));
    }
}

TEST(EditText, JustifySpreadsTheSpacesOfAllButTheLastLine) {
    // Inner width 56 px. "B B " fills a line (B 10, space 20); the line's 16 px to spare go to
    // its one inner space, so the second 'B' moves from x 32 to 48.
    EditTextDef field = Field("B B B", 60);
    field.wordWrap = true;
    field.multiline = true;
    field.hasLayout = true;
    field.align = 3;
    FieldScene s(field);
    const Image img = s.Render();
    EXPECT_TRUE(ColorNear(img.At(48, 15), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(47, 15), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(33, 15), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(2, 35), kRed, 0));  // last line: left, baseline 37
}

TEST(EditText, HtmlFormatsKerningAndLetterSpacing) {
    LayoutFontDef font = TestFont();
    font.kerning = {{'A', 'A', -10240}};  // pulls a following 'A' 10 px closer
    {
        EditTextDef field = Field("<font kerning=\"1\">AA</font>");
        field.html = true;
        FieldScene s(field, font);
        const Image img = s.Render();
        EXPECT_TRUE(GlyphAt(img, 2, 7));
        EXPECT_TRUE(ColorNear(img.At(21, 10), kRed, 0));  // second glyph: 12..22
        EXPECT_TRUE(ColorNear(img.At(22, 10), kWhite, 0));
    }
    {
        EditTextDef field = Field("<font kerning=\"0\" letterSpacing=\"3\">AA</font>");
        field.html = true;
        FieldScene s(field, font);
        const Image img = s.Render();
        EXPECT_TRUE(GlyphAt(img, 25));  // 20 px advance + 3 px spacing
    }
    {
        // Twice the size in blue: a 20 px square, baseline 2 + 30.
        EditTextDef field =
            Field("<p align=\"right\"><font size=\"40\" color=\"#0000ff\">A</font></p>");
        field.html = true;
        FieldScene s(field);
        const Image img = s.Render();
        EXPECT_TRUE(ColorNear(img.At(158, 12), kBlue, 0));  // 198 - 40
        EXPECT_TRUE(ColorNear(img.At(177, 31), kBlue, 0));
        EXPECT_TRUE(ColorNear(img.At(178, 31), kWhite, 0));
        EXPECT_TRUE(ColorNear(img.At(158, 11), kWhite, 0));
    }
}

TEST(EditText, PasswordFieldsShowAsterisks) {
    EditTextDef field = Field("AB");
    field.password = true;
    FieldScene s(field);
    const Image img = s.Render();
    EXPECT_TRUE(ColorNear(img.At(30, 15), kRed, 0));   // the bars: rows 13..16, x 2..42
    EXPECT_TRUE(ColorNear(img.At(5, 10), kWhite, 0));  // no 'A'
    EXPECT_TRUE(ColorNear(img.At(41, 13), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(30, 12), kWhite, 0));
}

TEST(EditText, TextIsClippedToTheBounds) {
    FieldScene s(Field("AA", 30));
    const Image img = s.Render(kGrey);
    EXPECT_TRUE(ColorNear(img.At(25, 10), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(29, 10), kRed, 0));
    EXPECT_TRUE(ColorNear(img.At(30, 10), kGrey, 0));
}

TEST(EditText, AutoSizeFitsTheBoxToTheText) {
    // "AA" is 40 px wide and one line 20 px tall: the box becomes 44 x 24 px.
    EditTextDef field = Field("AA", 10, 10);
    field.autoSize = true;
    field.border = true;
    FieldScene s(field);
    const Image img = s.Render(kGrey);
    EXPECT_TRUE(ColorNear(img.At(44, 10), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(45, 10), kGrey, 0));
    EXPECT_TRUE(ColorNear(img.At(43, 10), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(20, 24), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(20, 25), kGrey, 0));
    EXPECT_TRUE(GlyphAt(img, 22));
}

// A field in the system's stand-in for Arial: 20 px text has an ascent of 1854 / 2048 em, so
// its baseline is 2 + 18.1 px below the top; Arial's 'I' stands on it from 1466 / 2048 em (14.3
// px) above, at 191 .. 385 / 2048 em (1.9 .. 3.8 px) from the pen.
TEST(EditText, DeviceFontsSetTheBaselineByTheirAscent) {
    LayoutFontDef sans;
    sans.id = 1;
    sans.name = "_sans";  // no glyphs: a device font
    EditTextDef field = Field("I");
    field.useOutlines = false;
    field.color = Color{0, 0, 0};
    FieldScene s(field, sans);
    const Image img = s.Render();
    EXPECT_TRUE(ColorNear(img.At(4, 19), kBlack, 60));
    EXPECT_TRUE(ColorNear(img.At(4, 8), kBlack, 60));
    for (int x = 0; x < 20; ++x) {
        EXPECT_TRUE(ColorNear(img.At(x, 21), kWhite, 0)) << x;
        EXPECT_TRUE(ColorNear(img.At(x, 4), kWhite, 0)) << x;
    }
    EXPECT_TRUE(ColorNear(img.At(2, 12), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(7, 12), kWhite, 0));
}

TEST(EditText, ShortTagsAreRejectedAndCutTagsKeepTheirBox) {
    const Bytes whole = DefineEditTextBody(Field("AA"));
    swf::BitReader empty(std::span<const std::uint8_t>(whole.data(), 2));
    EXPECT_EQ(swf::ParseDefineEditText(empty, 10, {}), nullptr);
    EditTextDef field = Field("AA");
    field.border = true;
    const Bytes body = DefineEditTextBody(field);
    swf::BitReader cut(std::span<const std::uint8_t>(body.data(), body.size() - 2));
    const auto c = swf::ParseDefineEditText(cut, 10, {});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Kind(), swf::CharacterKind::EditText);
}

TEST(EditText, MoviesDefineFieldsWithTheFontsBeforeThem) {
    SwfBuilder movie(10, {0, 4000, 0, 2000}, 25, 1);
    const LayoutFontDef font = TestFont();
    movie.Tag(LayoutFontCode(font), DefineLayoutFontBody(font));
    movie.Tag(37, DefineEditTextBody(Field("AA")));
    movie.PlaceObject2(Placement::New(1, 2));
    movie.ShowFrame();
    movie.End();
    const auto loaded = swf::LoadMovie(movie.Build());
    const auto it = loaded->dictionary.find(2);
    ASSERT_NE(it, loaded->dictionary.end());
    const auto* field = dynamic_cast<const swf::EditTextCharacter*>(it->second.get());
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->Layout().glyphs.size(), 2u);
    EXPECT_EQ(field->Layout().glyphs[1].x, 440);  // gutter 40 + advance 400
    EXPECT_EQ(field->Layout().glyphs[1].y, 340);  // gutter 40 + ascent 300
}

}  // namespace
}  // namespace tesmarin::test
