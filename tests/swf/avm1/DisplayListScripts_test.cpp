// The display list as the timeline builds it and scripts see it: characters the file defines
// after the tag that places them, placements onto taken depths, moves that name a new character,
// the clip events a placement declares, and clips that come and go within one goto.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kLoad = 0x01, kEnterFrame = 0x02, kUnload = 0x04, kInitialize = 0x200,
                        kConstruct = 0x40000;

// A sprite of one frame whose actions trace `text`.
TagList TracingSprite(const std::string& text) {
    TagList sprite;
    sprite.DoAction(Assemble("push \"" + text + "\"; trace"));
    sprite.ShowFrame();
    sprite.End();
    return sprite;
}

// A sprite's timeline may place a character the file defines after the sprite: the tag finds
// it when it runs. The root finds such a character only once it has reached the frame that
// defines it, so a placement on frame 1 of a character defined on frame 2 takes effect when
// the root comes back to frame 1.
TEST(DisplayListScripts, CharacterDefinedLaterIsFoundWhenTheTagRuns) {
    {
        SwfBuilder b(6, {0, 2000, 0, 2000}, 12, 1);
        TagList outer;
        outer.PlaceObject2(Placement::New(1, 2));
        outer.ShowFrame();
        outer.End();
        b.DefineSprite(1, 1, outer);
        b.DefineSprite(2, 1, TracingSprite("inner"));
        b.PlaceObject2(Placement::New(1, 1));
        b.ShowFrame();
        b.End();
        EXPECT_EQ(TraceOf(b.Build()), (Lines{"inner"}));
    }
    SwfBuilder b(6, {0, 2000, 0, 2000}, 12, 2);
    b.PlaceObject2(Placement::New(1, 2));
    b.ShowFrame();
    b.DefineSprite(2, 1, TracingSprite("made"));
    b.ShowFrame();
    b.End();
    const Bytes movie = b.Build();
    EXPECT_EQ(TraceOf(movie, 1), Lines{});
    EXPECT_EQ(TraceOf(movie, 2), (Lines{"made"}));
}

// A placement onto a taken depth keeps what is there; the reference player's log line about it
// comes only in movies of version 7 and later.
TEST(DisplayListScripts, TakenDepthWarningFromVersion7) {
    for (const std::uint8_t version : {6, 7}) {
        SwfBuilder b(version, {0, 2000, 0, 2000}, 12, 1);
        b.DefineSprite(1, 1, TracingSprite("first"));
        b.DefineSprite(2, 1, TracingSprite("second"));
        b.PlaceObject2(Placement::New(4, 1));
        b.PlaceObject2(Placement::New(4, 2));
        b.ShowFrame();
        b.End();
        Lines expected{"first"};
        if (version >= 7)
            expected.insert(expected.begin(), "Warning: Failed to place object at depth 4.");
        EXPECT_EQ(TraceOf(b.Build()), expected) << int(version);
    }
}

// A move that names a new character swaps what is drawn between shapes; a sprite stays the
// instance it was (its scripts see no new clip), and a shape does not turn into a sprite. In
// every case the move's matrix applies and the instance keeps its name.
TEST(DisplayListScripts, MoveWithNewCharacterReplacesOnlyDrawnCharacters) {
    struct Case {
        std::uint16_t placed, replacement, shown;
        Lines traced;
    };
    // Shapes 1 and 2, sprites 3 and 4 (tracing "sprite 3" and "sprite 4" when they start).
    const Case cases[] = {
        {1, 2, 2, {}},
        {3, 4, 3, {"sprite 3"}},
        {1, 3, 1, {}},
        {3, 1, 3, {"sprite 3"}},
    };
    for (const Case& c : cases) {
        SwfBuilder b(6, {0, 2000, 0, 2000}, 12, 2);
        for (std::uint16_t id : {1, 2})
            b.DefineShape(
                ShapeDef::Rectangle(id, {0, 200, 0, 200}, FillStyle::Solid({0, 0, 0, 255})));
        for (std::uint16_t id : {3, 4})
            b.DefineSprite(id, 1, TracingSprite("sprite " + std::to_string(id)));
        b.PlaceObject2(Placement::New(1, c.placed).WithName("first"));
        b.ShowFrame();
        b.PlaceObject2(
            Placement::Modify(1).WithCharacter(c.replacement).At(100, 0).WithName("second"));
        b.ShowFrame();
        b.End();
        swf::TimelinePlayer player(swf::LoadMovie(b.Build()));
        Lines traced;
        player.SetTraceSink([&](const std::string& line) { traced.push_back(line); });
        player.Reset();
        player.Tick();
        const std::string what = std::to_string(c.placed) + " -> " + std::to_string(c.replacement);
        ASSERT_EQ(player.Stage().size(), 1u) << what;
        const swf::DisplayObject& object = player.Stage().begin()->second;
        EXPECT_EQ(object.character->Id(), c.shown) << what;
        EXPECT_EQ(object.name, "first") << what;
        EXPECT_EQ(object.matrix.tx, 100) << what;
        EXPECT_EQ(traced, c.traced) << what;
    }
}

