// How far filters reach and how their sizes scale: objects lying off the stage still cast their
// shadows onto it, masks inside a filtered clip work in its grown layer, and blur sizes follow
// the stage's scaling above one pixel. Stage 100 x 100 pixels, white background; expected pixels
// are worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "support/SwfFilterBuilder.h"
#include "support/SwfVectorBuilder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/RenderHarness.h"

namespace tesmarin::test {
namespace {

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kBlack{0, 0, 0, 255};

// Rectangles (in stage pixels, each a shape in a sprite of its own) placed with PlaceObject3.
class StageMovie {
  public:
    std::uint16_t Rect(int x0, int y0, int x1, int y1, Color c) {
        const std::uint16_t shape = next_++;
        const std::int32_t l = x0 * 20, t = y0 * 20, r = x1 * 20, b = y1 * 20;
        swf_.Tag(32, DefineShapeRawBody(shape, 3, {l, r, t, b}, {SolidFill(c)}, {},
                                        Polygon({{l, t}, {r, t}, {r, b}, {l, b}}, -1, 1)));
        return Sprite({Placement::New(1, shape)});
    }
    std::uint16_t Sprite(const std::vector<Placement>& children) {
        const std::uint16_t sprite = next_++;
        TagList tags;
        for (const Placement& p : children) tags.PlaceObject3(p);
        tags.ShowFrame();
        tags.End();
        swf_.DefineSprite(sprite, 1, tags);
        return sprite;
    }
    void Place(std::uint16_t character, const std::vector<Bytes>& filters,
               std::optional<std::uint8_t> blendMode = std::nullopt) {
        Placement p = Placement::New(depth_++, character);
        if (!filters.empty()) p.filterList = FilterList(filters);
        p.blendMode = blendMode;
        swf_.PlaceObject3(p);
    }
    Image Render(int size = 100) {
        SwfBuilder file = swf_;
        file.ShowFrame();
        file.End();
        const auto movie = swf::LoadMovie(file.Build());
        swf::TimelinePlayer player(movie);
        Image img;
        img.width = img.height = size;
        img.bgra.resize(static_cast<std::size_t>(size) * size * 4);
        const swf::RenderTarget target{img.bgra.data(), size, size, size * 4,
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

struct Probe {
    int x, y;
    swf::Rgba expected;
};

struct OffStageCase {
    const char* name;
    std::array<int, 4> rect;  // x0, y0, x1, y1 of a black rectangle wholly off the stage
    Bytes filter;
    Probe probes[3];
};

BlurSettings Shadow(double blur, double angle, double distance) {
    BlurSettings s;
    s.blurX = s.blurY = blur;
    s.angle = angle;
    s.distance = distance;
    return s;
}

// Nothing of the object itself is on the stage; only what its filter throws onto it shows.
TEST(FilterFidelity, ContentOffTheStageStillCastsItsEffect) {
    const OffStageCase cases[] = {
        // Shadow 6 pixels to the right of -10..-2: black on 0..3.
        {"shadow from the left",
         {-10, 40, -2, 60},
         DropShadowFilter({0, 0, 0}, Shadow(0, 0, 6)),
         {{0, 50, kBlack}, {3, 50, kBlack}, {4, 50, kWhite}}},
        // Shadow 6 pixels down from above (angle 90): rows 0..1 black.
        {"shadow from above",
         {20, -10, 80, -4},
         DropShadowFilter({0, 0, 0}, Shadow(0, 90, 6)),
         {{50, 0, kBlack}, {50, 1, kBlack}, {50, 2, kWhite}}},
        // A 5-pixel box reaches 2 rows: row 0 sees rows -2..2, two of them covered (alpha 102);
        // row 1 one (51).
        {"blur from above",
         {20, -8, 80, 0},
         BlurFilter(5, 5, 1),
         {{50, 0, Grey(255 - 102)}, {50, 1, Grey(255 - 51)}, {50, 2, kWhite}}},
        // A 3-pixel glow from the right: the last column sees one covered pixel of three.
        {"glow from the right",
         {100, 40, 110, 60},
         GlowFilter({0, 0, 0}, Shadow(3, 0, 0)),
         {{99, 50, Grey(255 - 85)}, {98, 50, kWhite}, {99, 38, kWhite}}},
    };
    for (const auto& c : cases) {
        StageMovie movie;
        movie.Place(movie.Rect(c.rect[0], c.rect[1], c.rect[2], c.rect[3], {0, 0, 0}), {c.filter});
        const Image img = movie.Render();
        for (const Probe& p : c.probes) {
            EXPECT_TRUE(ColorNear(img.At(p.x, p.y), p.expected, 0))
                << c.name << " at " << p.x << "," << p.y;
        }
    }
}

// A masked child inside a clip whose shadow reaches past the stage's edge: the mask works in the
// clip's grown layer. The black square 20..80 shows through the mask 20..40 only; its red shadow
// falls 10 pixels further right.
TEST(FilterFidelity, MaskInsideAGrownLayer) {
    StageMovie movie;
    const std::uint16_t mask = movie.Rect(20, 20, 40, 80, {0, 255, 0});
    const std::uint16_t square = movie.Rect(20, 20, 80, 80, {0, 0, 0});
    Placement masking = Placement::New(1, mask);
    masking.clipDepth = 2;
    const std::uint16_t clip = movie.Sprite({masking, Placement::New(2, square)});
    movie.Place(clip, {DropShadowFilter({255, 0, 0}, Shadow(0, 0, 10))});
    const Image img = movie.Render();
    EXPECT_TRUE(ColorNear(img.At(19, 50), kWhite, 0));
    EXPECT_TRUE(ColorNear(img.At(30, 50), kBlack, 0));
    EXPECT_TRUE(ColorNear(img.At(45, 50), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(ColorNear(img.At(50, 50), kWhite, 0));
}

// Alpha and erase act on an ancestor's layer. On the stage itself there is none: the clip is not
// drawn, and neither darkens nor cuts through what lies under it.
TEST(FilterFidelity, AlphaAndEraseWithoutALayerAboveDrawNothing) {
    for (std::uint8_t mode : {11, 12}) {
        StageMovie movie;
        movie.Place(movie.Rect(20, 20, 80, 80, {255, 0, 0}), {});
        movie.Place(movie.Rect(40, 40, 60, 60, {0, 0, 0, 128}), {}, mode);
        const Image img = movie.Render();
        EXPECT_TRUE(ColorNear(img.At(50, 50), {255, 0, 0, 255}, 0)) << int(mode);
        EXPECT_TRUE(ColorNear(img.At(39, 50), {255, 0, 0, 255}, 0)) << int(mode);
    }
}

// Inner effects sit atop the object: its alpha stays, and the effect covers its colour by the
// effect's own alpha even where the object is half transparent. A square of (200, 100, 50) at
// alpha 128 under a blue inner glow: the inverted alpha is 127 all over its middle, so the glow
// is (0, 0, 127) at alpha 127; atop the square that is glow * 128/255 = (0, 0, 64, 64) plus the
// square (100, 50, 25, 128) * 128/255 = (50, 25, 13, 64): (50, 25, 77) at alpha 128, over white
// (+127) (177, 152, 204).
TEST(FilterFidelity, InnerGlowSitsAtopAHalfTransparentObject) {
    StageMovie movie;
    BlurSettings inner;
    inner.blurX = inner.blurY = 3;
    inner.inner = true;
    movie.Place(movie.Rect(40, 40, 60, 60, {200, 100, 50, 128}), {GlowFilter({0, 0, 255}, inner)});
    const Image img = movie.Render();
    EXPECT_TRUE(ColorNear(img.At(50, 50), {177, 152, 204, 255}, 1));
    EXPECT_TRUE(ColorNear(img.At(39, 50), kWhite, 0));
}

struct ScaleCase {
    const char* name;
    double blur;  // stage pixels
    int size;     // output pixels for the 100-pixel stage
    // Around a black bar at output pixels 150..152.
    Probe probes[3];
};

// A blur of one pixel is the same at every scale; only the part above it follows the stage's
// scaling: at 3 times, a blur of 3 is a box of (3 - 1) * 3 + 1 = 7 pixels.
TEST(FilterFidelity, BlurAboveOnePixelFollowsTheStageScale) {
    const ScaleCase cases[] = {
        // Box 7 reaching 3 each way: 150 sees all three bar pixels (255 * 3 / 7 = 109), 147
        // one (36), 146 none.
        {"blur 3 at 3 times",
         3,
         300,
         {{150, 50, Grey(255 - 109)}, {147, 50, Grey(255 - 36)}, {146, 50, kWhite}}},
        {"blur 1 at 3 times", 1, 300, {{149, 50, kWhite}, {150, 50, kBlack}, {153, 50, kWhite}}},
    };
    for (const auto& c : cases) {
        StageMovie movie;
        movie.Place(movie.Rect(50, 0, 51, 100, {0, 0, 0}), {BlurFilter(c.blur, c.blur, 1)});
        const Image img = movie.Render(c.size);
        for (const Probe& p : c.probes) {
            EXPECT_TRUE(ColorNear(img.At(p.x, p.y), p.expected, 0))
                << c.name << " at " << p.x << "," << p.y;
        }
    }
}

}  // namespace
}  // namespace tesmarin::test
