// How text fields are drawn: where their boxes land on the pixel grid, fields made by scripts,
// and fields used as masks. Expected pixels are worked out from the field's rectangle in twips
// and the rounding rules named in each test.
#include <gtest/gtest.h>

#include <cmath>

#include "../render/ScriptedFrame.h"
#include "support/SwfTextBuilder.h"
#include "support/SwfVectorBuilder.h"
#include "swf/text/EditTextCharacter.h"

namespace tesmarin::test {
namespace {

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kBlack{0, 0, 0, 255};
const swf::Rgba kGrey{128, 128, 128, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};

// A filled square drawn by script into `clip`, corners (x, y) and (x + size, y + size) pixels.
std::string FillSquare(const std::string& clip, const std::string& rgb, int x, int y, int size) {
    const std::string x0 = std::to_string(x), y0 = std::to_string(y);
    const std::string x1 = std::to_string(x + size), y1 = std::to_string(y + size);
    return Call(clip, "beginFill", {rgb, "100"}) + Call(clip, "moveTo", {x0, y0}) +
           Call(clip, "lineTo", {x1, y0}) + Call(clip, "lineTo", {x1, y1}) +
           Call(clip, "lineTo", {x0, y1}) + Call(clip, "endFill");
}

Image PlayAndDraw(const std::string& listing,
                  swf::RenderQuality quality = swf::RenderQuality::High) {
    return FirstFrame(ScriptMovie(8, {listing}), quality);
}

// The first and last pixel column that a row of the image holds in `color`, or {-1, -1}.
std::pair<int, int> Span(const Image& img, int y, swf::Rgba color) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width; ++x) {
        if (!ColorNear(img.At(x, y), color, 0)) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

TEST(TextFieldDrawing, BoxOriginRoundsHalfDownAndItsSizeRoundsOnItsOwn) {
    // A bordered field (black line, white background) 10 px square in its own twips, placed at
    // `x` twips with `scale`, over grey. Its left border column is the origin in pixels rounded
    // with halves going down; its right border column is that plus the size in pixels rounded.
    struct Case {
        double x, scale;
        int left, right;
    } cases[] = {
        {410, 1, 20, 30},      // 20.5 .. 30.5: both halves go down
        {105, 1, 5, 15},       // 5.25 .. 15.25
        {764, 1.365, 38, 52},  // 38.2 .. 51.85, size 13.65 -> 14
        {308, 2.73, 15, 42},   // 15.4 .. 42.7, size 27.3 -> 27, not the far edge's 43
    };
    for (const Case& c : cases) {
        Scene scene;
        EditTextDef def;
        def.id = 2;
        def.bounds = {0, 200, 0, 200};
        def.border = true;
        const Bytes body = DefineEditTextBody(def);
        swf::BitReader reader(body);
        auto field = swf::ParseDefineEditText(reader, 10, {});
        ASSERT_NE(field, nullptr);
        scene.Add(field);
        scene.Place(1, 2, {c.scale, 0, 0, c.scale, c.x, 400});
        const Image img = scene.Render(100, 100, {0, 2000, 0, 2000}, kGrey);
        const int row = 20 + 2;  // inside the box, clear of its top border at y = 20
        EXPECT_EQ(Span(img, row, kBlack), std::make_pair(c.left, c.right)) << c.x;
        EXPECT_TRUE(ColorNear(img.At(c.left - 1, row), kGrey, 0)) << c.x;
        EXPECT_TRUE(ColorNear(img.At(c.left + 1, row), kWhite, 0)) << c.x;
        EXPECT_TRUE(ColorNear(img.At(c.right + 1, row), kGrey, 0)) << c.x;
    }
}

TEST(TextFieldDrawing, NegativeSizeFromScriptReachesBackFromThePosition) {
    // createTextField at (50, 50) sized -50 x -50 with a black background: the box covers
    // 0..50 on both axes, while _width still reads 50.
    const std::string make =
        "push -50, -50, 50, 50, 1, \"t\", 6, \"_root\"; getVariable; "
        "push \"createTextField\"; callMethod; pop; "
        "push \"t\"; getVariable; push \"background\", true; setMember; "
        "push \"t\"; getVariable; push \"backgroundColor\", 0; setMember; ";
    const Image img = PlayAndDraw(make);
    EXPECT_TRUE(ColorNear(img.At(0, 0), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(49, 49), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 25), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(25, 50), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(75, 75), kWhite, 0));
    const auto lines = TraceOf(
        ScriptMovie(8, {make + "push \"t\"; getVariable; push \"_width\"; getMember; trace; "
                               "push \"t\"; getVariable; push \"_x\"; getMember; trace; "}));
    EXPECT_EQ(lines, (std::vector<std::string>{"50", "50"}));
}

TEST(TextFieldDrawing, SetMaskShowsAClipOnlyWhereItsMaskIsAndHidesTheMask) {
    // A red square over the whole stage masked by a blue 20 px square drawn at (10, 10) inside
    // a holder moved 30 px right: red shows at 40..60 x 10..30 only, and no blue anywhere.
    // setMask(null) takes the mask away: the red covers the stage, the blue square shows again.
    const std::string scene =
        Call("_root", "createEmptyMovieClip", {"\"a\"", "1"}) +
        FillSquare("a", "16711680", 0, 0, 100) +
        Call("_root", "createEmptyMovieClip", {"\"holder\"", "2"}) +
        "push \"holder\"; getVariable; push \"_x\", 30; setMember; " +
        Call("holder", "createEmptyMovieClip", {"\"m\"", "1"}) +
        FillSquare("holder.m", "255", 10, 10, 20) +
        "push \"holder.m\"; getVariable; push 1, \"a\"; getVariable; push \"setMask\"; "
        "callMethod; pop; ";
    const Image masked = PlayAndDraw(scene);
    EXPECT_TRUE(ColorNear(masked.At(40, 10), kRed, 0));
    EXPECT_TRUE(ColorNear(masked.At(59, 29), kRed, 0));
    for (auto [x, y] : {std::pair{39, 20}, {60, 20}, {50, 9}, {50, 30}, {20, 20}, {90, 90}})
        EXPECT_TRUE(ColorNear(masked.At(x, y), kWhite, 0)) << x << "," << y;
    const Image unmasked = PlayAndDraw(scene +
                                       "push null, 1, \"a\"; getVariable; "
                                       "push \"setMask\"; callMethod; pop; ");
    EXPECT_TRUE(ColorNear(unmasked.At(20, 20), kRed, 0));
    EXPECT_TRUE(ColorNear(unmasked.At(50, 20), kBlue, 0));
}

TEST(TextFieldDrawing, TextOfAFieldServingAsMaskIsNotCutAtItsBounds) {
    // A field 10 px wide holding "AA" in a font whose 'A' is a 10 px square on the baseline with
    // a 20 px advance, masking a red page: as a mask, the second 'A' (22..32 px, beyond the
    // field's right edge) still lets the red through; drawn plainly it is cut at the bounds.
    Scene scene;
    LayoutFontDef font;
    font.id = 1;
    font.glyphs = {Polygon({{0, -10240}, {10240, -10240}, {10240, 0}, {0, 0}}, 1, -1)};
    font.codes = {'A'};
    font.advances = {20480};
    font.ascent = 15360;
    font.descent = 5120;
    auto parsed = scene.Define(LayoutFontCode(font), DefineLayoutFontBody(font));
    std::vector<std::shared_ptr<const swf::FontCharacter>> fonts{
        std::dynamic_pointer_cast<const swf::FontCharacter>(parsed)};
    EditTextDef def;
    def.id = 2;
    def.bounds = {0, 200, 0, 400};
    def.fontId = 1;
    def.height = 400;
    def.color = Color{0, 0, 255};
    def.useOutlines = true;
    def.text = "AA";
    const Bytes body = DefineEditTextBody(def);
    swf::BitReader reader(body);
    auto field = swf::ParseDefineEditText(reader, 10, fonts);
    ASSERT_NE(field, nullptr);
    scene.Add(field);
    scene.Define(32,
                 DefineShapeRawBody(3, 3, {0, 2000, 0, 2000}, {SolidFill({255, 0, 0})}, {},
                                    Polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, -1, 1)));
    scene.Place(1, 2).clipDepth = 2;
    scene.Place(2, 3);
    const Image masked = scene.Render(100, 100, {0, 2000, 0, 2000});
    // Baseline 2 + 15 = 17 px down: the squares cover rows 7..16.
    EXPECT_TRUE(ColorNear(masked.At(5, 12), kRed, 0));
    EXPECT_TRUE(ColorNear(masked.At(25, 12), kRed, 0));
    EXPECT_TRUE(ColorNear(masked.At(17, 12), kWhite, 0));
    scene.root.clear();
    scene.Place(1, 2);
    const Image plain = scene.Render(100, 100, {0, 2000, 0, 2000});
    EXPECT_TRUE(ColorNear(plain.At(5, 12), kBlue, 0));
    EXPECT_TRUE(ColorNear(plain.At(25, 12), kWhite, 0));
}