// A placement's clip events fire only when its all-events field names them too.
TEST(DisplayListScripts, ClipEventsCountOnlyWhenAllEventsNamesThem) {
    const std::vector<std::pair<std::uint32_t, std::string>> handlers{
        {kInitialize | kConstruct, "init or construct"},
        {kConstruct, "construct"},
        {kLoad, "load"},
        {kEnterFrame, "enterFrame"},
    };
    const std::pair<std::uint32_t, Lines> cases[] = {
        {kInitialize | kConstruct | kLoad | kEnterFrame,
         {"init or construct", "init or construct", "construct", "load", "enterFrame"}},
        {kInitialize | kLoad, {"init or construct", "load"}},
        {kConstruct, {"init or construct", "construct"}},
        {0, {}},
    };
    for (const auto& [all, traced] : cases) {
        SwfBuilder b(6, {0, 2000, 0, 2000}, 12, 2);
        TagList empty;
        empty.ShowFrame();
        empty.End();
        b.DefineSprite(1, 1, empty);
        b.Tag(26, PlaceWithEvents(1, 1, "clip", handlers, all));
        b.ShowFrame();
        b.DoAction(Assemble("stop"));
        b.ShowFrame();
        b.End();
        EXPECT_EQ(TraceOf(b.Build(), 1), traced) << all;
    }
}

// Going back to a frame rebuilds the list from the first frame: a clip placed and removed again
// on the way gets its construct event all the same, before the target frame's next actions,
// and its unload event after them.
TEST(DisplayListScripts, ClipPlacedAndRemovedWithinAGotoIsConstructed) {
    SwfBuilder b(6, {0, 2000, 0, 2000}, 12, 4);
    TagList empty;
    empty.ShowFrame();
    empty.End();
    b.DefineSprite(1, 1, empty);
    b.ShowFrame();
    b.Tag(26, PlaceWithEvents(1, 1, "clip", {{kConstruct, "construct"}, {kUnload, "unload"}}));
    b.ShowFrame();
    b.RemoveObject2(1);
    b.ShowFrame();
    b.DoAction(Assemble("gotoFrame 2; stop"));
    b.DoAction(Assemble("push \"after\"; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build(), 3),
              (Lines{"construct", "unload", "construct", "after", "unload"}));
}

// Setting _width or _height of a clip with nothing in it leaves it without size, even once it
// holds something; a clip with content takes the size asked for.
TEST(DisplayListScripts, SizeOfAnEmptyClipStaysZero) {
    const std::string draw =
        "push 100, 0, 2, \"c\"; getVariable; push \"beginFill\"; callMethod; pop;"
        "push 30, 40, 2, \"c\"; getVariable; push \"lineTo\"; callMethod; pop;"
        "push 30, 0, 2, \"c\"; getVariable; push \"lineTo\"; callMethod; pop;"
        "push 0, \"c\"; getVariable; push \"endFill\"; callMethod; pop;";
    const std::string make =
        "push 1, \"c\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; callMethod; pop;";
    const std::string resize = "push \"c\"; getVariable; push \"_width\", 20; setMember;";
    const std::string report =
        "push \"c\"; getVariable; push \"_width\"; getMember; push \",\"; add2;"
        "push \"c\"; getVariable; push \"_height\"; getMember; add2; trace";
    const std::pair<std::string, std::string> cases[] = {
        {make + resize + draw + report, "0,0"},
        {make + draw + resize + report, "20,30"},
    };
    for (const auto& [listing, traced] : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), (Lines{traced})) << listing;
}

}  // namespace
