// Writes the bundled sample movie: 300 frames at 25 frames per second on a 550 x 400 stage, with
// a gradient sky, a sun with a radial gradient that rises and pulses, a square with a linear
// gradient that turns, a generated bitmap that slides and fades, a line of text, and a clip with
// a timeline of its own (a wheel going round) that the main timeline carries across the stage,
// a little embedded video clip, and a sound track (SampleSound.h).
// The output depends on nothing but this program, so the committed file can be made again.
//
//   make_sample samples/sample.swf
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

#include "SampleSound.h"
#include "SampleVideo.h"
#include "support/SwfBuilder.h"
#include "support/SwfVectorBuilder.h"

using namespace tesmarin::test;

namespace {

constexpr int kStageWidth = 550;
constexpr int kStageHeight = 400;
constexpr int kFrames = 300;
constexpr int kTwips = 20;

enum Id : std::uint16_t {
    Sky = 1,
    Sun,
    Square,
    Picture,
    PictureShape,
    Spoke,
    Wheel,
    Font,
    Title,
    FirstSound = 100
};
constexpr std::uint16_t kVideoId = 40, kVideoDepth = 40;
enum Depth : std::uint16_t {
    SkyDepth = 1,
    SunDepth,
    SquareDepth,
    PictureDepth,
    WheelDepth,
    TitleDepth
};

// The 32768-twip gradient square of the file format mapped onto a box of the given size.
Transform GradientBox(double width, double height, double centreX, double centreY) {
    Transform m;
    m.a = width / 32768.0;
    m.d = height / 32768.0;
    m.tx = static_cast<std::int32_t>(centreX);
    m.ty = static_cast<std::int32_t>(centreY);
    return m;
}

Transform Placed(double x, double y, double scale = 1, double angle = 0) {
    Transform m;
    m.a = scale * std::cos(angle);
    m.b = scale * std::sin(angle);
    m.c = -scale * std::sin(angle);
    m.d = scale * std::cos(angle);
    m.tx = static_cast<std::int32_t>(std::lround(x * kTwips));
    m.ty = static_cast<std::int32_t>(std::lround(y * kTwips));
    return m;
}

// A closed circle of eight quadratic curves around the origin, filled with style 1.
ShapeDef Circle(std::uint16_t id, int radius, FillStyle fill) {
    ShapeDef s;
    s.id = id;
    s.bounds = {-radius, radius, -radius, radius};
    s.fills.push_back(std::move(fill));
    s.ops.push_back({ShapeOp::Type::Move, radius, 0, 0, 0, 0, 1, 0});
    const double control = radius / std::cos(std::numbers::pi / 8);
    for (int i = 1; i <= 8; ++i) {
        double end = i * std::numbers::pi / 4;
        double middle = end - std::numbers::pi / 8;
        s.ops.push_back({ShapeOp::Type::Curve,
                         static_cast<std::int32_t>(std::lround(radius * std::cos(end))),
                         static_cast<std::int32_t>(std::lround(radius * std::sin(end))),
                         static_cast<std::int32_t>(std::lround(control * std::cos(middle))),
                         static_cast<std::int32_t>(std::lround(control * std::sin(middle)))});
    }
    return s;
}

// A 64 x 64 picture with soft rings of colour and a transparent corner, made from a formula.
std::vector<std::uint32_t> PicturePixels() {
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double d = std::hypot(x - 31.5, y - 31.5);
            auto r = static_cast<std::uint32_t>(127 + 127 * std::sin(d / 3));
            auto g = static_cast<std::uint32_t>(127 + 127 * std::sin(x / 6.0));
            auto b = static_cast<std::uint32_t>(127 + 127 * std::cos(y / 5.0));
            std::uint32_t a = (x + y < 16) ? 0 : 255;
            argb.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    }
    return argb;
}

// The title's letters on a 5 x 7 grid, '#' for ink.
struct Letter {
    char Code;
    const char* Rows[7];
};
constexpr Letter kLetters[] = {
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
};
constexpr const char* kTitle = "TESMARIN";
// Font units: 1024 to the em, a grid cell of 128, letters standing on the baseline.
constexpr int kCell = 128;

