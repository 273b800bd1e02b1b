// Writes the seed movies of the movie fuzzer: make_fuzz_corpus FOLDER. Small movies that
// between them hold every tag the engine reads, each with sensible contents, so that the fuzzer
// starts from inputs that reach deep into every reader instead of finding the formats by chance.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/JpegFixture.h"
#include "support/SwfBuilder.h"
#include "support/SwfFilterBuilder.h"
#include "support/SwfVectorBuilder.h"

namespace {

using namespace tesmarin::test;
namespace fs = std::filesystem;

constexpr TwipsRect kStage{0, 2000, 0, 1600};

void Save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
}

Bytes WithId(std::uint16_t id, const Bytes& rest) {
    BitWriter w;
    w.U16(id);
    w.Append(rest);
    return w.Take();
}

// DefineBitsJPEG3 (or 4, with a deblocking value): the JPEG, then its alpha plane deflated.
Bytes JpegWithAlpha(std::uint16_t id, const Bytes& jpeg, bool withDeblocking) {
    BitWriter w;
    w.U16(id);
    w.U32(static_cast<std::uint32_t>(jpeg.size()));
    if (withDeblocking) w.U16(0x0100);
    w.Append(jpeg);
    Bytes alpha(64);
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i * 4);
    w.Append(Deflate(alpha));
    return w.Take();
}

Placement PlaceAt(std::uint16_t depth, std::uint16_t character, std::int32_t x, std::int32_t y) {
    return Placement::New(depth, character).At(x, y);
}

// Shapes of every version, with every kind of fill and both kinds of line style; placements and
// removals of both generations, colour transforms and a frame label.
Bytes Shapes(SwfCompression compression) {
    SwfBuilder b(10, kStage, 24, 3);
    b.SetBackgroundColor({30, 60, 90});
    b.DefineShape(ShapeDef::Rectangle(1, {0, 400, 0, 400}, FillStyle::Solid({255, 0, 0}), 1));
    FillStyle linear{FillStyle::Type::Linear,
                     {},
                     Transform{0.02, 0, 0, 0.02, 200, 200},
                     {{0, {255, 255, 0}}, {255, {0, 0, 255}}},
                     0};
    b.DefineShape(ShapeDef::Rectangle(2, {0, 400, 0, 400}, linear, 2));
    FillStyle radial = linear;
    radial.type = FillStyle::Type::Radial;
    ShapeDef stroked = ShapeDef::Rectangle(3, {0, 400, 0, 400}, radial, 3);
    stroked.lines.push_back({40, {0, 0, 0, 200}});
    b.DefineShape(stroked);
    LineStyle2 line;
    line.startCap = 2;
    line.join = 2;
    line.color = {10, 200, 10, 255};
    b.Tag(
        83,
        DefineShapeRawBody(
            4, 4, {-20, 420, -20, 420},
            {GradientFill(0x13, Transform{0.02, 0, 0, 0.02, 200, 200},
                          {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 128}}, {255, {0, 0, 255, 255}}},
                          Spread::Reflect, true, -0.5)},
            {LineStyle2Bytes(line)}, Polygon({{0, 0}, {400, 0}, {200, 400}}, 0, 1, 1)));

    // PlaceObject (the first generation) with a colour transform.
    BitWriter place;
    place.U16(1);
    place.U16(1);
    place.Matrix(Transform::Translate(100, 100));
    place.Cxform(ColorXform{128, 256, 256, 256, 20, 0, -20, 0}, false);
    b.Tag(4, place.Take());
    b.PlaceObject2(PlaceAt(2, 2, 600, 100).WithColor(ColorXform{256, 128, 256, 200, 0, 10, 0, 0}));
    b.PlaceObject2(PlaceAt(3, 3, 1100, 100).WithMatrix(Transform{0.5, 0.3, -0.3, 0.5, 1100, 100}));
    b.PlaceObject2(PlaceAt(4, 4, 200, 800).WithName("triangle"));
    b.FrameLabel("start");
    b.ShowFrame();
    b.PlaceObject2(Placement::Modify(2).At(700, 200).WithRatio(3));
    b.RemoveObject(1, 1);
    b.ShowFrame();
    b.RemoveObject2(2);
    b.ShowFrame();
    b.End();
    return b.Build(compression);
}