// A bordered field 12 px square (black line, white background) placed with `m` over grey;
// `embedded` says whether it uses the movie's fonts or the system's.
Image BorderedField(const swf::Matrix& m, bool embedded) {
    Scene scene;
    EditTextDef def;
    def.id = 2;
    def.bounds = {0, 240, 0, 240};
    def.border = true;
    def.useOutlines = embedded;
    const Bytes body = DefineEditTextBody(def);
    swf::BitReader reader(body);
    auto field = swf::ParseDefineEditText(reader, 10, {});
    if (field) scene.Add(field);
    scene.Place(1, 2, m);
    return scene.Render(100, 100, {0, 2000, 0, 2000}, kGrey);
}

TEST(TextFieldDrawing, SystemFontFieldsAreNotTurnedOrMirroredButHidden) {
    // The reference draws a field in the system's fonts only unturned and unmirrored; under a
    // turn or a mirror even its box is gone. Fields in the movie's fonts are drawn either way:
    // each box lands on 20..32 x 20..32 px.
    struct Case {
        const char* name;
        swf::Matrix m;
        bool systemFontDrawn;
    } cases[] = {
        {"plain", {1, 0, 0, 1, 400, 400}, true},
        {"mirrored", {-1, 0, 0, -1, 640, 640}, false},
        {"quarter turn", {0, 1, -1, 0, 640, 400}, false},
    };
    for (const Case& c : cases) {
        for (bool embedded : {true, false}) {
            const Image img = BorderedField(c.m, embedded);
            const bool drawn = embedded || c.systemFontDrawn;
            EXPECT_TRUE(ColorNear(img.At(26, 26), drawn ? kWhite : kGrey, 0))
                << c.name << " embedded " << embedded;
            EXPECT_TRUE(ColorNear(img.At(20, 26), drawn ? kBlack : kGrey, 0))
                << c.name << " embedded " << embedded;
        }
    }
}

