// Reading the vector tags: shape records and styles, fonts, font info, text and morph shapes,
// and leniency towards truncated or damaged bodies.
#include "swf/VectorTags.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "support/SwfVectorBuilder.h"
#include "swf/render/Renderer.h"
#include "swf/vector/FontCharacter.h"
#include "swf/vector/MorphShapeCharacter.h"
#include "swf/vector/ShapeCharacter.h"
#include "swf/vector/TextCharacter.h"

namespace tesmarin::test {
namespace {

// Holds every character parsed so far by id, together with a movie context whose lookup lets later
// tags (font info, text runs) find ids given by earlier ones. A parse that yields a character
// replaces any earlier entry with the same id, so the map keeps the last one read.
struct Dictionary {
    std::map<std::uint16_t, swf::CharacterPtr> chars;
    swf::MovieContext ctx;

    Dictionary() {
        ctx.version = 10;
        // The lookup captures `this`, so a Dictionary must stay where it was built: a copy's
        // context would still search the original's map.
        ctx.lookup = [this](std::uint16_t id) -> swf::CharacterPtr {
            auto it = chars.find(id);
            return it == chars.end() ? nullptr : it->second;
        };
    }
    swf::CharacterPtr Parse(std::uint16_t code, const Bytes& body) {
        swf::BitReader reader(body);
        auto c = swf::ParseVectorTag(code, reader, ctx);
        // A null result leaves the map unchanged, so a failed parse never removes a character that
        // was read before.
        if (c) chars[c->Id()] = c;
        return c;
    }
};

// Throws rather than returning null, both for a null pointer (dynamic_cast of null gives null) and
// for a character of another class.
template <class T>
const T& As(const swf::CharacterPtr& c) {
    const T* p = dynamic_cast<const T*>(c.get());
    if (!p) throw std::runtime_error("wrong character class");
    return *p;
}

// Straight edges in the three encodings: general, horizontal only, vertical only.
void GeneralLine(BitWriter& w, int dx, int dy) {
    // Edge flag, straight flag, then the bit count minus 2 in four bits: every delta takes 10
    // signed bits, so each must lie in -512..511.
    w.UB(1, 1);
    w.UB(1, 1);
    w.UB(10 - 2, 4);
    w.UB(1, 1);
    w.SB(dx, 10);
    w.SB(dy, 10);
}
void AxisLine(BitWriter& w, bool vertical, int d) {
    w.UB(1, 1);
    w.UB(1, 1);
    w.UB(10 - 2, 4);
    // With the general-line flag clear, one vertical flag picks the axis that the single 10-bit
    // delta moves along.
    w.UB(0, 1);
    w.UB(vertical, 1);
    w.SB(d, 10);
}

TEST(VectorTags, NewStylesStartALayerWithTheirOwnIndices) {
    BitWriter w;
    // Shape id 1, bounds, one solid red fill, no line styles, then 1 fill bit and 0 line bits for
    // the records that follow.
    w.U16(1);
    w.Rect({0, 400, 0, 400});
    w.U8(1);
    w.Append(SolidFill({255, 0, 0}));
    w.U8(0);
    w.UB(1, 4);  // fill bits
    w.UB(0, 4);  // line bits
    // Move to (0, 0) with fill1 = 1, square of general lines.
    w.UB(0b000101, 6);
    // Two move bits hold the zero coordinates; the fill1 index is then written in the 1 fill bit
    // set above.
    w.UB(2, 5);
    w.SB(0, 2);
    w.SB(0, 2);
    w.UB(1, 1);
    GeneralLine(w, 100, 0);
    GeneralLine(w, 0, 100);
    GeneralLine(w, -100, 0);
    GeneralLine(w, 0, -100);
    // New styles (one blue fill, two fill bits now), move to (200, 200), fill1 = 1 of the new
    // list, written in the old width before the lists.
    w.UB(0b010101, 6);
    // Ten move bits hold 200, which needs nine as a signed value. The fill1 index is written in
    // the old 1-bit width before the new lists, and the lists' own counts (2 fill bits, 0 line
    // bits) govern every record after them.
    w.UB(10, 5);
    w.SB(200, 10);
    w.SB(200, 10);
    w.UB(1, 1);
    w.U8(2);
    w.Append(SolidFill({0, 0, 255}));
    w.Append(SolidFill({0, 255, 0}));
    w.U8(0);
    w.UB(2, 4);
    w.UB(0, 4);
    // From (200, 200) the square goes right 100, down 100, left and up, so edge 1 runs from (300,
    // 200) to (300, 300) as checked below.
    AxisLine(w, false, 100);
    AxisLine(w, true, 100);
    AxisLine(w, false, -100);
    AxisLine(w, true, -100);
    // Fill0 = 3 names no style of the two-entry list: no fill.
    w.UB(0b000010, 6);
    // Only fill0 changes here, so fill1 keeps its earlier value 1, which the last edge is checked
    // to carry.
    w.UB(3, 2);
    AxisLine(w, true, 50);
    // Six zero bits: a non-edge record with no flags set ends the shape.
    w.UB(0, 6);

    Dictionary d;
    const auto& shape = As<swf::ShapeCharacter>(d.Parse(32, w.Take()));
    const auto& layers = shape.Geometry().layers;
    // The new style lists start a second layer; the first keeps its four edges and its own red
    // fill.
    ASSERT_EQ(layers.size(), 2u);
    ASSERT_EQ(layers[0].edges.size(), 4u);
    EXPECT_EQ(layers[0].fills[0].color, (swf::Rgba{255, 0, 0, 255}));
    ASSERT_EQ(layers[1].fills.size(), 2u);
    ASSERT_EQ(layers[1].edges.size(), 5u);
    const swf::ShapeEdge& e = layers[1].edges[1];
    EXPECT_EQ(e.x0, 300);
    EXPECT_EQ(e.y0, 200);
    EXPECT_EQ(e.x1, 300);
    EXPECT_EQ(e.y1, 300);
    EXPECT_EQ(e.fill1, 1);
    EXPECT_EQ(e.fill0, 0);
    EXPECT_EQ(layers[1].edges[4].fill0, 0);
    EXPECT_EQ(layers[1].edges[4].fill1, 1);
}

TEST(VectorTags, ShapeStylesByVersion) {
    // DefineShape1: RGB colours; DefineShape2: extended style count; DefineShape4: LINESTYLE2.
    Dictionary d;
    // Shared by all three tags, so each parse yields the same three edges of a closed triangle.
    const auto ops = Polygon({{0, 0}, {100, 0}, {100, 100}}, -1, 1, 1);
    BitWriter rgb;
    // Style type 0 is a solid fill; DefineShape1 stores its colour in three bytes, read back with
    // alpha 255.
    rgb.U8(0);
    rgb.Rgb({1, 2, 3});
    const auto& v1 = As<swf::ShapeCharacter>(
        d.Parse(2, DefineShapeRawBody(1, 1, {0, 100, 0, 100}, {rgb.Take()},
                                      {LineStyleBytes(20, {4, 5, 6}, 1)}, ops)));
    EXPECT_EQ(v1.Geometry().layers[0].fills[0].color, (swf::Rgba{1, 2, 3, 255}));
    EXPECT_EQ(v1.Geometry().layers[0].lines[0].color, (swf::Rgba{4, 5, 6, 255}));

    std::vector<Bytes> many;
    // 300 fills exceed a one-byte count, so DefineShape2's extended count must be read; the red
    // channel wraps through static_cast, so entry 299 has red 43.
    for (int i = 0; i < 300; ++i) {
        BitWriter f;
        f.U8(0);
        f.Rgb({static_cast<std::uint8_t>(i), 0, 0});
        many.push_back(f.Take());
    }
    const auto& v2 = As<swf::ShapeCharacter>(
        d.Parse(22, DefineShapeRawBody(2, 2, {0, 100, 0, 100}, many, {}, ops)));
    ASSERT_EQ(v2.Geometry().layers[0].fills.size(), 300u);
    EXPECT_EQ(v2.Geometry().layers[0].fills[299].color.r, 299 % 256);

    LineStyle2 style;
    style.width = 40;
    style.startCap = 1;
    style.endCap = 2;
    style.join = 2;
    style.miterLimit = 2.5;
    style.noVScale = true;
    // Gradient type 0x12 is read back as radial.
    style.fill = GradientFill(0x12, {}, {{0, {1, 1, 1}}, {255, {2, 2, 2}}});
    const auto& v4 = As<swf::ShapeCharacter>(
        d.Parse(83, DefineShapeRawBody(3, 4, {0, 100, 0, 100}, {SolidFill({9, 9, 9, 9})},
                                       {LineStyle2Bytes(style)}, ops)));
    const swf::LineStyle& l = v4.Geometry().layers[0].lines.at(0);
    // Cap codes 1 and 2 read as None and Square; join 2 reads as Miter, which also makes the
    // reader take the miter limit field.
    EXPECT_EQ(l.startCap, swf::LineStyle::Cap::None);
    EXPECT_EQ(l.endCap, swf::LineStyle::Cap::Square);
    EXPECT_EQ(l.join, swf::LineStyle::Join::Miter);
    EXPECT_DOUBLE_EQ(l.miterLimit, 2.5);
    EXPECT_TRUE(l.noVScale);
    EXPECT_FALSE(l.noHScale);
    ASSERT_TRUE(l.hasFill);
    EXPECT_EQ(l.fill.type, swf::FillStyle::Type::Radial);
    EXPECT_EQ(l.fill.gradient.stops.size(), 2u);
    EXPECT_EQ(v4.Geometry().layers[0].edges.size(), 3u);
}

TEST(VectorTags, FontInfoAddsNamesAndCodesToACopyOfTheFont) {
    Dictionary d;
    const std::vector<std::vector<ShapeOp>> glyphs{Polygon({{0, 0}, {10, 0}, {10, 10}}, 1, -1),
                                                   Polygon({{0, 0}, {20, 0}, {20, 20}}, 1, -1)};
    const auto font = d.Parse(10, DefineFontBody(3, glyphs));
    ASSERT_EQ(As<swf::FontCharacter>(font).Data().glyphs.size(), 2u);
    // The font info for id 3 is found through the context lookup; its result replaces id 3 in the
    // dictionary, while `font` still holds the earlier character, whose codes stay empty.
    const auto described = d.Parse(13, DefineFontInfoBody(3, "Arial", {'x', 'y'}));
    const auto& data = As<swf::FontCharacter>(described).Data();
    EXPECT_EQ(described->Id(), 3);
    EXPECT_EQ(data.name, "Arial");
    EXPECT_EQ(data.codes, (std::vector<std::uint16_t>{'x', 'y'}));
    EXPECT_EQ(data.glyphs.size(), 2u);
    EXPECT_TRUE(As<swf::FontCharacter>(font).Data().codes.empty());
    // Font info that names an id never parsed yields no character.
    EXPECT_EQ(d.Parse(13, DefineFontInfoBody(99, "None", {})), nullptr);

    const auto& font2 = As<swf::FontCharacter>(d.Parse(48, DefineFont2Body(4, glyphs, {'a', 'b'})));
    EXPECT_EQ(font2.Data().name, "Test");
    EXPECT_EQ(font2.Data().codes, (std::vector<std::uint16_t>{'a', 'b'}));
    EXPECT_EQ(font2.Data().glyphs[1].layers[0].edges.size(), 3u);
    // A DefineFont3 body (code 75) is read with an em square of 20480 units.
    EXPECT_DOUBLE_EQ(
        As<swf::FontCharacter>(d.Parse(75, DefineFont2Body(5, glyphs, {}))).Data().emSquare, 20480);
}

TEST(VectorTags, TextRunsCarryFontColourAndPen) {
    Dictionary d;
    d.Parse(10, DefineFontBody(3, {Polygon({{0, 0}, {10, 0}, {10, 10}}, 1, -1)}));
    TextRunDef a;
    a.fontId = 3;
    a.height = 240;
    a.color = Color{1, 2, 3, 4};
    a.x = 100;
    a.y = 500;
    // Glyph entries are {index, advance}; the negative advance must stay signed, as checked on run
    // 0.
    a.glyphs = {{0, 150}, {0, -20}};
    TextRunDef b;
    // Run b sets no style fields, so it inherits font, height, colour and y from run a, and its x
    // is the pen position left after a's advances.
    b.glyphs = {{0, 10}};
    TextRunDef c;
    c.fontId = 77;  // not a font
    c.height = 100;
    c.glyphs = {{0, 10}};
    const auto& text = As<swf::TextCharacter>(
        d.Parse(33, DefineTextBody(8, {0, 10, 0, 10}, {2, 0, 0, 2, 5, 6}, {a, b, c}, true)));
    // An unknown font id still yields a run, with a null font, so all three runs are present.
    ASSERT_EQ(text.Runs().size(), 3u);
    EXPECT_EQ(text.TextMatrix().a, 2);
    EXPECT_EQ(text.TextMatrix().tx, 5);
    const swf::TextRun& second = text.Runs()[1];
    EXPECT_EQ(second.x, 230);  // 100 + 150 - 20
    EXPECT_EQ(second.y, 500);
    EXPECT_EQ(second.height, 240);
    EXPECT_EQ(second.color, (swf::Rgba{1, 2, 3, 4}));
    ASSERT_NE(second.font, nullptr);
    EXPECT_EQ(text.Runs()[0].glyphs[1].advance, -20);
    EXPECT_EQ(text.Runs()[2].font, nullptr);
}

TEST(VectorTags, MorphShapeEdgesPairAndInterpolate) {
    Dictionary d;
    const auto start = Polygon({{0, 0}, {100, 0}, {100, 100}}, -1, 1);
    const auto end = Polygon({{200, 0}, {300, 0}, {300, 300}}, -1, -1);
    const auto& morph = As<swf::MorphShapeCharacter>(d.Parse(
        46,
        DefineMorphShapeBody(1, {0, 300, 0, 300}, {0, 0, 0, 0}, {200, 100, 50, 255}, start, end)));
    // The ratio is out of 65535: 32768 / 65535 = 0.5000076, so edge 1's far end, (100, 100) moving
    // to (300, 300), lands at 200.0015 and is kept as 200.
    const swf::ShapeGeometry half = morph.At(32768);
    ASSERT_EQ(half.layers.size(), 1u);
    ASSERT_EQ(half.layers[0].edges.size(), 3u);
    EXPECT_EQ(half.layers[0].edges[1].x1, 200);
    EXPECT_EQ(half.layers[0].edges[1].y1, 200);
    // Ratio 32768 is a hair past half way; channels are cut down: alpha 127.502 is 127.
    EXPECT_EQ(half.layers[0].fills[0].color, (swf::Rgba{100, 50, 25, 127}));
    // At ratio 65535 the geometry is the end shape, whose first vertex lies at x 200.
    EXPECT_EQ(morph.At(65535).layers[0].edges[0].x0, 200);
}

// DefineMorphShape2, written field by field: a focal gradient fill and a LINESTYLE2 whose
// widths, colours and focal point move with the ratio.
TEST(VectorTags, MorphShape2StylesInterpolate) {
    // Writes an 8.8 fixed-point value as a signed 16-bit word, so negative values such as -0.5
    // survive the cast.
    auto fixed8 = [](BitWriter& w, double v) {
        w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 256)));
    };
    BitWriter styles;
    styles.U8(1);
    // 0x13 is a focal gradient; its start and end matrices follow, and their midpoint has a = 1.0
    // and tx = 50.
    styles.U8(0x13);
    styles.Matrix({0.5, 0, 0, 0.5, 0, 0});
    styles.Matrix({1.5, 0, 0, 1.5, 100, 0});
    // Each stop gives ratio and colour for the start, then for the end; the focal point follows,
    // 0.5 moving to -0.5, meeting at 0 half way.
    styles.U8((1 << 6) | 2);  // reflect, normal interpolation, two stops
    styles.U8(0);
    styles.Rgba({0, 0, 0, 255});
    styles.U8(0);
    styles.Rgba({200, 0, 0, 255});
    styles.U8(255);
    styles.Rgba({0, 100, 0, 255});
    styles.U8(255);
    styles.Rgba({0, 0, 200, 255});
    fixed8(styles, 0.5);
    fixed8(styles, -0.5);
    styles.U8(1);
    // Start and end widths 20 and 60 meet at 40. The flag bits below are start cap, join,
    // has-fill, no-horizontal-scale, no-vertical-scale, pixel hinting, five reserved, no-close and
    // end cap.
    styles.U16(20);
    styles.U16(60);
    styles.UB(1, 2);  // start cap: none
    styles.UB(2, 2);  // join: miter
    styles.UB(0, 1);
    styles.UB(1, 1);  // no horizontal scale
    styles.UB(0, 1);
    styles.UB(0, 1);
    styles.UB(0, 5);
    styles.UB(0, 1);
    styles.UB(2, 2);  // end cap: square
    // A miter join puts the limit before the colours; with has-fill clear, start and end colours
    // follow, meeting at (20, 30, 40, 50).
    fixed8(styles, 4);
    styles.Rgba({10, 20, 30, 40});
    styles.Rgba({30, 40, 50, 60});
    const Bytes styleBytes = styles.Take();

    BitWriter startEdges;
    // The start edges use one fill bit and one line bit; the end edges carry no style changes, so
    // they use zero bits for both.
    startEdges.UB(1, 4);
    startEdges.UB(1, 4);
    WriteShapeRecords(startEdges, Polygon({{0, 0}, {100, 0}, {100, 100}}, -1, 1, 1), 1, 1);
    BitWriter endEdges;
    endEdges.UB(0, 4);
    endEdges.UB(0, 4);
    WriteShapeRecords(endEdges, Polygon({{0, 0}, {300, 0}, {300, 300}}, -1, -1), 0, 0);
    const Bytes start = startEdges.Take();

    BitWriter w;
    // Id 9, then four rectangles (start and end bounds, start and end edge bounds), a flags byte,
    // and the offset to the end edges, counted as the style bytes plus the start-edge bytes.
    w.U16(9);
    for (int i = 0; i < 4; ++i) w.Rect({0, 300, 0, 300});
    w.U8(0);
    w.U32(static_cast<std::uint32_t>(styleBytes.size() + start.size()));
    w.Append(styleBytes);
    w.Append(start);
    w.Append(endEdges.Take());

    Dictionary d;
    const auto& morph = As<swf::MorphShapeCharacter>(d.Parse(84, w.Take()));
    const swf::ShapeLayer half = morph.At(32768).layers.at(0);
    ASSERT_EQ(half.fills.size(), 1u);
    const swf::FillStyle& fill = half.fills[0];
    EXPECT_EQ(fill.type, swf::FillStyle::Type::Focal);
    EXPECT_EQ(fill.gradient.spread, swf::Gradient::Spread::Reflect);
    EXPECT_NEAR(fill.gradient.focalPoint, 0, 0.01);
    EXPECT_NEAR(fill.matrix.a, 1.0, 0.01);
    EXPECT_NEAR(fill.matrix.tx, 50, 0.01);
    EXPECT_EQ(fill.gradient.stops[0].color, (swf::Rgba{100, 0, 0, 255}));
    EXPECT_EQ(fill.gradient.stops[1].color, (swf::Rgba{0, 49, 100, 255}));  // 49.9992, cut
    ASSERT_EQ(half.lines.size(), 1u);
    const swf::LineStyle& line = half.lines[0];
    EXPECT_EQ(line.width, 40);
    EXPECT_EQ(line.color, (swf::Rgba{20, 30, 40, 50}));
    EXPECT_EQ(line.startCap, swf::LineStyle::Cap::None);
    EXPECT_EQ(line.endCap, swf::LineStyle::Cap::Square);
    EXPECT_EQ(line.join, swf::LineStyle::Join::Miter);
    EXPECT_DOUBLE_EQ(line.miterLimit, 4);
    EXPECT_TRUE(line.noHScale);
    ASSERT_EQ(half.edges.size(), 3u);
    EXPECT_EQ(half.edges[1].x1, 200);
    EXPECT_EQ(half.edges[1].line, 1);
}