// Every bitmap tag: JPEG with shared tables, JPEG 2 to 4 (alpha planes, deblocking), lossless
// with and without alpha, and shapes that fill with them.
Bytes Bitmaps() {
    SwfBuilder b(10, kStage, 12, 1);
    const Bytes jpeg = RedBlueJpeg(8, 8, 50);
    const auto [tables, image] = SplitJpegTables(jpeg);
    b.Tag(8, tables);
    b.Tag(6, WithId(1, image));
    b.Tag(21, WithId(2, jpeg));
    b.Tag(35, JpegWithAlpha(3, jpeg, false));
    b.Tag(90, JpegWithAlpha(4, jpeg, true));
    std::vector<std::uint32_t> argb(16);
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<std::uint32_t>(0x80000000u | i * 0x0F0F0F);
    b.DefineBitsLossless(5, 4, 4, argb, false);
    b.DefineBitsLossless(6, 4, 4, argb, true);
    for (std::uint16_t bitmap = 1; bitmap <= 6; ++bitmap) {
        std::uint16_t shape = static_cast<std::uint16_t>(10 + bitmap);
        FillStyle fill{
            bitmap % 2 ? FillStyle::Type::RepeatingBitmap : FillStyle::Type::ClippedBitmap,
            {},
            Transform{20, 0, 0, 20, 0, 0},
            {},
            bitmap};
        b.DefineShape(ShapeDef::Rectangle(shape, {0, 300, 0, 300}, fill));
        b.PlaceObject2(PlaceAt(bitmap, shape, 320 * (bitmap - 1), 100));
    }
    b.ShowFrame();
    b.End();
    return b.Build(SwfCompression::Zlib);
}

std::vector<std::vector<ShapeOp>> Glyphs() {
    return {Polygon({{0, 0}, {400, 0}, {400, -600}, {0, -600}}, 1, -1),
            Polygon({{0, 0}, {200, -600}, {400, 0}}, 1, -1)};
}

// Fonts of the three generations with their font info, and static text of both versions.
Bytes Text() {
    SwfBuilder b(10, kStage, 12, 1);
    b.Tag(10, DefineFontBody(1, Glyphs()));
    b.Tag(13, DefineFontInfoBody(1, "Boxes", {'A', 'B'}));
    b.Tag(48, DefineFont2Body(2, Glyphs(), {'A', 'B'}));
    // DefineFontInfo2: the first version's fields with a language code after the flags.
    Bytes info2 = DefineFontInfoBody(2, "Boxes", {'A', 'B'});
    info2.insert(info2.begin() + 2 + 1 + 5 + 1, 1);
    b.Tag(62, info2);
    b.Tag(75, DefineFont2Body(3, Glyphs(), {'A', 'B'}));
    std::uint16_t text = 10;
    for (std::uint16_t font = 1; font <= 3; ++font, ++text) {
        TextRunDef run;
        run.fontId = font;
        run.height = 400;
        run.color = Color{0, 0, 0, 255};
        run.x = 0;
        run.y = 600;
        run.glyphs = {{0, 420}, {1, 420}, {0, 420}};
        b.Tag(font == 1 ? 11 : 33, DefineTextBody(text, {0, 1300, 0, 700},
                                                  Transform::Translate(0, 0), {run}, font != 1));
        b.PlaceObject2(PlaceAt(font, text, 100, 50 + 450 * (font - 1)));
    }
    b.ShowFrame();
    b.End();
    return b.Build();
}

// Morph shapes of both versions at several ratios.
Bytes Morphs() {
    SwfBuilder b(10, kStage, 12, 3);
    const TwipsRect bounds{0, 800, 0, 800};
    const auto start = Polygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}}, 0, 1);
    const auto end = Polygon({{0, 0}, {800, 200}, {600, 800}, {100, 600}}, 0, 1);
    const Bytes first =
        DefineMorphShapeBody(1, bounds, {255, 0, 0, 255}, {0, 0, 255, 128}, start, end);
    b.Tag(46, first);
    // The second version adds edge bounds and a flags byte after the two bounds.
    BitWriter rect;
    rect.Rect(bounds);
    const Bytes rectBytes = rect.Take();
    Bytes second =
        DefineMorphShapeBody(2, bounds, {0, 255, 0, 255}, {255, 255, 0, 255}, start, end);
    const auto afterBounds = second.begin() + 2 + 2 * static_cast<std::ptrdiff_t>(rectBytes.size());
    Bytes extra = rectBytes;
    extra.insert(extra.end(), rectBytes.begin(), rectBytes.end());
    extra.push_back(0x01);  // scaling strokes
    second.insert(afterBounds, extra.begin(), extra.end());
    b.Tag(84, second);
    b.PlaceObject2(PlaceAt(1, 1, 100, 100).WithRatio(0));
    b.PlaceObject2(PlaceAt(2, 2, 1000, 100).WithRatio(65535));
    b.ShowFrame();
    b.PlaceObject2(Placement::Modify(1).WithRatio(32768));
    b.ShowFrame();
    b.PlaceObject2(Placement::Modify(2).WithRatio(16384));
    b.ShowFrame();
    b.End();
    return b.Build();
}

