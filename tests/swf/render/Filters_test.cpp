// Filters, blend modes and bitmap caching, drawn from small generated movies. Stage 100 x 100
// pixels drawn at 100 x 100 unless said otherwise, white background; expected pixels are
// worked out by hand from each rule.
#include <gtest/gtest.h>

#include "support/SwfFilterBuilder.h"
#include "support/SwfVectorBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const Color kSquareColor{200, 100, 50};
const swf::Rgba kWhite{255, 255, 255, 255};

// A movie of rectangles (in pixels): each is a shape inside a sprite of its own, placed by
// PlaceObject3 with the given placement settings.
class FilterMovie {
  public:
    // Shape and sprite for a rectangle x0..x1, y0..y1 in pixels; returns the sprite's id.
    std::uint16_t Rect(int x0, int y0, int x1, int y1, Color c) {
        const std::uint16_t shape = next_++;
        const std::int32_t l = x0 * 20, t = y0 * 20, r = x1 * 20, b = y1 * 20;
        swf_.Tag(32, DefineShapeRawBody(shape, 3, {l, r, t, b}, {SolidFill(c)}, {},
                                        Polygon({{l, t}, {r, t}, {r, b}, {l, b}}, -1, 1)));
        return Wrap({shape});
    }
    // A sprite holding the given characters at depths 1, 2, ...
    std::uint16_t Wrap(const std::vector<std::uint16_t>& characters,
                       const std::vector<Placement>& settings = {}) {
        const std::uint16_t sprite = next_++;
        TagList tags;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            Placement p = i < settings.size() ? settings[i] : Placement{};
            p.depth = static_cast<std::uint16_t>(i + 1);
            p.character = characters[i];
            tags.PlaceObject3(p);
        }
        tags.ShowFrame();
        tags.End();
        swf_.DefineSprite(sprite, 1, tags);
        return sprite;
    }
    void Place(std::uint16_t character, Placement p = {}) {
        p.depth = depth_++;
        p.character = character;
        swf_.PlaceObject3(p);
    }
    Image Render(int width = 100, int height = 100) {
        SwfBuilder file = swf_;
        file.ShowFrame();
        file.End();
        const auto movie = swf::LoadMovie(file.Build());
        swf::TimelinePlayer player(movie);
        Image img;
        img.width = width;
        img.height = height;
        img.bgra.resize(static_cast<std::size_t>(width) * height * 4);
        const swf::RenderTarget target{img.bgra.data(), width, height, width * 4,
                                       swf::PixelLayout::Bgra32};
        swf::Renderer renderer;
        renderer.Render(player.Stage(), movie->header.stage, movie->background, target,
                        swf::ScaleMode::ExactFit, swf::RenderQuality::High);
        return img;
    }

  private:
    SwfBuilder swf_{10, {0, 2000, 0, 2000}, 12, 1};
    std::uint16_t next_ = 1;
    std::uint16_t depth_ = 1;
};

Placement WithFilters(const std::vector<Bytes>& filters) {
    Placement p;
    p.filterList = FilterList(filters);
    return p;
}

// A black one-pixel line at x = 50 under three passes of a 3-pixel box: each pass spreads
// 1/3 to each side, with the alpha rounded down after every pass: 255 -> 85, 85, 85 ->
// 28, 56, 85, 56, 28 -> 9, 28, 56, 65, 56, 28, 9 (rounding to nearest would give 57 and 66).
// Over white, a pixel is 255 - alpha.
TEST(Filters, ThreePassBoxBlurOfAOnePixelLine) {
    FilterMovie movie;
    movie.Place(movie.Rect(50, 0, 51, 100, {0, 0, 0}), WithFilters({BlurFilter(3, 0, 3)}));
    const Image img = movie.Render();
    const int expected[] = {255, 246, 227, 199, 190, 199, 227, 246, 255};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(ColorNear(img.At(46 + i, 50), Grey(expected[i]), 0)) << "x " << 46 + i;
    }
    EXPECT_TRUE(ColorNear(img.At(50, 20), Grey(190), 0));  // nothing vertically
}

