// What scripts change in the picture beyond drawing: scroll rectangles, masks set with setMask,
// opaque backgrounds, bitmap fills that follow their bitmap and filters. Each movie draws squares
// with the drawing API into clips it makes and is rendered without anti-aliasing, so that every
// pixel is inside or outside by its centre.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScriptedFrame.h"

namespace {

using namespace tesmarin::test;

std::string Set(const std::string& target, const std::string& member, const std::string& value) {
    return "push \"" + target + "\"; getVariable; push \"" + member + "\"; " + value +
           "; setMember; ";
}

// An empty clip `name` at `depth` holding a square of colour `rgb` from (x0, y0) to (x1, y1).
std::string ClipWithSquare(const std::string& name, int depth, const std::string& rgb, int x0,
                           int y0, int x1, int y1) {
    const std::string a = std::to_string(x0), b = std::to_string(y0), c = std::to_string(x1),
                      d = std::to_string(y1);
    return "push " + std::to_string(depth) + ", \"" + name +
           "\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; callMethod; pop; " +
           Call(name, "beginFill", {rgb}) + Call(name, "moveTo", {a, b}) +
           Call(name, "lineTo", {c, b}) + Call(name, "lineTo", {c, d}) +
           Call(name, "lineTo", {a, d}) + Call(name, "endFill");
}

// A flash.geom.Rectangle, left on the stack.
std::string Rectangle(int x, int y, int w, int h) {
    std::ostringstream s;
    s << "push " << h << ", " << w << ", " << y << ", " << x
      << ", 4, \"flash\"; getVariable; push \"geom\"; getMember; push \"Rectangle\"; newMethod";
    return s.str();
}

Image Draw(const std::string& listing) {
    return FirstFrame(ScriptMovie(8, {listing}), swf::RenderQuality::Low);
}

const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kGreen{0, 255, 0, 255};
const swf::Rgba kBlack{0, 0, 0, 255};

struct Probe {
    int x, y;
    swf::Rgba color;
};

struct PictureCase {
    const char* name;
    std::string script;
    std::vector<Probe> probes;
};

class ScriptedPictures : public testing::TestWithParam<PictureCase> {};

TEST_P(ScriptedPictures, PixelsFollowTheScript) {
    const PictureCase& c = GetParam();
    const Image img = Draw(c.script);
    for (const Probe& p : c.probes) {
        EXPECT_TRUE(ColorNear(img.At(p.x, p.y), p.color, 0)) << "at " << p.x << ", " << p.y;
    }
}

// A red square 10..30 in clip c, which sits at (20, 20); its scroll rectangle (5, 5, 40, 10)
// shows local 5..45 x 5..15 at the clip's origin: device 20..60 x 20..30, where the square
// lands on 25..45 x 25..30 and is cut below row 30.
const std::string kScrolled = ClipWithSquare("c", 1, "16711680", 10, 10, 30, 30) +
                              Set("c", "_x", "push 20") + Set("c", "_y", "push 20") +
                              Set("c", "scrollRect", Rectangle(5, 5, 40, 10));

// Clip a is red all over; clip m, a black square 20..40, becomes its mask.
const std::string kMasked = ClipWithSquare("a", 1, "16711680", 0, 0, 100, 100) +
                            ClipWithSquare("m", 2, "0", 20, 20, 40, 40) +
                            "push \"m\"; getVariable; push 1, \"a\"; getVariable; "
                            "push \"setMask\"; callMethod; pop; ";

// Clip c filled over 0..40 with bitmap b, 20 pixels of green, tiled; then b is painted red.
const std::string kBitmapFilled =
    "push \"b\", 65280, false, 20, 20, 4, \"flash\"; getVariable; push \"display\"; "
    "getMember; push \"BitmapData\"; newMethod; setVariable; "
    "push 1, \"c\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; callMethod; "
    "pop; " +
    Call("c", "beginBitmapFill", {"\"b\"; getVariable"}) + Call("c", "lineTo", {"40", "0"}) +
    Call("c", "lineTo", {"40", "40"}) + Call("c", "lineTo", {"0", "40"}) + Call("c", "endFill") +
    "push 16711680; " + Rectangle(0, 0, 20, 20) +
    "; push 2, \"b\"; getVariable; push \"fillRect\"; callMethod; pop; ";

// [new flash.filters.ColorMatrixFilter(m)]: red to blue, green to 100, alpha kept; opaque red
// (255, 0, 0) comes out (0, 100, 255), transparent stays transparent.
const std::string kColorMatrixList =
    "push 0, 1, 0, 0, 0,  0, 0, 0, 0, 1,  100, 0, 0, 0, 0,  0, 0, 0, 0, 0,  20; initArray;"
    "push 1, \"flash\"; getVariable; push \"filters\"; getMember; push \"ColorMatrixFilter\";"
    "newMethod; push 1; initArray";
const swf::Rgba kMatrixed{0, 100, 255, 255};

// [new flash.filters.DropShadowFilter(10, 0, 0x0000FF, 1, 1, 1, 1, 1)]: a blue copy 10 pixels to
// the right, unblurred (a blur of 1 is one pixel wide), under the object.
const std::string kDropShadowList =
    "push 1, 1, 1, 1, 1, 255, 0, 10, 8, \"flash\"; getVariable; push \"filters\"; getMember;"
    "push \"DropShadowFilter\"; newMethod; push 1; initArray";
const swf::Rgba kBlue{0, 0, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedPictures,
    testing::Values(
        PictureCase{"ScrollRectMovesAndCuts",
                    kScrolled,
                    {{25, 25, kRed},
                     {44, 29, kRed},
                     {24, 27, kWhite},    // scrolled left of the square
                     {45, 27, kWhite},    // right of the square
                     {30, 30, kWhite},    // the square goes on, the rectangle ends
                     {12, 12, kWhite}}},  // where the square was before scrolling
        PictureCase{"ScrollRectRemovedByNull",
                    kScrolled + Set("c", "scrollRect", "push null"),
                    {{30, 30, kRed}, {49, 49, kRed}, {29, 40, kWhite}, {50, 40, kWhite}}},
        PictureCase{
            "SetMaskShowsTheClipOnlyUnderTheMask",
            kMasked,
            {{20, 20, kRed}, {39, 39, kRed}, {19, 30, kWhite}, {40, 30, kWhite}, {70, 70, kWhite}}},
        PictureCase{"SetMaskNullDrawsBothAgain",
                    kMasked + Call("a", "setMask", {"null"}),
                    {{30, 30, kBlack}, {10, 10, kRed}, {70, 70, kRed}}},
        PictureCase{"MaskScrollsWithoutBeingCut",
                    // The mask's rectangle moves it 10 up and left but cuts nothing of it.
                    kMasked + Set("m", "scrollRect", Rectangle(10, 10, 5, 5)),
                    {{10, 10, kRed}, {29, 29, kRed}, {9, 20, kWhite}, {30, 20, kWhite}}},
        PictureCase{"OpaqueBackgroundFillsTheBounds",
                    // Two red squares 10..20 and 30..40 in one clip: the background fills
                    // their bounds 10..40 around and between them.
                    ClipWithSquare("c", 1, "16711680", 10, 10, 20, 20) +
                        Call("c", "beginFill", {"16711680"}) + Call("c", "moveTo", {"30", "30"}) +
                        Call("c", "lineTo", {"40", "30"}) + Call("c", "lineTo", {"40", "40"}) +
                        Call("c", "lineTo", {"30", "40"}) + Call("c", "endFill") +
                        Set("c", "opaqueBackground", "push 65280"),
                    {{15, 15, kRed},
                     {35, 35, kRed},
                     {35, 15, kGreen},
                     {10, 39, kGreen},
                     {9, 20, kWhite},
                     {40, 20, kWhite}}},
        PictureCase{"BitmapFillShowsTheBitmapAsItIsNow",
                    kBitmapFilled,
                    {{5, 5, kRed}, {25, 35, kRed}, {39, 0, kRed}, {40, 5, kWhite}}},
        PictureCase{"DisposedBitmapFillDrawsNothing",
                    kBitmapFilled + Call("b", "dispose"),
                    {{5, 5, kWhite}, {25, 35, kWhite}}},
        PictureCase{"ColorMatrixSetByScript",
                    ClipWithSquare("c", 1, "16711680", 20, 20, 40, 40) +
                        Set("c", "filters", kColorMatrixList),
                    {{20, 20, kMatrixed},
                     {39, 39, kMatrixed},
                     {19, 30, kWhite},
                     {40, 30, kWhite},
                     {30, 40, kWhite}}},
        PictureCase{"DropShadowSetByScript",
                    // The square covers 20..40; its shadow 30..50 across, behind it.
                    ClipWithSquare("c", 1, "16711680", 20, 20, 40, 40) +
                        Set("c", "filters", kDropShadowList),
                    {{20, 20, kRed},
                     {39, 39, kRed},
                     {40, 20, kBlue},
                     {49, 39, kBlue},
                     {50, 30, kWhite},
                     {45, 40, kWhite},
                     {45, 19, kWhite},
                     {19, 30, kWhite}}},
        PictureCase{"FiltersClearedByScript",
                    ClipWithSquare("c", 1, "16711680", 20, 20, 40, 40) +
                        Set("c", "filters", kDropShadowList) +
                        Set("c", "filters", "push 0; initArray"),
                    {{30, 30, kRed}, {45, 30, kWhite}}}),
    [](const testing::TestParamInfo<PictureCase>& p) { return p.param.name; });

TEST(ScriptedPictureProperties, ReadBack) {
    // scrollRect reads back as a new Rectangle and undefined once removed; opaqueBackground as
    // the number set; both are undefined on a clip that never had them.
    const auto lines = TraceOf(
        ScriptMovie(8, {"push 1, \"c\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; "
                        "callMethod; pop; " +
                        Set("c", "scrollRect", Rectangle(1, 2, 3, 4)) +
                        "push \"c\"; getVariable; push \"scrollRect\"; getMember; trace; " +
                        Set("c", "scrollRect", "push undefined") +
                        "push \"c\"; getVariable; push \"scrollRect\"; getMember; trace; " +
                        "push \"c\"; getVariable; push \"opaqueBackground\"; getMember; trace; " +
                        Set("c", "opaqueBackground", "push 255") +
                        "push \"c\"; getVariable; push \"opaqueBackground\"; getMember; trace; "}));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"(x=1, y=2, w=3, h=4)", "undefined", "undefined", "255"}));
}

}  // namespace
