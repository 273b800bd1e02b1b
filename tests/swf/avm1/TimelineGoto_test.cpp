// Script gotos on the timeline: which frame a value names, and whose actions then run.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// Six root frames; frames 2 to 6 trace their number when their actions run. Frame 3 is
// labelled "false", frame 4 "undefined" and frame 5 "4.8". Frame 1 runs `goto`, then traces
// _currentframe.
Bytes GotoMovie(const std::string& gotoListing) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 6);
    b.DoAction(Assemble(gotoListing + "; push \"\", 4; getProperty; trace"));
    b.ShowFrame();
    const char* labels[] = {"", "false", "undefined", "4.8", ""};
    for (int frame = 2; frame <= 6; ++frame) {
        if (*labels[frame - 2]) b.FrameLabel(labels[frame - 2]);
        b.DoAction(Assemble("push \"frame " + std::to_string(frame) + "\"; trace"));
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

struct GotoCase {
    const char* what;
    std::string listing;
    Lines traced;
};

// A whole number is a frame number, wrapping as a 32-bit integer; anything else names a frame
// by its text: text holding a whole number is a frame number, other text a label, and a
// String object stands for the text it holds. A goto past the last frame stops there without
// running its actions; one that names no frame does nothing.
TEST(TimelineGoto, ValueNamesFrameOrLabel) {
    const GotoCase cases[] = {
        {"number", "push 3; gotoFrame2 stop", {"3", "frame 3"}},
        {"number with a fraction names a label", "push 4.8; gotoFrame2 stop", {"5", "frame 5"}},
        {"fraction with no such label", "push 6.1; gotoFrame2 stop", {"1"}},
        {"zero", "push 0; gotoFrame2 stop", {"1"}},
        {"negative", "push -1; gotoFrame2 stop", {"1"}},
        {"wraps at 2^32", "push 4294967298.0; gotoFrame2 stop", {"2", "frame 2"}},
        {"text of a number", "push \"2\"; gotoFrame2 stop", {"2", "frame 2"}},
        {"text of a fraction is a label", "push \"4.8\"; gotoFrame2 stop", {"5", "frame 5"}},
        {"false is a label", "push false; gotoFrame2 stop", {"3", "frame 3"}},
        {"undefined is a label", "push undefined; gotoFrame2 stop", {"4", "frame 4"}},
        {"labels match in any case", "push \"UNDEFINED\"; gotoFrame2 stop", {"4", "frame 4"}},
        {"String object",
         "push \"2\", 1, \"String\"; newObject; gotoFrame2 stop",
         {"2", "frame 2"}},
        {"path and number", "push \"/:3\"; gotoFrame2 stop", {"3", "frame 3"}},
        {"past the end", "push 99; gotoFrame2 stop", {"6"}},
        {"text past the end", "push \"99\"; gotoFrame2 stop", {"6"}},
        {"gotoFrame past the end", "gotoFrame 98", {"6"}},
        {"method with a path",
         "push \"/:5\", 1, \"_root\"; getVariable; push \"gotoAndStop\"; "
         "callMethod; pop",
         {"5", "frame 5"}},
        {"method past the end",
         "push 99, 1, \"_root\"; getVariable; push \"gotoAndStop\"; "
         "callMethod; pop",
         {"6"}},
    };
    for (const GotoCase& c : cases) EXPECT_EQ(TraceOf(GotoMovie(c.listing)), c.traced) << c.what;
}

}  // namespace

// WaitForFrame2 skips the actions that follow when its frame is not loaded. The movie is whole,
// so every frame the reference player could hold counts as loaded: a frame index (wrapping as a
// 32-bit integer) up to 16000, or any label, found or not.
TEST(TimelineGoto, WaitForFrame2SkipsOnlyPastTheLastPossibleFrame) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},
        {"0", true},
        {"-43", true},
        {"16001", true},
        {"16002", false},
        {"16002.5", true},
        {"\"abc\"", true},
        {"undefined", true},
        {"2147483648.0", false},
        {"2147483649.0", true},
        {"\"16002\"", false},
    };
    for (const auto& [value, loaded] : cases) {
        // The skip count of 2 covers the push and trace of "loaded".
        Bytes code = Assemble("push " + std::string(value));
        code.insert(code.end(), {0x8D, 1, 0, 2});
        const Bytes rest = Assemble("push \"loaded\"; trace; push \"after\"; trace");
        code.insert(code.end(), rest.begin(), rest.end());
        SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
        b.DoAction(code);
        b.ShowFrame();
        b.End();
        const Lines expected = loaded ? Lines{"loaded", "after"} : Lines{"after"};
        EXPECT_EQ(TraceOf(b.Build()), expected) << value;
    }
}

// WaitForFrame names a 0-based frame index in its record; the same limit holds.
TEST(TimelineGoto, WaitForFrameSkipsPastTheLastPossibleFrame) {
    for (const auto& [index, loaded] : {std::pair{16000, true}, std::pair{16001, false}}) {
        Bytes code{
            0x8A, 3, 0, static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8), 2};
        const Bytes rest = Assemble("push \"loaded\"; trace; push \"after\"; trace");
        code.insert(code.end(), rest.begin(), rest.end());
        SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
        b.DoAction(code);
        b.ShowFrame();
        b.End();
        const Lines expected = loaded ? Lines{"loaded", "after"} : Lines{"after"};
        EXPECT_EQ(TraceOf(b.Build()), expected) << index;
    }
}