TEST(TextFieldDrawing, QuarterTurnedBoxesSitOnWholePixelsLikeUnturnedOnes) {
    // Turned by 90 or 180 degrees about its corner, the box covers 20..32 px both ways like an
    // unturned one: border columns 20 and 32, background between. The far corner (32, 32) is
    // ten sixteenths covered in the movie's fonts when smoothed (6/16 of the grey left: 48), and
    // open in the system's fonts.
    for (const swf::Matrix& m : {swf::Matrix{0, 1, -1, 0, 640, 400},
                                 swf::Matrix{std::cos(3.14159265358979), 1.2e-16, -1.2e-16,
                                             std::cos(3.14159265358979), 640, 640}}) {
        const Image img = BorderedField(m, true);
        EXPECT_EQ(Span(img, 26, kBlack), std::make_pair(20, 32)) << m.a;
        EXPECT_TRUE(ColorNear(img.At(21, 26), kWhite, 0)) << m.a;
        EXPECT_TRUE(ColorNear(img.At(32, 32), {48, 48, 48, 255}, 0)) << m.a;
    }
    const Image system = BorderedField({1, 0, 0, 1, 400, 400}, false);
    EXPECT_TRUE(ColorNear(system.At(31, 32), kBlack, 0));
    EXPECT_TRUE(ColorNear(system.At(32, 31), kBlack, 0));
    EXPECT_TRUE(ColorNear(system.At(32, 32), kGrey, 0));
}