// Sprites with their own timelines and a scale-9 grid, stop actions, buttons of both versions,
// masks, PlaceObject3 with every kind of filter, blend mode and visibility, and the characters
// the engine keeps undrawn (edit text, sound, video).
Bytes Clips() {
    SwfBuilder b(10, kStage, 12, 2);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 300, 0, 300}, FillStyle::Solid({200, 100, 0})));
    TagList sprite;
    sprite.PlaceObject2(PlaceAt(1, 1, 0, 0));
    sprite.FrameLabel("inner");
    sprite.ShowFrame();
    sprite.PlaceObject2(Placement::Modify(1).At(100, 0));
    sprite.DoAction({0x07});  // stop
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(2, 2, sprite);
    BitWriter grid;
    grid.U16(2);
    grid.Rect({50, 250, 50, 250});
    b.Tag(78, grid.Take());

    BitWriter button;
    button.U16(3);
    button.U8(0x01);  // up state
    button.U16(1);
    button.U16(1);
    button.Matrix(Transform::Translate(0, 0));
    button.U8(0);  // end of records
    button.U8(0);  // no actions
    b.Tag(7, button.Take());
    b.DefineButton2(4, {ButtonRecord{0x09, 1, 1, Transform::Translate(10, 10), ColorXform{}}});

    BitWriter editText;
    editText.U16(5);
    editText.Rect({0, 1000, 0, 300});
    editText.U16(0);
    b.Tag(37, editText.Take());
    b.Tag(14, WithId(6, {0x3E, 4, 0, 0, 0, 0, 0, 0, 0}));
    b.Tag(60, WithId(7, {10, 0, 64, 0, 48, 0, 0, 2}));
    b.Tag(24, {});  // protect: read past

    b.PlaceObject2(PlaceAt(1, 2, 100, 100));
    b.PlaceObject2(PlaceAt(2, 3, 600, 100));
    b.PlaceObject2(PlaceAt(3, 4, 1000, 100));
    b.PlaceObject2(PlaceAt(4, 1, 1000, 800).WithClipDepth(5));
    b.PlaceObject3(PlaceAt(5, 2, 900, 700)
                       .WithBlendMode(3)
                       .WithVisible(true)
                       .WithFilters({1, 1, 0, 0, 4, 0, 0, 0, 4, 0, 0x10}));  // one blur
    b.PlaceObject3(PlaceAt(6, 1, 1500, 1200).WithVisible(false));
    BlurSettings soft;
    soft.blurX = soft.blurY = 4;
    soft.angle = 45;
    soft.distance = 3;
    soft.passes = 2;
    b.PlaceObject3(
        PlaceAt(7, 2, 200, 1200)
            .WithMatrix(Transform{3, 0, 0, 2, 200, 1200})
            .WithFilters(FilterList(
                {DropShadowFilter({0, 0, 0, 128}, soft), GlowFilter({255, 0, 0}, soft),
                 BevelFilter({255, 255, 255}, {0, 0, 0}, soft),
                 GradientFilter(4, {{0, 0, 255, 0}, {0, 0, 255}}, {0, 255}, soft),
                 GradientFilter(7, {{255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0}}, {0, 128, 255}, soft),
                 ConvolutionFilter(3, 3, 9, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0}, true,
                                   false),
                 ColorMatrixFilter(
                     {0.5f, 0.5f, 0, 0, 10, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})})));
    b.DoAction({0x06});  // play
    b.ShowFrame();
    b.RemoveObject2(5);
    b.ShowFrame();
    b.End();
    return b.Build(SwfCompression::Lzma);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    Save(folder, "shapes.swf", Shapes(SwfCompression::None));
    Save(folder, "shapes_zlib.swf", Shapes(SwfCompression::Zlib));
    Save(folder, "bitmaps.swf", Bitmaps());
    Save(folder, "text.swf", Text());
    Save(folder, "morphs.swf", Morphs());
    Save(folder, "clips_lzma.swf", Clips());
    return 0;
}