// One rectangle per run of ink in a row. Runs never touch side by side, and rows meet only
// along horizontal edges, so the outlines fill exactly the ink whatever the fill rule.
std::vector<ShapeOp> Glyph(const Letter& letter) {
    std::vector<ShapeOp> ops;
    for (int row = 0; row < 7; ++row) {
        const char* ink = letter.Rows[row];
        for (int start = 0; start < 5; ++start) {
            if (ink[start] != '#' || (start > 0 && ink[start - 1] == '#')) continue;
            int end = start;
            while (end < 5 && ink[end] == '#') ++end;
            std::int32_t top = (row - 7) * kCell;
            std::vector<ShapeOp> box = Polygon({{start * kCell, top},
                                                {end * kCell, top},
                                                {end * kCell, top + kCell},
                                                {start * kCell, top + kCell}},
                                               ops.empty() ? 1 : -1, -1);
            ops.insert(ops.end(), box.begin(), box.end());
        }
    }
    return ops;
}

void DefineTitle(SwfBuilder& movie) {
    std::vector<std::vector<ShapeOp>> glyphs;
    std::vector<std::uint16_t> codes;
    for (const Letter& letter : kLetters) {
        glyphs.push_back(Glyph(letter));
        codes.push_back(static_cast<std::uint16_t>(letter.Code));
    }
    movie.Tag(48, DefineFont2Body(Font, glyphs, codes), true);

    // 40-pixel letters, six grid cells apart.
    constexpr std::uint16_t height = 40 * kTwips;
    constexpr std::int32_t advance = 6 * kCell * height / 1024;
    TextRunDef run;
    run.fontId = Font;
    run.height = height;
    run.color = Color{255, 255, 255};
    run.x = 0;
    run.y = 0;
    for (const char* c = kTitle; *c; ++c) {
        std::uint32_t index = 0;
        while (kLetters[index].Code != *c) ++index;
        run.glyphs.push_back({index, advance});
    }
    const std::int32_t width = advance * 8;
    movie.Tag(33, DefineTextBody(Title, {0, width, -height, 0}, Transform{}, {run}, true), true);
}

void DefineCharacters(SwfBuilder& movie) {
    // The gradient runs along the box's x axis; a quarter turn makes it run top to bottom.
    FillStyle sky{FillStyle::Type::Linear, {}, {}, {}, 0};
    sky.matrix.a = 0;
    sky.matrix.b = kStageHeight * kTwips / 32768.0;
    sky.matrix.c = kStageWidth * kTwips / 32768.0;
    sky.matrix.d = 0;
    sky.matrix.tx = kStageWidth * kTwips / 2;
    sky.matrix.ty = kStageHeight * kTwips / 2;
    sky.stops = {{0, {40, 70, 160}}, {160, {120, 170, 230}}, {255, {250, 220, 170}}};
    movie.DefineShape(
        ShapeDef::Rectangle(Sky, {0, kStageWidth * kTwips, 0, kStageHeight * kTwips}, sky));

    FillStyle sun{FillStyle::Type::Radial, {}, GradientBox(1600, 1600, 0, 0), {}, 0};
    sun.stops = {{0, {255, 255, 210}}, {150, {255, 200, 60}}, {255, {255, 120, 0, 0}}};
    movie.DefineShape(Circle(Sun, 800, sun));

    FillStyle square{FillStyle::Type::Linear, {}, GradientBox(1600, 1600, 0, 0), {}, 0};
    square.stops = {{0, {200, 30, 90}}, {128, {250, 180, 40}}, {255, {30, 160, 120}}};
    ShapeDef squareShape = ShapeDef::Rectangle(Square, {-800, 800, -800, 800}, square);
    squareShape.lines.push_back({40, {20, 20, 40}});
    squareShape.ops.front().line = 1;
    movie.DefineShape(squareShape);

    movie.DefineBitsLossless(Picture, 64, 64, PicturePixels(), true);
    // Bitmap pixels are mapped to twips: one pixel on the stage each, centred on the origin.
    FillStyle picture{FillStyle::Type::ClippedBitmap, {}, Placed(-32, -32, kTwips), {}, Picture};
    movie.DefineShape(ShapeDef::Rectangle(PictureShape, {-640, 640, -640, 640}, picture));

    // The wheel: a spoked disc whose own twelve frames turn it by a twelfth each.
    FillStyle spoke{FillStyle::Type::Linear, {}, GradientBox(1200, 1200, 0, 0), {}, 0};
    spoke.stops = {{0, {60, 60, 70}}, {255, {220, 220, 230}}};
    movie.DefineShape(ShapeDef::Rectangle(Spoke, {-600, 600, -90, 90}, spoke));
    TagList wheel;
    for (int frame = 0; frame < 12; ++frame) {
        for (std::uint16_t i = 0; i < 3; ++i) {
            Placement spokePlace;
            spokePlace.depth = static_cast<std::uint16_t>(i + 1);
            if (frame == 0) spokePlace.character = Spoke;
            spokePlace.move = frame != 0;
            // Three spokes repeat every sixth of a turn, so twelve steps of a
            // seventy-second make a seamless loop.
            spokePlace.matrix = Placed(0, 0, 1, (i / 3.0 + frame / 36.0) * std::numbers::pi);
            wheel.PlaceObject2(spokePlace);
        }
        wheel.ShowFrame();
    }
    wheel.End();
    movie.DefineSprite(Wheel, 12, wheel);

    DefineTitle(movie);
}

