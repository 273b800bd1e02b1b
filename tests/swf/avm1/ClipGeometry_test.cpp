// What scripts read of a clip's size: _width and _height from the shapes drawn in it, getBounds
// in its own or another clip's coordinates, and setting the size.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// Clip "c" at depth 1 of the root with a 100 x 50 pixel rectangle drawn from (0, 0).
const std::string kDrawnClip =
    "push \"c\", 1, \"c\", 2, \"createEmptyMovieClip\"; callFunction; defineLocal;"
    "push 16711680, 1, \"c\"; getVariable; push \"beginFill\"; callMethod; pop;"
    "push 0, 100, 2, \"c\"; getVariable; push \"lineTo\"; callMethod; pop;"
    "push 50, 100, 2, \"c\"; getVariable; push \"lineTo\"; callMethod; pop;"
    "push 50, 0, 2, \"c\"; getVariable; push \"lineTo\"; callMethod; pop;"
    "push 0, \"c\"; getVariable; push \"endFill\"; callMethod; pop;";

std::string Read(const std::string& member) {
    return "push \"c\"; getVariable; push \"" + member + "\"; getMember; trace;";
}
std::string Write(const std::string& member, const std::string& value) {
    return "push \"c\"; getVariable; push \"" + member + "\", " + value + "; setMember;";
}
// Traces the four sides of c.getBounds(args...).
std::string BoundsIn(const std::string& args) {
    std::string s;
    for (const char* side : {"xMin", "xMax", "yMin", "yMax"})
        s += "push " + args + ", \"c\"; getVariable; push \"getBounds\"; callMethod; push \"" +
             side + "\"; getMember; trace;";
    return s;
}

TEST(ClipGeometry, SizeFollowsDrawingAndMatrix) {
    const auto movie = ScriptMovie(
        7, {kDrawnClip + Read("_width") + Read("_height") + Write("_x", "10") +
            Write("_xscale", "200") + Read("_width") + Read("_height") + Write("_height", "25") +
            Read("_yscale") + Write("_width", "50") + Read("_xscale") + Read("_x")});
    EXPECT_EQ(TraceOf(movie), (Lines{"100", "50", "200", "50", "50", "50", "10"}));
}

TEST(ClipGeometry, GetBoundsInEachSpace) {
    const auto movie = ScriptMovie(
        7, {kDrawnClip + Write("_x", "10") + Write("_y", "-5") + Write("_xscale", "50") +
            BoundsIn("0") + BoundsIn("\"_root\"; getVariable; push 1") +
            "push 2, \"e\", 2, \"createEmptyMovieClip\"; callFunction; pop;"
            "push 0, \"e\"; getVariable; push \"getBounds\"; callMethod;"
            "push \"xMax\"; getMember; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"0", "100", "0", "50", "10", "60", "-5", "45",
                                     // An empty clip reports the far corner.
                                     "6710886.35"}));
}

TEST(ClipGeometry, ScriptDepthsWrapAsIntegers) {
    // 2^32 + 1 is depth 1: the new clip takes the place of "c".
    const auto movie = ScriptMovie(
        7, {kDrawnClip + "push 4294967297, \"d\", 2, \"createEmptyMovieClip\"; callFunction; pop;"
                         "push \"c\"; getVariable; push \"[\"; stackSwap; add2; trace;"
                         "push 0, \"d\"; getVariable; push \"getDepth\"; callMethod; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"[", "1"}));
}

TEST(ClipGeometry, PointsBetweenClipAndStage) {
    // c sits at (10, -5) scaled to half its width; p = {x: 20, y: 8} goes out and back.
    const std::string show =
        "push \"p\"; getVariable; push \"x\"; getMember; push \",\"; add2;"
        "push \"p\"; getVariable; push \"y\"; getMember; add2; trace;";
    const auto movie = ScriptMovie(
        7, {kDrawnClip + Write("_x", "10") + Write("_y", "-5") + Write("_xscale", "50") +
            "push \"p\", \"x\", 20, \"y\", 8, 2; initObject; defineLocal;"
            "push \"p\"; getVariable; push 1, \"c\"; getVariable; push \"localToGlobal\";"
            "callMethod; pop;" +
            show +
            "push \"p\"; getVariable; push 1, \"c\"; getVariable; push \"globalToLocal\";"
            "callMethod; pop;" +
            show});
    EXPECT_EQ(TraceOf(movie), (Lines{"20,3", "20,8"}));
}

}  // namespace