TEST(TextFieldDrawing, BorderOfATurnedFieldIsAOnePixelLineCentredOnItsOutline) {
    // Turned 45 degrees about its corner at (50, 20) px, the 12 px field's first side runs along
    // y - 20 = x - 50. The pixel centred on that line is almost all border (the unit square
    // reaches 0.71 px off the line, a 1 px line centred on it leaves 2 x 0.043 uncovered); the
    // pixels centred 1.41 px inside and outside are clear of it: background and page.
    const double h = std::sqrt(0.5);
    const Image img = BorderedField({h, h, -h, h, 1000, 400}, true);
    EXPECT_LT(img.At(54, 24).g, 40);
    EXPECT_TRUE(ColorNear(img.At(53, 25), kWhite, 2));
    EXPECT_TRUE(ColorNear(img.At(55, 23), kGrey, 2));
}

TEST(TextFieldDrawing, SkewedBoxSidesAlongThePixelGridCoverTheColumnOrRowFromTheOutline) {
    // The 12 px field at (20, 20) px skewed down, x' = x, y' = y + x / 2: its left side runs
    // down column edge 20 from y 20 to 32, its right side down 32 from 26 to 38. Each covers the
    // pixel column from its outline on (20 and 32), not half of the columns either side.
    const Image down = BorderedField({1, 0.5, 0, 1, 400, 400}, true);
    EXPECT_TRUE(ColorNear(down.At(19, 26), kGrey, 0));
    EXPECT_TRUE(ColorNear(down.At(20, 26), kBlack, 0));
    EXPECT_TRUE(ColorNear(down.At(21, 26), kWhite, 0));
    EXPECT_TRUE(ColorNear(down.At(31, 32), kWhite, 0));
    EXPECT_TRUE(ColorNear(down.At(32, 32), kBlack, 0));
    EXPECT_TRUE(ColorNear(down.At(33, 32), kGrey, 0));
    // Skewed across, x' = x + y / 2, y' = y: the top side along row edge 20 from x 20 to 32 and
    // the bottom one along 32 from 26 to 38 cover rows 20 and 32.
    const Image across = BorderedField({1, 0, 0.5, 1, 400, 400}, true);
    EXPECT_TRUE(ColorNear(across.At(26, 19), kGrey, 0));
    EXPECT_TRUE(ColorNear(across.At(26, 20), kBlack, 0));
    EXPECT_TRUE(ColorNear(across.At(26, 21), kWhite, 0));
    EXPECT_TRUE(ColorNear(across.At(32, 31), kWhite, 0));
    EXPECT_TRUE(ColorNear(across.At(32, 32), kBlack, 0));
    EXPECT_TRUE(ColorNear(across.At(32, 33), kGrey, 0));
}