TEST(VectorTags, OtherTagCodesAreNotVectorTags) {
    Dictionary d;
    // ParseVectorTag yields no character for any of these codes, even given 40 zero bytes.
    for (std::uint16_t code : {0, 1, 6, 9, 20, 26, 39, 36, 37, 70}) {
        EXPECT_EQ(d.Parse(code, Bytes(40, 0)), nullptr) << code;
    }
}

// Every prefix of each tag, and random damage to it, reads without fault, and whatever comes
// out draws without fault.
TEST(VectorTags, TruncatedAndDamagedBodiesAreReadLeniently) {
    const auto square = Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, -1, 1, 1);
    LineStyle2 line;
    line.join = 2;
    line.fill = GradientFill(0x13, {0.1, 0, 0, 0.1, 0, 0}, {{0, {1, 2, 3}}, {255, {4, 5, 6}}},
                             Spread::Repeat, true, 0.5);
    const std::vector<std::pair<std::uint16_t, Bytes>> tags{
        {10, DefineFontBody(3, {square, square})},
        {48, DefineFont2Body(4, {square, square}, {'a', 'b'})},
        {83, DefineShapeRawBody(1, 4, {0, 1000, 0, 1000},
                                {GradientFill(0x10, {0.05, 0, 0, 0.05, 500, 500},
                                              {{0, {255, 0, 0}}, {255, {0, 0, 255}}})},
                                {LineStyle2Bytes(line)}, square)},
        {46, DefineMorphShapeBody(2, {0, 1000, 0, 1000}, {1, 1, 1}, {2, 2, 2}, square, square)},
        {11, DefineTextBody(
                 5, {0, 1000, 0, 1000}, {1, 0, 0, 1, 0, 0},
                 {{3, 400, Color{}, std::int16_t{10}, std::int16_t{400}, {{0, 300}, {1, 300}}}},
                 false)},
        {13, DefineFontInfoBody(3, "Font", {'a', 'b'})},
    };
    // A fixed seed makes the damage the same on every run, so a failure can be replayed.
    std::mt19937 rng(3);
    swf::Renderer renderer;
    // Four bytes a pixel, so each 32-pixel row has a stride of 128 bytes.
    std::vector<std::uint8_t> pixels(32 * 32 * 4);
    const swf::RenderTarget target{pixels.data(), 32, 32, 128, swf::PixelLayout::Bgra32};
    for (int round = 0; round < 40; ++round) {
        Dictionary d;
        swf::DisplayList list;
        for (const auto& [code, body] : tags) {
            Bytes damaged = body;
            // Round 0 reads the bodies undamaged; each later round flips three random bits per
            // body, possibly the same bit twice.
            if (round > 0) {
                // No body here is empty, so the modulo never divides by zero.
                for (int k = 0; k < 3; ++k) damaged[rng() % damaged.size()] ^= 1u << (rng() % 8);
            }
            // Lengths run from 0 to the whole body. Tags are read in list order, so a font with id
            // 3 exists before the font info and text refer to it.
            for (std::size_t length = 0; length <= damaged.size(); ++length) {
                d.Parse(code, Bytes(damaged.begin(), damaged.begin() + length));
            }
        }
        // Each surviving character gets its own depth, counting from 1 in id order, and a random
        // ratio so morph shapes are drawn between their ends.
        std::uint16_t depth = 1;
        for (const auto& [id, c] : d.chars) {
            swf::DisplayObject& obj = list[depth];
            obj.depth = depth++;
            obj.character = c;
            obj.ratio = static_cast<std::uint16_t>(rng());
        }
        // No check follows: the test passes if every read and every draw returns.
        renderer.Render(list, {0, 1000, 0, 1000}, {}, target, swf::ScaleMode::ExactFit,
                        swf::RenderQuality::High);
    }
}