// A blur of 4 is a box of 3 whole pixels with half a pixel at each end: around a one-pixel
// line the alpha is 255 / 4 = 63.75 within one pixel and 255 / 8 = 31.875 at two, each
// rounded down to 63 and 31 (nearest would give 64 and 32).
TEST(Filters, EvenBlurHasHalfWeightedEndsAndRoundsDown) {
    FilterMovie movie;
    movie.Place(movie.Rect(50, 0, 51, 100, {0, 0, 0}), WithFilters({BlurFilter(4, 0, 1)}));
    const Image img = movie.Render();
    const int expected[] = {255, 224, 192, 192, 192, 224, 255};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(ColorNear(img.At(47 + i, 50), Grey(expected[i]), 0)) << "x " << 47 + i;
    }
}

// Blur sizes follow the stage's scaling, not the object's: inside a parent scaled twice the
// line is 2 pixels wide and a 3-pixel box gives 85, 170, 170, 85; drawn at twice the output
// size the same box is 6 pixels wide.
TEST(Filters, BlurFollowsTheStageScaleButNotTheParents) {
    FilterMovie scaled;
    const std::uint16_t line = scaled.Rect(25, 0, 26, 50, {0, 0, 0});
    Placement blurred = WithFilters({BlurFilter(3, 0, 1)});
    const std::uint16_t parent = scaled.Wrap({line}, {blurred});
    Placement twice;
    twice.matrix = Transform{2, 0, 0, 2, 0, 0};
    scaled.Place(parent, twice);
    const Image img = scaled.Render();
    const int expected[] = {255, 170, 85, 85, 170, 255};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(ColorNear(img.At(48 + i, 50), Grey(expected[i]), 0)) << "x " << 48 + i;
    }

    FilterMovie large;
    large.Place(large.Rect(50, 0, 52, 100, {0, 0, 0}), WithFilters({BlurFilter(3, 0, 1)}));
    const Image big = large.Render(200, 200);
    // Line at 100..103. A blur of one pixel stays one pixel at any scale, so only the rest
    // doubles: (3 - 1) * 2 + 1 = 5 pixels, a box reaching 2 each way. Pixel 98 sees pixel 100
    // alone (255 / 5 = 51), 101 all four (204), 97 and 106 none.
    EXPECT_TRUE(ColorNear(big.At(97, 100), kWhite, 0));
    EXPECT_TRUE(ColorNear(big.At(98, 100), Grey(255 - 51), 0));
    EXPECT_TRUE(ColorNear(big.At(101, 100), Grey(255 - 204), 0));
    EXPECT_TRUE(ColorNear(big.At(105, 100), Grey(255 - 51), 0));
    EXPECT_TRUE(ColorNear(big.At(106, 100), kWhite, 0));
    EXPECT_TRUE(ColorNear(big.At(107, 100), kWhite, 0));
}

struct GlowCase {
    const char* name;
    BlurSettings settings;
    swf::Rgba outside;  // pixel 40, right next to the square's left edge at 41
    swf::Rgba edge;     // pixel 41, the square's first column
    swf::Rgba middle;   // pixel 50
};