// A placement onto a depth already taken keeps what is there, and the player says so.
TEST(TimelineGoto, PlacingOnTakenDepthKeepsTheFirstObject) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    for (std::uint16_t id : {1, 2}) {
        TagList sprite;
        sprite.DoAction(Assemble("push \"sprite " + std::to_string(id) + "\"; trace"));
        sprite.ShowFrame();
        sprite.End();
        b.DefineSprite(id, 1, sprite);
    }
    Placement first;
    first.depth = 5;
    first.character = 1;
    b.PlaceObject2(first);
    Placement second = first;
    second.character = 2;
    b.PlaceObject2(second);
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()),
              (Lines{"Warning: Failed to place object at depth 5.", "sprite 1"}));
}

// Timers fire in the time between one frame and the next, the first frame's too: a 1 ms interval
// several times (every 10 ms, so up to 9 times in a frame at 12 frames a second), here until it
// clears itself.
TEST(TimelineGoto, FastIntervalFiresSeveralTimesBetweenFrames) {
    const Bytes movie = ScriptMovie(
        7, {"push \"i\", 0; setVariable;"
            "function tick() { push \"tick \", \"i\"; getVariable; add2; trace;"
            "  push \"i\", \"i\"; getVariable; increment; setVariable;"
            "  push \"i\"; getVariable; push 3; equals2; not; if keep;"
            "  push \"id\"; getVariable; push 1, \"clearInterval\"; callFunction; pop; keep: };"
            "push \"id\", 1, \"tick\"; getVariable; push 2, \"setInterval\"; callFunction;"
            "setVariable",
            "push \"frame 2\"; trace; stop"});
    EXPECT_EQ(TraceOf(movie, 0), (Lines{"tick 0", "tick 1", "tick 2"}));
    EXPECT_EQ(TraceOf(movie, 1), (Lines{"tick 0", "tick 1", "tick 2", "frame 2"}));
}

// Timers due at the same time fire together; the scripts they cause (here the actions of the
// frame a goto reaches) run after all of them.
TEST(TimelineGoto, TimersDueTogetherFireBeforeTheScriptsTheyCause) {
    const Bytes movie = ScriptMovie(
        7, {"function a() { push \"a\"; trace; push 2, 1, \"_root\"; getVariable;"
            "  push \"gotoAndStop\"; callMethod; pop;"
            "  push \"ia\"; getVariable; push 1, \"clearInterval\"; callFunction; pop };"
            "function b() { push \"b\"; trace;"
            "  push \"ib\"; getVariable; push 1, \"clearInterval\"; callFunction; pop };"
            "push \"ia\", 0.5, \"a\"; getVariable; push 2, \"setInterval\"; callFunction;"
            "setVariable;"
            "push \"ib\", 0.5, \"b\"; getVariable; push 2, \"setInterval\"; callFunction;"
            "setVariable; stop",
            "push \"frame 2\"; trace"});
    EXPECT_EQ(TraceOf(movie, 0), (Lines{"a", "b", "frame 2"}));
}

// Going back to an earlier frame, an instance of the same character and ratio at a depth takes
// the place of the one the frame placed there, whichever frame placed it, and keeps its name;
// one of another ratio gives way to a new instance.
TEST(TimelineGoto, GoingBackKeepsAnInstanceOfTheSameCharacterAndRatio) {
    for (const std::uint16_t laterRatio : {0, 7}) {
        SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 5);
        TagList sprite;
        sprite.DoAction(Assemble("push \"made\"; trace"));
        sprite.ShowFrame();
        sprite.End();
        b.DefineSprite(1, 1, sprite);
        b.ShowFrame();
        Placement first;
        first.depth = 1;
        first.character = 1;
        first.name = "first";
        b.PlaceObject2(first);
        b.ShowFrame();
        b.RemoveObject2(1);
        b.ShowFrame();
        Placement second = first;
        second.name = "second";
        second.ratio = laterRatio;
        b.PlaceObject2(second);
        b.ShowFrame();
        b.DoAction(
            Assemble("gotoFrame 1; push \"first\"; getVariable; typeOf; trace;"
                     "push \"second\"; getVariable; typeOf; trace; stop"));
        b.ShowFrame();
        b.End();
        const Lines expected = laterRatio == 0
                                   ? Lines{"made", "made", "undefined", "movieclip"}
                                   : Lines{"made", "made", "movieclip", "undefined", "made"};
        EXPECT_EQ(TraceOf(b.Build(), 4), expected) << laterRatio;
    }
}

// A goto that passes over a frame still runs the DoInitAction of the sprites defined there, while
// that frame's own actions are skipped.
TEST(TimelineGoto, GotoPassingAFrameRunsItsInitActions) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 3);
    TagList sprite;
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    b.DoAction(Assemble("gotoFrame 2; stop"));
    b.ShowFrame();
    Bytes init{1, 0};
    const Bytes code = Assemble("push \"init\"; trace");
    init.insert(init.end(), code.begin(), code.end());
    init.push_back(0);
    b.Tag(59, init);
    b.DoAction(Assemble("push \"frame 2\"; trace"));
    b.ShowFrame();
    b.DoAction(Assemble("push \"frame 3\"; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"init", "frame 3"}));
}