TEST(VectorTags, ExtremeCoordinatesAndScalesStayBounded) {
    Dictionary d;
    // Coordinates of a million twips, far beyond the 0..10 bounds, plus a curve whose control
    // point sits out at a corner.
    const auto huge =
        Polygon({{-1000000, -1000000}, {1000000, -1000000}, {1000000, 1000000}}, -1, 1, 1);
    ShapeOp curve;
    curve.type = ShapeOp::Type::Curve;
    curve.cx = 1000000;
    curve.cy = -1000000;
    curve.x = 0;
    curve.y = 0;
    std::vector<ShapeOp> ops = huge;
    ops.push_back(curve);
    // Line width 65535 is the largest a 16-bit width can hold.
    d.Parse(32, DefineShapeRawBody(1, 3, {0, 10, 0, 10}, {SolidFill({0, 0, 0})},
                                   {LineStyleBytes(65535, {0, 0, 0}, 3)}, ops));
    swf::Renderer renderer;
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    const swf::RenderTarget target{pixels.data(), 64, 64, 256, swf::PixelLayout::Bgra32};
    // Scales from 1e-9 to 1e9, with skew and a 1e7-twip offset, send the shape far off and far
    // beyond the 64 x 64 target; only the absence of a fault is tested.
    for (double scale : {1e-9, 1.0, 1e4, 1e9}) {
        swf::DisplayList list;
        // The shape tag parsed above has id 1.
        list[1].character = d.chars[1];
        list[1].matrix = {scale, 0.3 * scale, -0.2 * scale, scale, 1e7, -1e7};
        renderer.Render(list, {0, 1280, 0, 1280}, {}, target, swf::ScaleMode::ExactFit,
                        swf::RenderQuality::Best);
    }
}

}  // namespace
}  // namespace tesmarin::test