void PlaceFrame(SwfBuilder& movie, int frame) {
    const double t = frame / static_cast<double>(kFrames);
    const bool first = frame == 0;
    auto place = [&](std::uint16_t depth, std::uint16_t id, Transform m,
                     std::optional<ColorXform> cx = std::nullopt) {
        Placement p;
        p.depth = depth;
        if (first) p.character = id;
        p.move = !first;
        p.matrix = m;
        p.colorTransform = cx;
        movie.PlaceObject2(p);
    };

    if (first) place(SkyDepth, Sky, Transform{});
    double sunScale = 1.0 + 0.15 * std::sin(t * std::numbers::pi * 8);
    place(SunDepth, Sun, Placed(420, 330 - 250 * std::sin(t * std::numbers::pi), sunScale));
    place(SquareDepth, Square, Placed(140, 140, 1.2, t * std::numbers::pi * 4));
    ColorXform fade;
    fade.aMult = static_cast<std::int16_t>(std::lround(256 * (0.55 + 0.45 * std::cos(t * 12))));
    place(PictureDepth, PictureShape, Placed(60 + 430 * t, 300 + 40 * std::sin(t * 20)), fade);
    place(WheelDepth, Wheel, Placed(500 - 450 * t, 220, 1.6));
    // The title bobs and glows from white to gold.
    ColorXform glow;
    glow.bMult = static_cast<std::int16_t>(std::lround(256 * (0.6 + 0.4 * std::cos(t * 30))));
    place(TitleDepth, Title, Placed(155, 60 + 6 * std::sin(t * 25)), glow);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample OUTPUT.swf\n");
        return 2;
    }
    SwfBuilder movie(8, {0, kStageWidth * kTwips, 0, kStageHeight * kTwips}, 25, kFrames);
    movie.SetBackgroundColor({255, 255, 255});
    DefineCharacters(movie);
    tesmarin::sample::DefineVideo(movie, kVideoId);
    sample_sound::Define(movie, FirstSound);
    for (int frame = 0; frame < kFrames; ++frame) {
        PlaceFrame(movie, frame);
        tesmarin::sample::PlaceVideo(movie, kVideoId, kVideoDepth, frame);
        sample_sound::AddToFrame(movie, FirstSound, frame);
        movie.ShowFrame();
    }
    movie.End();
    Bytes file = movie.Build(SwfCompression::Zlib);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_sample: could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d frames, %dx%d, %zu bytes\n", argv[1], kFrames, kStageWidth, kStageHeight,
                file.size());
    return 0;
}