TEST(TextFieldDrawing, NegativeScalesSetOneAfterTheOtherMirrorBothAxes) {
    // A 20 px blue square drawn from the clip's origin, the clip at (50, 50) with _xscale and
    // then _yscale set to -100: mirrored on both axes it covers 30..50 x 30..50.
    const Image img = PlayAndDraw(Call("_root", "createEmptyMovieClip", {"\"c\"", "1"}) +
                                  FillSquare("c", "255", 0, 0, 20) +
                                  "push \"c\"; getVariable; push \"_x\", 50; setMember; "
                                  "push \"c\"; getVariable; push \"_y\", 50; setMember; "
                                  "push \"c\"; getVariable; push \"_xscale\", -100; setMember; "
                                  "push \"c\"; getVariable; push \"_yscale\", -100; setMember; ");
    EXPECT_TRUE(ColorNear(img.At(30, 30), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(49, 49), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(60, 40), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(40, 60), kWhite, 0));
}

// The first and last pixel row that a column of the image holds in `color`, or {-1, -1}.
std::pair<int, int> Column(const Image& img, int x, swf::Rgba color) {
    int first = -1, last = -1;
    for (int y = 0; y < img.height; ++y) {
        if (!ColorNear(img.At(x, y), color, 0)) continue;
        if (first < 0) first = y;
        last = y;
    }
    return {first, last};
}

// `clip.name.member = value`.
std::string SetField(const std::string& clip, const std::string& name, const std::string& member,
                     const std::string& value) {
    return "push \"" + clip + "\"; getVariable; push \"" + name + "\"; getMember; push \"" +
           member + "\", " + value + "; setMember; ";
}

// A field made by script in `clip` at 1 x 1 px, then given each member in `setup` in turn, with a
// magenta border on a blue background and embedFonts as given.
std::string ScriptedBox(const std::string& clip, const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& setup,
                        bool embedded) {
    std::string listing =
        Call(clip, "createTextField", {"\"" + name + "\"", "1", "0", "0", "1", "1"});
    for (const auto& [member, value] : setup) listing += SetField(clip, name, member, value);
    return listing + SetField(clip, name, "border", "true") +
           SetField(clip, name, "background", "true") +
           SetField(clip, name, "borderColor", "16711935") +
           SetField(clip, name, "backgroundColor", "255") +
           SetField(clip, name, "embedFonts", embedded ? "true" : "false");
}

// An empty clip at `depth` whose transform.matrix is set to a new Matrix(a, b, c, d, tx, ty).
std::string ClipWithMatrix(const std::string& name, int depth,
                           const std::vector<std::string>& abcdxy) {
    std::string args;
    for (auto it = abcdxy.rbegin(); it != abcdxy.rend(); ++it) args += *it + ", ";
    return Call("_root", "createEmptyMovieClip", {"\"" + name + "\"", std::to_string(depth)}) +
           "push \"" + name +
           "\"; getVariable; push \"transform\"; getMember; push \"matrix\"; push " + args + "6; " +
           NewFlash("geom", "Matrix") + " setMember; ";
}

