// Scripts steering timelines: the root's and a sprite's playheads, clip properties, handlers.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

void DefineBox(SwfBuilder& b, std::uint16_t id) {
    b.DefineShape(ShapeDef::Rectangle(id, {0, 200, 0, 200}, FillStyle::Solid({255, 0, 0, 255})));
}

TEST(MovieClipScripts, RootStopAndGotoByLabel) {
    const auto stops = ScriptMovie(7, {"push 1; trace", "push 2; trace; stop", "push 3; trace"});
    EXPECT_EQ(TraceOf(stops, 4), (Lines{"1", "2"}));

    // A host seek still moves the root past a stop().
    swf::TimelinePlayer player(swf::LoadMovie(stops));
    player.GotoFrame(1);
    player.GotoFrame(2);
    EXPECT_EQ(player.CurrentFrame(), 2u);

    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 3);
    b.DoAction(Assemble("push \"f1\"; trace"));
    b.ShowFrame();
    b.FrameLabel("Two");
    b.DoAction(Assemble("push \"f2\"; trace"));
    b.ShowFrame();
    b.DoAction(Assemble("push \"f3\"; trace; push \"two\"; gotoFrame2 play"));
    b.ShowFrame();
    b.End();
    // The label matches in any case; the target frame's actions run in the same tick.
    EXPECT_EQ(TraceOf(b.Build(), 3), (Lines{"f1", "f2", "f3", "f2", "f3", "f2"}));
}

// The root places sprite 2 ("clip", three frames that move its box) and runs `rootActions`.
Bytes ClipMovie(const std::string& rootActions, int rootFrames = 1) {
    SwfBuilder b(7, {0, 4000, 0, 4000}, 12, static_cast<std::uint16_t>(rootFrames));
    DefineBox(b, 1);
    TagList sprite;
    for (int f = 0; f < 3; ++f) {
        sprite.PlaceObject2(f == 0 ? Placement::New(1, 1) : Placement::Modify(1).At(f * 100, 0));
        sprite.DoAction(Assemble("push \"clip frame " + std::to_string(f + 1) + "\"; trace"));
        sprite.ShowFrame();
    }
    sprite.End();
    b.DefineSprite(2, 3, sprite);
    // The root's actions come first in the file, so they run before the clip's first frame.
    b.DoAction(Assemble(rootActions));
    b.PlaceObject2(Placement::New(1, 2).WithName("clip").At(0, 0));
    b.ShowFrame();
    for (int f = 1; f < rootFrames; ++f) {
        b.PlaceObject2(Placement::Modify(1).At(f * 20, 0));
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

TEST(MovieClipScripts, ClipPropertiesAndMethods) {
    const auto movie = ClipMovie(
        "push \"clip\"; getVariable; push \"_name\"; getMember; trace;"
        "push \"clip\"; getVariable; push \"_target\"; getMember; trace;"
        "push \"clip\"; getVariable; trace;"
        "push \"clip\"; getVariable; push \"_totalframes\"; getMember; trace;"
        "push \"clip\"; getVariable; push \"_parent\"; getMember; trace;"
        "push 0, \"clip\"; getVariable; push \"stop\"; callMethod; pop");
    EXPECT_EQ(TraceOf(movie, 2),
              (Lines{"clip", "/clip", "_level0.clip", "3", "_level0", "clip frame 1"}));
}

TEST(MovieClipScripts, ScriptedPositionOutlivesTimelineMoves) {
    swf::TimelinePlayer player(swf::LoadMovie(
        ClipMovie("push \"clip\", 0, 50; setProperty; push \"clip\", 1, 7.5; setProperty", 3)));
    player.Tick();
    player.Tick();
    const auto& clip = player.Stage().at(1);
    EXPECT_DOUBLE_EQ(clip.matrix.tx, 1000);  // 50 pixels; the root's moves are ignored
    EXPECT_DOUBLE_EQ(clip.matrix.ty, 150);
}

TEST(MovieClipScripts, GotoInASpriteRunsOnlyTheTargetFrame) {
    const auto movie =
        ClipMovie("push 3, 1, \"clip\"; getVariable; push \"gotoAndStop\"; callMethod; pop");
    EXPECT_EQ(TraceOf(movie, 2), (Lines{"clip frame 1", "clip frame 3"}));
}

TEST(MovieClipScripts, OnEnterFrameRunsEveryTick) {
    const auto movie = ScriptMovie(
        7, {"function tick() { push \"tick\"; trace }"
            "push \"_root\"; getVariable; push \"onEnterFrame\"; push \"tick\"; getVariable;"
            "setMember; stop"});
    EXPECT_EQ(TraceOf(movie, 3), (Lines{"tick", "tick", "tick"}));
}

}  // namespace

namespace {

TEST(MovieClipScripts, IntervalsRunOnTheMovieClock) {
    // 12 frames a second: frames at 0, 83, 166, 250 and 333 ms, and timers run in the time
    // before the next frame (416 ms); a 100 ms interval is due at 100, 200, 300 and 400; a
    // timeout of 0 fires once, right after the first frame.
    const auto movie = ScriptMovie(
        7, {"function f() { push \"interval\"; trace } function g() { push \"timeout\"; trace }"
            "push 100, \"f\"; getVariable; push 2, \"setInterval\"; callFunction; pop;"
            "push 0, \"g\"; getVariable; push 2, \"setTimeout\"; callFunction; pop; stop"});
    EXPECT_EQ(TraceOf(movie, 4),
              (Lines{"timeout", "interval", "interval", "interval", "interval"}));
}

TEST(MovieClipScripts, ScriptMadeClipsAndDepths) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    TagList symbol;
    symbol.DoAction(Assemble("push \"attached runs its frame\"; trace"));
    symbol.ShowFrame();
    symbol.End();
    b.DefineSprite(3, 1, symbol);
    b.Tag(56, {1, 0, 3, 0, 'S', 'y', 'm', 0});  // ExportAssets: character 3 as "Sym"
    b.DoAction(Assemble(
        "push 5, \"a\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; callMethod; "
        "trace;"
        "push 0, \"_root\"; getVariable; push \"getNextHighestDepth\"; callMethod; trace;"
        "push 10, 1, \"a\"; getVariable; push \"swapDepths\"; callMethod; pop;"
        "push 0, \"a\"; getVariable; push \"getDepth\"; callMethod; trace;"
        "push 10, 1, \"_root\"; getVariable; push \"getInstanceAtDepth\"; callMethod; trace;"
        "push 7, \"b\", \"Sym\", 3, \"_root\"; getVariable; push \"attachMovie\"; callMethod; "
        "trace;"
        "push 8, \"c\", \"Nope\", 3, \"_root\"; getVariable; push \"attachMovie\"; callMethod; "
        "trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"_level0.a", "6", "10", "_level0.a", "_level0.b",
                                         "undefined", "attached runs its frame"}));
}

}  // namespace