// A 3-pixel box around the square 41..60: the blurred alpha is 85 one pixel outside, 170 on
// the edge and 255 further in. Glow colour blue; the square is (200, 100, 50).
TEST(Filters, GlowKinds) {
    const swf::Rgba square{200, 100, 50, 255};
    const GlowCase cases[] = {
        // Blue at 85 under nothing: white * 170/255 + (0, 0, 85).
        {"outer", {3, 3, 1, 1}, {170, 170, 255, 255}, square, square},
        {"strength doubles", {3, 3, 1, 2}, {85, 85, 255, 255}, square, square},
        {"knockout", {3, 3, 1, 1, 0, 0, false, true}, {170, 170, 255, 255}, kWhite, kWhite},
        // Inner: the blurred outside (255 - alpha) is 85 on the edge: blue at 85 over the square.
        {"inner", {3, 3, 1, 1, 0, 0, true}, kWhite, {133, 67, 118, 255}, square},
        {"inner knockout", {3, 3, 1, 1, 0, 0, true, true}, kWhite, {170, 170, 255, 255}, kWhite},
        // The glow alone: blue at 170 on the edge, at 255 inside.
        {"glow only",
         {3, 3, 1, 1, 0, 0, false, false, false},
         {170, 170, 255, 255},
         {85, 85, 255, 255},
         {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        FilterMovie movie;
        movie.Place(movie.Rect(41, 41, 61, 61, kSquareColor),
                    WithFilters({GlowFilter({0, 0, 255}, c.settings)}));
        const Image img = movie.Render();
        EXPECT_TRUE(ColorNear(img.At(40, 50), c.outside, 1)) << c.name;
        EXPECT_TRUE(ColorNear(img.At(41, 50), c.edge, 1)) << c.name;
        EXPECT_TRUE(ColorNear(img.At(50, 50), c.middle, 1)) << c.name;
        EXPECT_TRUE(ColorNear(img.At(38, 50), kWhite, 0)) << c.name;
    }
}

// An unblurred shadow 5 pixels away: at angle 0 it shows right of the square, at 90 below.
TEST(Filters, DropShadowFollowsAngleAndDistance) {
    for (int angle : {0, 90}) {
        FilterMovie movie;
        BlurSettings s;
        s.angle = angle;
        s.distance = 5;
        movie.Place(movie.Rect(20, 20, 30, 30, kSquareColor),
                    WithFilters({DropShadowFilter({0, 0, 0, 128}, s)}));
        const Image img = movie.Render();
        const swf::Rgba shadow = Grey(127);  // black at 128 over white
        EXPECT_TRUE(ColorNear(img.At(25, 25), {200, 100, 50, 255}, 0)) << angle;
        EXPECT_TRUE(ColorNear(img.At(angle == 0 ? 33 : 25, angle == 0 ? 25 : 33), shadow, 0))
            << angle;
        EXPECT_TRUE(ColorNear(img.At(angle == 0 ? 25 : 33, angle == 0 ? 33 : 25), kWhite, 0))
            << angle;
        EXPECT_TRUE(ColorNear(img.At(36, 36), kWhite, 0)) << angle;
    }
}

// Unblurred bevel one pixel deep, light from the left (angle 0): the left column is lit
// (alpha right of it 255, left of it 0), the right column shaded, the middle untouched.
TEST(Filters, BevelLightsOneSideAndShadesTheOther) {
    FilterMovie movie;
    BlurSettings s;
    s.distance = 1;
    s.inner = true;
    movie.Place(movie.Rect(40, 40, 60, 60, kSquareColor),
                WithFilters({BevelFilter({255, 255, 255}, {0, 0, 0}, s)}));
    const Image img = movie.Render();
    EXPECT_TRUE(ColorNear(img.At(40, 50), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(59, 50), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 50), {200, 100, 50, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(39, 50), kWhite, 0));  // inner: nothing outside
}

// Gradient glow: the ramp is indexed by the blurred alpha. Ramp red at 0 .. green at 255 with
// alpha 0 at index 0: one pixel outside (alpha 85) the colour is a third of the way.
TEST(Filters, GradientGlowTakesItsColourFromTheRamp) {
    FilterMovie movie;
    BlurSettings s{3, 3, 1, 1};
    movie.Place(movie.Rect(41, 41, 61, 61, kSquareColor),
                WithFilters({GradientFilter(4, {{255, 0, 0, 0}, {0, 255, 0, 255}}, {0, 255}, s)}));
    const Image img = movie.Render();
    // Ramp at 85: (170, 85, 0) with alpha 85; premultiplied (57, 28, 0) over white * 170/255.
    EXPECT_TRUE(ColorNear(img.At(40, 50), {227, 198, 170, 255}, 1));
    EXPECT_TRUE(ColorNear(img.At(38, 50), kWhite, 0));
}

TEST(Filters, ColorMatrixWorksOnStraightColour) {
    // r' = r/2 + g/2 + 10, g' = b, b' = r - 100, alpha kept: (200, 100, 50) -> (160, 50, 100).
    const std::array<float, 20> m = {0.5f, 0.5f, 0, 0, 10,   0, 0, 1, 0, 0,
                                     1,    0,    0, 0, -100, 0, 0, 0, 1, 0};
    FilterMovie movie;
    movie.Place(movie.Rect(40, 40, 60, 60, kSquareColor), WithFilters({ColorMatrixFilter(m)}));
    // At half alpha the straight colour is the same; over white: (160 + 255) / 2 ...
    Placement half = WithFilters({ColorMatrixFilter(m)});
    half.colorTransform = ColorXform{256, 256, 256, 128, 0, 0, 0, 0};
    movie.Place(movie.Rect(70, 40, 90, 60, kSquareColor), half);
    const Image img = movie.Render();
    EXPECT_TRUE(ColorNear(img.At(50, 50), {160, 50, 100, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(80, 50), {207, 152, 177, 255}, 1));
}

// A convolution taking each pixel's right neighbour moves the square one pixel left; a 1 x 1
// kernel of 0.5 with a bias of 20 keeps alpha and maps (200, 100, 50) to (120, 70, 45).
TEST(Filters, ConvolutionDivisorBiasAndAlpha) {
    FilterMovie movie;
    movie.Place(movie.Rect(20, 20, 30, 30, kSquareColor),
                WithFilters({ConvolutionFilter(3, 3, 1, 0, {0, 0, 0, 0, 0, 1, 0, 0, 0},
                                               {0, 0, 0, 0}, false, false)}));
    movie.Place(movie.Rect(60, 60, 70, 70, kSquareColor),
                WithFilters({ConvolutionFilter(1, 1, 1, 20, {0.5f}, {0, 0, 0, 0}, true, true)}));
    const Image img = movie.Render();
    EXPECT_TRUE(ColorNear(img.At(19, 25), {200, 100, 50, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(29, 25), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(65, 65), {120, 70, 45, 255}, 0));
}

struct BlendCase {
    std::uint8_t mode;
    swf::Rgba expected;
};

// Source (200, 100, 50) over destination (40, 120, 200), both opaque, per channel:
// multiply s*d/255, screen s+d-s*d/255, lighten/darken max/min, difference |s-d|,
// add min(s+d, 255), subtract max(d-s, 0), invert 255-d, overlay by d, hard light by s.
TEST(Filters, BlendModesOnASolidSquare) {
    const BlendCase cases[] = {
        {1, {200, 100, 50, 255}},  {3, {31, 47, 39, 255}},   {4, {209, 173, 211, 255}},
        {5, {200, 120, 200, 255}}, {6, {40, 100, 50, 255}},  {7, {160, 20, 150, 255}},
        {8, {240, 220, 250, 255}}, {9, {0, 20, 150, 255}},   {10, {215, 135, 55, 255}},
        {13, {63, 94, 167, 255}},  {14, {162, 94, 78, 255}},
    };
    for (const auto& c : cases) {
        FilterMovie movie;
        movie.Place(movie.Rect(0, 0, 100, 100, {40, 120, 200}));
        Placement blended;
        blended.blendMode = c.mode;
        movie.Place(movie.Rect(40, 40, 60, 60, kSquareColor), blended);
        const Image img = movie.Render();
        EXPECT_TRUE(ColorNear(img.At(50, 50), c.expected, 1)) << int(c.mode);
        EXPECT_TRUE(ColorNear(img.At(30, 30), {40, 120, 200, 255}, 0)) << int(c.mode);
    }
}

// A red square and a blue one overlapping, in a clip at half alpha. Without a layer each is
// faded on its own and the red shows through the blue; as a layer the group is faded once.
TEST(Filters, LayerFadesAGroupAsAWhole) {
    for (bool layer : {false, true}) {
        FilterMovie movie;
        const std::uint16_t red = movie.Rect(20, 20, 60, 60, {255, 0, 0});
        const std::uint16_t blue = movie.Rect(40, 40, 80, 80, {0, 0, 255});
        Placement p;
        p.colorTransform = ColorXform{256, 256, 256, 128, 0, 0, 0, 0};
        if (layer) p.blendMode = 2;
        movie.Place(movie.Wrap({red, blue}), p);
        const Image img = movie.Render();
        // Blue premultiplied at 128 over white: (127, 127, 255).
        const swf::Rgba expected =
            layer ? swf::Rgba{127, 127, 255, 255} : swf::Rgba{127, 63, 191, 255};
        EXPECT_TRUE(ColorNear(img.At(50, 50), expected, 1)) << layer;
    }
}

// Alpha and erase act on the parent's layer: a half-transparent square in alpha mode leaves
// the red under it at half alpha; an opaque one in erase mode cuts a hole to the white stage.
TEST(Filters, AlphaAndEraseActOnTheParentLayer) {
    for (std::uint8_t mode : {11, 12}) {
        FilterMovie movie;
        const std::uint16_t red = movie.Rect(20, 20, 80, 80, {255, 0, 0});
        const std::uint8_t alpha = mode == 11 ? 128 : 255;
        const std::uint16_t cutter = movie.Rect(40, 40, 60, 60, {0, 0, 0, alpha});
        Placement over;
        over.blendMode = mode;
        const std::uint16_t group = movie.Wrap({red, cutter}, {Placement{}, over});
        Placement asLayer;
        asLayer.blendMode = 2;
        movie.Place(group, asLayer);
        const Image img = movie.Render();
        EXPECT_TRUE(ColorNear(img.At(30, 30), {255, 0, 0, 255}, 0)) << int(mode);
        const swf::Rgba inside = mode == 11 ? swf::Rgba{255, 127, 127, 255} : kWhite;
        EXPECT_TRUE(ColorNear(img.At(50, 50), inside, 1)) << int(mode);
    }
}

// A cached clip sits on whole pixels: a square whose bounds start at x = 10.5 is drawn from
// 11 (its bitmap's corner rounded), where the uncached one half-covers columns 10 and 30.
TEST(Filters, CachedBitmapsSitOnWholePixels) {
    for (bool cached : {false, true}) {
        FilterMovie movie;
        Placement p;
        p.matrix = Transform{1, 0, 0, 1, 10, 0};  // half a pixel right
        if (cached) p.cacheAsBitmap = true;
        movie.Place(movie.Rect(10, 10, 30, 30, {0, 0, 0}), p);
        const Image img = movie.Render();
        EXPECT_TRUE(ColorNear(img.At(10, 20), cached ? kWhite : Grey(128), 1)) << cached;
        EXPECT_TRUE(ColorNear(img.At(11, 20), Grey(0), 0)) << cached;
        EXPECT_TRUE(ColorNear(img.At(30, 20), cached ? Grey(0) : Grey(128), 1)) << cached;
    }
}

// The opaque background fills the clip's bounds behind it: the gap between two squares of
// one clip takes the colour, and so does a fully transparent square, which draws nothing but
// counts in the bounds; outside the clip the stage stays white.
TEST(Filters, OpaqueBackgroundFillsTheBounds) {
    FilterMovie movie;
    const std::uint16_t left = movie.Rect(10, 10, 20, 20, {0, 0, 0});
    const std::uint16_t right = movie.Rect(30, 10, 40, 20, {0, 0, 0});
    const std::uint16_t clear = movie.Rect(50, 10, 60, 20, {0, 0, 0, 0});
    Placement p;
    p.opaqueBackground = Color{0, 255, 0};
    movie.Place(movie.Wrap({left, right, clear}), p);
    const Image img = movie.Render();
    EXPECT_TRUE(ColorNear(img.At(25, 15), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(15, 15), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(55, 15), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(59, 19), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(60, 15), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(25, 20), kWhite, 0));
}

// Filters apply in list order: a colour matrix making everything opaque blue, then a glow,
// glows around a blue square; the other way round the glow itself turns blue.
TEST(Filters, FiltersApplyInListOrder) {
    const std::array<float, 20> toBlue = {0, 0, 0, 0, 0,   0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 255, 0, 0, 0, 1, 0};
    BlurSettings s{3, 3, 1, 1};
    FilterMovie movie;
    movie.Place(movie.Rect(11, 41, 31, 61, kSquareColor),
                WithFilters({ColorMatrixFilter(toBlue), GlowFilter({255, 0, 0}, s)}));
    movie.Place(movie.Rect(61, 41, 81, 61, kSquareColor),
                WithFilters({GlowFilter({255, 0, 0}, s), ColorMatrixFilter(toBlue)}));
    const Image img = movie.Render();
    EXPECT_TRUE(ColorNear(img.At(20, 50), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(10, 50), {255, 170, 170, 255}, 1));  // red at 85
    EXPECT_TRUE(ColorNear(img.At(70, 50), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(60, 50), {170, 170, 255, 255}, 1));  // blue at 85
}

}  // namespace
}  // namespace tesmarin::test