TEST(TextFieldDrawing, ScriptedBoxesFollowSizeScaleAndTheirClipsSkew) {
    const swf::Rgba magenta{255, 0, 255, 255};
    // `_width` resizes a field's box, so a 1 x 1 field given _width 6, _height 12 and then
    // _xscale 200 at (20, 20) covers 20..32 both ways: border columns and rows 20 and 32, blue
    // between, the far corner open in the system's fonts.
    const std::string sized = ScriptedBox(
        "_root", "a",
        {{"_x", "20"}, {"_y", "20"}, {"_width", "6"}, {"_height", "12"}, {"_xscale", "200"}},
        false);
    // Fields 12 px square in clips skewed by (1, 0.5, 0, 1): x' = x + tx, y' = y + x / 2 + ty.
    // In the system's fonts the skewed field is not drawn at all; in the movie's fonts it is.
    const std::vector<std::pair<std::string, std::string>> square = {{"_width", "12"},
                                                                     {"_height", "12"}};
    const std::string skewed = ClipWithMatrix("s", 2, {"1", "0.5", "0", "1", "50", "50"}) +
                               ClipWithMatrix("e", 3, {"1", "0.5", "0", "1", "10", "50"});
    const Image img = PlayAndDraw(sized + skewed + ScriptedBox("s", "f", square, false) +
                                  ScriptedBox("e", "f", square, true));
    EXPECT_EQ(Span(img, 26, magenta), std::make_pair(20, 32));
    EXPECT_EQ(Column(img, 26, magenta), std::make_pair(20, 32));
    EXPECT_TRUE(ColorNear(img.At(21, 21), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(31, 31), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(32, 32), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(33, 26), kWhite, 0));
    // System fonts, skewed: nothing where the box would be, around (56, 59).
    int drawn = 0;
    for (int y = 48; y < 72; ++y)
        for (int x = 48; x < 64; ++x) drawn += !ColorNear(img.At(x, y), kWhite, 0);
    EXPECT_EQ(drawn, 0);
    // Movie's fonts, skewed at (10, 50): pixel centre (20.5, 63.5) is 10.5 across and 8.25 down
    // in the field, inside although below an unskewed box; (20.5, 52.5) is 2.75 above its top.
    EXPECT_TRUE(ColorNear(img.At(16, 59), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(20, 63), kBlue, 0));
    EXPECT_TRUE(ColorNear(img.At(20, 52), kWhite, 0));
}

// A field at the origin drawn aliased on white, holding "A" as 20 px text in `color` in a
// DefineFont3 (20480 units per em, so 51.2 units per twip and 1024 per pixel) with the given
// ascent, whose 'A' is `outline`.
Image GlyphField(const std::vector<ShapeOp>& outline, std::int16_t ascent, Color color) {
    Scene scene;
    LayoutFontDef font;
    font.id = 1;
    font.glyphs = {outline};
    font.codes = {'A'};
    font.advances = {20480};
    font.ascent = ascent;
    font.descent = 4096;
    auto parsed = scene.Define(LayoutFontCode(font), DefineLayoutFontBody(font));
    std::vector<std::shared_ptr<const swf::FontCharacter>> fonts{
        std::dynamic_pointer_cast<const swf::FontCharacter>(parsed)};
    EditTextDef def;
    def.id = 2;
    def.bounds = {0, 800, 0, 800};
    def.fontId = 1;
    def.height = 400;
    def.color = color;
    def.useOutlines = true;
    def.text = "A";
    const Bytes body = DefineEditTextBody(def);
    swf::BitReader reader(body);
    auto field = swf::ParseDefineEditText(reader, 10, fonts);
    if (field) scene.Add(field);
    scene.Place(1, 2);
    return scene.Render(50, 50, {0, 1000, 0, 1000}, kWhite, swf::ScaleMode::ExactFit,
                        swf::RenderQuality::Low);
}

// The glyph field with an 'A' that is a square 10240 units wide from 10245 to 5 units above the
// baseline.
Image SquareGlyphField(std::int16_t ascent, Color color) {
    return GlyphField(Polygon({{0, -10245}, {10240, -10245}, {10240, -5}, {0, -5}}, 1, -1), ascent,
                      color);
}

TEST(TextFieldDrawing, GlyphsSitOnTheBaselineCutDownToAWholeTwip) {
    // The first line's baseline lies the 40-twip gutter plus the ascent below the field's top;
    // the glyph hangs from that baseline cut down to a whole twip: a row is in when its centre
    // lies between the square's top and bottom edges.
    struct Case {
        std::int16_t ascent;
        int firstRow, lastRow;
    } cases[] = {
        // Ascent 230.898 twips: the baseline 270.898 is cut to 270, the square spans
        // 69.902..269.902 twips = 3.495..13.495 px: rows 3..12 (uncut it would be rows 4..13).
        {11822, 3, 12},
        // Ascent 240 twips: the baseline 280 is whole, the square spans 3.995..13.995 px.
        {12288, 4, 13},
    };
    for (const Case& c : cases) {
        const Image img = SquareGlyphField(c.ascent, Color{0, 0, 0});
        // The square spans 2..12 px across (the gutter, then 200 twips): columns 2..11.
        EXPECT_EQ(Column(img, 2, kBlack), std::make_pair(c.firstRow, c.lastRow)) << c.ascent;
        EXPECT_EQ(Column(img, 11, kBlack), std::make_pair(c.firstRow, c.lastRow)) << c.ascent;
        EXPECT_EQ(Span(img, 8, kBlack), std::make_pair(2, 11)) << c.ascent;
    }
}

