// What a timeline going back (a goto to an earlier frame, or looping) does to the clips on its
// display list: which instances stay, which are made again, and which go.
#include <gtest/gtest.h>

#include <functional>

#include "ScriptTestMovie.h"
#include "support/SwfVideoBuilder.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kUnload = 0x04, kConstruct = 0x40000;

// Empty one-frame sprites 1 and 2, then the root frames, each made by one of `frames`.
Bytes TwoSpriteMovie(const std::vector<std::function<void(SwfBuilder&)>>& frames,
                     std::uint8_t version = 7) {
    SwfBuilder b(version, {0, 2000, 0, 2000}, 12, static_cast<std::uint16_t>(frames.size()));
    for (std::uint16_t id : {1, 2}) {
        TagList sprite;
        sprite.ShowFrame();
        sprite.End();
        b.DefineSprite(id, 1, sprite);
    }
    for (const auto& frame : frames) {
        frame(b);
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

// A timeline instance moved by swapDepths stays when its timeline loops, and the first frame's
// placements onto the depths it took are refused: neither clip is made again. (SWF 6, whose
// player logs nothing for a refused placement.)
TEST(TimelineRules, SwappedInstancesOutliveTheLoop) {
    const auto movie = TwoSpriteMovie(
        {
            [](SwfBuilder& b) {
                b.Tag(26, PlaceWithEvents(1, 1, "a", {{kConstruct, "made a"}}));
                b.Tag(26, PlaceWithEvents(2, 2, "b", {{kConstruct, "made b"}}));
            },
            Actions("push \"swapped\"; getVariable; if done;"
                    "push \"b\"; getVariable; push 1, \"a\"; getVariable; push \"swapDepths\";"
                    "callMethod; pop; push \"swapped\", true; setVariable;"
                    "done: push 0, \"a\"; getVariable; push \"getDepth\"; callMethod; trace"),
        },
        6);
    EXPECT_EQ(TraceOf(movie, 3), (Lines{"made a", "made b", "-16382", "-16382"}));
}

// Going back, clips scripts made among the timeline's depths (below script depth 0) go, as the
// timeline takes its depths back; those at script depths stay.
TEST(TimelineRules, ScriptClipsAmongTimelineDepthsGoWhenGoingBack) {
    const auto movie = TwoSpriteMovie({
        [](SwfBuilder& b) {
            b.PlaceObject2(Placement::New(1, 1).WithName("src"));
            b.DoAction(Assemble(
                "push \"made\"; getVariable; if done;"
                "push \"src\", \"low\", 16374; cloneSprite;"
                "push \"src\", \"high\", 16394; cloneSprite; push \"made\", true; setVariable;"
                "done: push 0; pop"));
        },
        Actions("push \"low\"; getVariable; typeOf; trace;"
                "push \"high\"; getVariable; typeOf; trace"),
    });
    EXPECT_EQ(TraceOf(movie, 3), (Lines{"movieclip", "movieclip", "undefined", "movieclip"}));
}

// Going back, the sprite at a depth stands for the one the tag places there when their ratios
// match, even when the tag names another sprite: it stays with its name. Another ratio makes
// the tag's sprite again.
TEST(TimelineRules, GoingBackKeepsASpriteOfTheTagsRatio) {
    struct Case {
        std::uint16_t laterRatio;
        Lines expected;
    } cases[] = {
        {5, {"made first", "made second", "undefined", "movieclip"}},
        {6, {"made first", "made second", "movieclip", "undefined", "made first"}},
    };
    for (const Case& c : cases) {
        const auto movie = TwoSpriteMovie({
            [](SwfBuilder& b) {
                Bytes place = PlaceWithEvents(1, 1, "first", {{kConstruct, "made first"}});
                // The ratio goes after the character id and before the name.
                place[0] |= 0x10;
                place.insert(place.begin() + 5, {5, 0});
                b.Tag(26, place);
            },
            [&](SwfBuilder& b) {
                b.RemoveObject2(1);
                Bytes place = PlaceWithEvents(1, 2, "second", {{kConstruct, "made second"}});
                place[0] |= 0x10;
                place.insert(place.begin() + 5, {static_cast<std::uint8_t>(c.laterRatio), 0});
                b.Tag(26, place);
            },
            Actions("gotoFrame 0; stop; push \"first\"; getVariable; typeOf; trace;"
                    "push \"second\"; getVariable; typeOf; trace"),
        });
        EXPECT_EQ(TraceOf(movie, 2), c.expected) << c.laterRatio;
    }
}

// Going back to a frame that places an unnamed sprite keeps the instance there, with its name,
// yet the tag uses up the "instanceN" name it would have given a new one.
TEST(TimelineRules, KeptUnnamedInstanceStillUsesUpADefaultName) {
    const std::string nameAt =
        "push -16383, 1, \"_root\"; getVariable; push \"getInstanceAtDepth\";"
        "callMethod; push \"_name\"; getMember; trace;";
    std::string second = nameAt;
    second.replace(second.find("16383"), 5, "16382");
    const auto movie = TwoSpriteMovie({
        [](SwfBuilder& b) { b.PlaceObject2(Placement::New(1, 1)); },
        Actions("push \"back\"; getVariable; if skip; push \"back\", true; setVariable;"
                "gotoFrame 0; play; skip: push 0; pop"),
        [&](SwfBuilder& b) {
            b.PlaceObject2(Placement::New(2, 2));
            b.DoAction(Assemble(nameAt + second + "stop"));
        },
    });
    EXPECT_EQ(TraceOf(movie, 3), (Lines{"instance1", "instance3"}));
}

// An instance going back leaves with an unload handler waits for it, still seen by scripts,
// as one a tag removes does.
TEST(TimelineRules, GoingBackHoldsAnInstanceForItsUnloadHandler) {
    const auto movie = TwoSpriteMovie({
        Actions(""),
        [](SwfBuilder& b) {
            b.Tag(26, PlaceWithEvents(1, 1, "gone", {{kUnload, "unloaded"}}));
        },
        Actions("gotoFrame 0; stop; push \"gone\"; getVariable; typeOf; trace"),
    });
    EXPECT_EQ(TraceOf(movie, 2), (Lines{"movieclip", "unloaded"}));
}

// Two instances placed and removed in turn at one depth within one goto both wait for their
// unload handlers, both still seen by the script that asked for the goto.
TEST(TimelineRules, InstancesRemovedAtOneDepthInOneGotoBothWait) {
    const auto movie = TwoSpriteMovie({
        Actions("gotoFrame 3; stop; push \"a\"; getVariable; typeOf; trace;"
                "push \"b\"; getVariable; typeOf; trace"),
        [](SwfBuilder& b) {
            b.Tag(26, PlaceWithEvents(1, 1, "a", {{kUnload, "a gone"}}));
        },
        [](SwfBuilder& b) {
            b.RemoveObject2(1);
            b.Tag(26, PlaceWithEvents(1, 2, "b", {{kUnload, "b gone"}}));
        },
        [](SwfBuilder& b) { b.RemoveObject2(1); },
    });
    EXPECT_EQ(TraceOf(movie), (Lines{"movieclip", "movieclip", "a gone", "b gone"}));
}

// "/:name" names the root's member: here the clip a copy is made of.
TEST(TimelineRules, RootMemberPathNamesAClip) {
    const auto movie = TwoSpriteMovie({
        [](SwfBuilder& b) {
            b.PlaceObject2(Placement::New(1, 1).WithName("src"));
            b.DoAction(
                Assemble("push \"/:src\", \"copy\", 16390; cloneSprite;"
                         "push \"copy\"; getVariable; trace"));
        },
    });
    EXPECT_EQ(TraceOf(movie), (Lines{"_level0.copy"}));
}

// A button is no clip: a placement's clip events on it never run, and its copy takes no
// initial properties, while a sprite's copy does.
TEST(TimelineRules, ButtonsTakeNoClipEventsNorInitialProperties) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    TagList sprite;
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    b.DefineButton2(2, {ButtonRecord{0x01, 1, 1, {}, {}}});
    b.Tag(26, PlaceWithEvents(1, 1, "mc", {{kConstruct, "mc made"}}));
    b.Tag(26, PlaceWithEvents(2, 2, "btn", {{kConstruct, "btn made"}}));
    const std::string copyWithX =
        "push \"x\", 4, 1; initObject; push 10, \"COPY\", 3, \"SRC\";"
        "getVariable; push \"duplicateMovieClip\"; callMethod;"
        "push \"x\"; getMember; trace;";
    auto copyOf = [&](const std::string& source, const std::string& copy, int depth) {
        std::string listing = copyWithX;
        listing.replace(listing.find("SRC"), 3, source);
        listing.replace(listing.find("COPY"), 4, copy);
        listing.replace(listing.find("10"), 2, std::to_string(depth));
        return listing;
    };
    b.DoAction(Assemble(copyOf("mc", "mc2", 10) + copyOf("btn", "btn2", 11)));
    b.ShowFrame();
    b.End();
    // The sprite's construct event runs before the frame's actions, its copy's after them.
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"mc made", "4", "undefined", "mc made"}));
}

