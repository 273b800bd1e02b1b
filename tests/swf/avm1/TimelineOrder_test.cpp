// The order in which a tick runs scripts: a frame's tags in file order, clip events around
// placement and removal, newest clip first, and sprites whose tags end early.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kLoad = 0x01, kEnterFrame = 0x02, kUnload = 0x04, kInitialize = 0x200,
                        kConstruct = 0x40000;

// Frame 2 places "clip", whose first frame places "child"; frame 4 removes "clip". Each
// placement's initialize events come first (all of them, then all construct events); a frame's
// actions and the clips it places take the file's order; a clip's enterFrame starts on the
// tick after its placement, children before their parents; a removal's unload comes before
// actions that follow it in the file.
TEST(TimelineOrderScripts, ClipEventsAndFrameActionsFollowTheFile) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 4);
    TagList child;
    child.DoAction(Assemble("push \"child frame 1\"; trace"));
    child.ShowFrame();
    child.End();
    b.DefineSprite(3, 1, child);
    TagList clip;
    clip.DoAction(Assemble("push \"clip frame 1\"; trace"));
    clip.Tag(26, PlaceWithEvents(1, 3, "child",
                                 {{kInitialize, "child init"},
                                  {kConstruct, "child construct"},
                                  {kEnterFrame, "child enterFrame"}}));
    clip.ShowFrame();
    clip.End();
    b.DefineSprite(2, 1, clip);
    b.DoAction(Assemble("push \"frame 1\"; trace"));
    b.ShowFrame();
    b.DoAction(Assemble("push \"frame 2\"; trace"));
    b.Tag(26, PlaceWithEvents(1, 2, "clip",
                              {{kConstruct, "clip construct"},
                               {kInitialize, "clip init"},
                               {kLoad, "clip load"},
                               {kEnterFrame, "clip enterFrame"},
                               {kUnload, "clip unload"}}));
    b.ShowFrame();
    b.DoAction(Assemble("push \"frame 3\"; trace"));
    b.ShowFrame();
    b.RemoveObject2(1);
    b.DoAction(Assemble("push \"frame 4\"; trace; stop"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build(), 4),
              (Lines{"frame 1", "clip init", "child init", "clip construct", "child construct",
                     "frame 2", "clip load", "clip frame 1", "child frame 1", "child enterFrame",
                     "clip enterFrame", "frame 3", "clip unload", "frame 4"}));
}

// Siblings run newest first, each clip's enterFrame before the actions of its advance, the
// root's last; a stopped clip still gets its enterFrame.
TEST(TimelineOrderScripts, NewestClipFirstEachWithItsEnterFrame) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 2);
    for (std::uint16_t i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "a" : "b";
        TagList sprite;
        sprite.DoAction(Assemble(i == 0 ? "stop" : "push 0; pop"));
        sprite.ShowFrame();
        sprite.DoAction(Assemble("push \"" + name + " frame 2\"; trace"));
        sprite.ShowFrame();
        sprite.End();
        b.DefineSprite(static_cast<std::uint16_t>(2 + i), 2, sprite);
        b.Tag(26,
              PlaceWithEvents(static_cast<std::uint16_t>(1 + i), static_cast<std::uint16_t>(2 + i),
                              name, {{kEnterFrame, name + " enterFrame"}}));
    }
    b.ShowFrame();
    b.DoAction(Assemble("push \"root frame 2\"; trace; stop"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build(), 1),
              (Lines{"b enterFrame", "b frame 2", "a enterFrame", "root frame 2"}));
}

// A sprite loops only when its tags end with ShowFrame and End: tags after its last ShowFrame
// still play once, as a frame of their own, and a sprite without End stays on its last frame.
TEST(TimelineOrderScripts, SpritesCutShortDoNotLoop) {
    struct Case {
        const char* what;
        bool showLastFrame, end;
        Lines expected;
    };
    const Case cases[] = {
        {"complete", true, true, {"s1", "s2", "s1", "s2", "s1"}},
        {"actions after the last ShowFrame", false, true, {"s1", "s2"}},
        {"no End tag", true, false, {"s1", "s2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
        TagList sprite;
        sprite.DoAction(Assemble("push \"s1\"; trace"));
        sprite.ShowFrame();
        sprite.DoAction(Assemble("push \"s2\"; trace"));
        if (c.showLastFrame) sprite.ShowFrame();
        if (c.end) sprite.End();
        b.DefineSprite(2, 2, sprite);
        b.PlaceObject2(Placement::New(1, 2));
        b.ShowFrame();
        b.End();
        EXPECT_EQ(TraceOf(b.Build(), 4), c.expected);
    }
}

// Going back to an earlier frame builds the list again from the first frame: a sprite that
// the same tag placed keeps its identity and variables, and its first frame does not run again.
TEST(TimelineOrderScripts, RewindKeepsObjectsPlacedByTheSameTag) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 3);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 200, 0, 200}, FillStyle::Solid({255, 0, 0, 255})));
    TagList sprite;
    sprite.DoAction(Assemble("push \"clip frame 1\"; trace"));
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(2, 1, sprite);
    b.PlaceObject2(Placement::New(1, 1));
    b.ShowFrame();
    b.RemoveObject2(1);
    b.PlaceObject2(Placement::New(1, 2).WithName("clip"));
    b.DoAction(Assemble("push \"frame 2\"; trace"));
    b.ShowFrame();
    b.DoAction(
        Assemble("push \"clip\"; getVariable; push \"mark\"; getMember; trace;"
                 "push \"clip\"; getVariable; push \"mark\", \"kept\"; setMember;"
                 "gotoFrame 1;"
                 "push \"clip\"; getVariable; push \"mark\"; getMember; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build(), 3),
              (Lines{"clip frame 1", "frame 2", "undefined", "kept", "frame 2"}));
}

// What scripts read of timelines beyond their frames: a sprite's header frame count (its
// ShowFrame tags may say otherwise), the root's onLoad after its first frame's actions, and a
// named shape, which reaches its parent clip.
TEST(TimelineOrderScripts, HeaderFrameCountsRootOnLoadAndNamedShapes) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 200, 0, 200}, FillStyle::Solid({255, 0, 0, 255})));
    TagList empty;
    empty.End();
    b.DefineSprite(2, 0, empty);
    b.DefineSprite(3, 2, empty);
    b.PlaceObject2(Placement::New(1, 2).WithName("zero"));
    b.PlaceObject2(Placement::New(2, 3).WithName("two"));
    b.PlaceObject2(Placement::New(3, 1).WithName("sh"));
    b.DoAction(
        Assemble("function onLoad() { push \"root load\"; trace }"
                 "push \"zero\"; getVariable; push \"_totalframes\"; getMember; trace;"
                 "push \"zero\"; getVariable; push \"_currentframe\"; getMember; trace;"
                 "push \"two\"; getVariable; push \"_totalframes\"; getMember; trace;"
                 "push \"two\"; getVariable; push \"_framesloaded\"; getMember; trace;"
                 "push \"sh\"; getVariable; typeOf; trace;"
                 "push \"sh\"; getVariable; push \"_root\"; getVariable; equals2; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build(), 1), (Lines{"0", "0", "2", "2", "movieclip", "true", "root load"}));
}

}  // namespace