TEST(TextFieldDrawing, GlyphColourIsAMultiplierCutToWholeSteps) {
    // Each channel c tints as m = floor(c * 256 / 255), then 255 * m / 256 cut down: 153 gives
    // m = 153 and 152; 204 gives 204 and 203; 128 gives 128 and 127; 1 gives 1 and 0; only 0
    // and 255 come through unchanged.
    struct Case {
        Color color;
        swf::Rgba drawn;
    } cases[] = {
        {{255, 153, 204}, {255, 152, 203, 255}},
        {{0, 128, 1}, {0, 127, 0, 255}},
        {{255, 0, 255}, {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        const Image img = SquareGlyphField(12288, c.color);
        const swf::Rgba inside = img.At(6, 8);
        EXPECT_TRUE(ColorNear(inside, c.drawn, 0))
            << int(inside.r) << "," << int(inside.g) << "," << int(inside.b);
        EXPECT_TRUE(ColorNear(img.At(1, 8), kWhite, 0));
    }
}

TEST(TextFieldDrawing, GlyphCurvePointsStayOffThePixelGrid) {
    // The 'A' is filled left of one curve from (6656, -7680) through (8704, -6660) to
    // (10748, -5628) units; its other sides are straight: along y = -5628 back to x = 2048, up
    // to y = -7680 and across to the start. With the ascent 15360 the origin is (2, 17) px and a
    // unit is 1/1024 px: the curve runs from (8.5, 9.5) to (12.49609375, 11.50390625) px.
    // p0 - 2c + p1 = (-4, 12) bows it 12.5 units across its chord: two steps, whose midpoint
    // (p0 + 2c + p1) / 4 is (8703, -6657) units, (10.4990234375, 10.4990234375) px, a 1024th up
    // and left of the centre of pixel (10, 10). Its second segment crosses that row's centre
    // line at x = 10.4990234375 + 0.0009765625 * 1.9970703125 / 1.0048828125 = 10.50096, right
    // of the centre: the pixel is filled. Moved onto the grid of 256ths the midpoint would lie
    // on the centre itself, which the fill left of the edge does not take. Row 11 is crossed at
    // 12.488 either way, row 10's left side is at x = 4.
    std::vector<ShapeOp> outline;
    ShapeOp move;
    move.x = 6656;
    move.y = -7680;
    move.fill0 = 1;
    outline.push_back(move);
    ShapeOp curve;
    curve.type = ShapeOp::Type::Curve;
    curve.cx = 8704;
    curve.cy = -6660;
    curve.x = 10748;
    curve.y = -5628;
    outline.push_back(curve);
    for (const auto& [x, y] : {std::pair{2048, -5628}, {2048, -7680}, {6656, -7680}}) {
        ShapeOp line;
        line.type = ShapeOp::Type::Line;
        line.x = x;
        line.y = y;
        outline.push_back(line);
    }
    const Image img = GlyphField(outline, 15360, Color{0, 0, 0});
    EXPECT_EQ(Span(img, 10, kBlack), std::make_pair(4, 10));
    EXPECT_EQ(Span(img, 11, kBlack), std::make_pair(4, 11));
}

}  // namespace
}  // namespace tesmarin::test