// A move naming another button makes the button placed there that one, the same object with
// its members; going back to the frame that placed the first button makes it again.
TEST(TimelineRules, MovedButtonTakesTheNewButtonAndIsMadeAgainGoingBack) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 3);
    TagList sprite;
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    b.DefineButton2(2, {ButtonRecord{0x01, 1, 1, {}, {}}});
    b.DefineButton2(3, {ButtonRecord{0x01, 1, 1, {}, {}}});
    b.PlaceObject2(Placement::New(1, 2).WithName("btn"));
    b.DoAction(Assemble("push \"btn\"; getVariable; push \"tag\", \"kept\"; setMember"));
    b.ShowFrame();
    Placement replace = Placement::Modify(1);
    replace.character = 3;
    b.PlaceObject2(replace);
    b.DoAction(Assemble("push \"btn\"; getVariable; push \"tag\"; getMember; trace"));
    b.ShowFrame();
    b.DoAction(
        Assemble("gotoFrame 0; stop; push \"btn\"; getVariable; push \"tag\"; getMember;"
                 "trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build(), 2), (Lines{"kept", "undefined"}));
}

// A clip a script makes calls its onConstruct method, here inherited from MovieClip's
// prototype, before the method that made it returns.
TEST(TimelineRules, ScriptMadeClipHearsOnConstructAtOnce) {
    const auto movie = ScriptMovie(
        7, {"push \"MovieClip\"; getVariable; push \"prototype\"; getMember;"
            "push \"onConstruct\"; function () { push \"made \", \"this\"; getVariable; add2;"
            "trace }; setMember;"
            "push 5, \"a\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\";"
            "callMethod; pop; push \"after\"; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"made _level0.a", "after"}));
}

// A reference to a removed clip compares equal to the clip now at the path it was made at, and
// to undefined once none is there.
TEST(TimelineRules, RemovedClipComparesAsTheClipAtItsPath) {
    const std::string make =
        "push 5, \"a\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; callMethod;";
    const std::string remove =
        "push 0, \"a\"; getVariable; push \"removeMovieClip\"; callMethod; pop;";
    const auto movie =
        ScriptMovie(7, {"push \"old\";" + make + "setVariable;" + remove +
                        "push \"old\"; getVariable; push undefined; equals2; trace;" + make +
                        "pop; push \"old\"; getVariable; push \"a\"; getVariable; equals2; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"true", "true"}));
}

// A placed video is an object of the Video class that scripts reach by its name, and
// duplicateMovieClip copies it: typeof says "object", and it has Video's methods, not a clip's.
TEST(TimelineRules, PlacedVideoIsAVideoObjectScriptsCanCopy) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    b.Tag(kDefineVideoStreamTag, DefineVideoStreamBody(1, 0, 16, 16, 0, false, 2));
    b.PlaceObject2(Placement::New(1, 1).WithName("vid"));
    b.DoAction(
        Assemble("push \"vid\"; getVariable; trace; push \"vid\"; getVariable; typeOf; trace;"
                 "push \"vid\"; getVariable; push \"attachVideo\"; getMember; typeOf; trace;"
                 "push \"vid\"; getVariable; push \"gotoAndPlay\"; getMember; typeOf; trace;"
                 "push \"vid\", \"copy\", 16394; cloneSprite; push \"copy\"; getVariable; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()),
              (Lines{"_level0.vid", "object", "function", "undefined", "_level0.copy"}));
}

}  // namespace
