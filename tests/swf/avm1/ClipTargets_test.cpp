// Clips as scripts name them: bare calls of clip methods, references to removed clips, what a
// script's scope becomes when its clips are removed under it, tellTarget's targets, and the
// slash paths of SWF 4.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// Root frame 1 places sprite 1 ("clip", one frame running `clipActions`) and stops; root frame 2
// has removed it and traces "root 2".
Bytes RemovedUnderScript(std::uint8_t version, const std::string& clipActions,
                         const std::string& rootActions = "") {
    SwfBuilder b(version, {0, 2000, 0, 2000}, 12, 2);
    TagList sprite;
    sprite.DoAction(Assemble(clipActions));
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    b.DoAction(Assemble("push \"foo\", \"root foo\"; defineLocal; stop;" + rootActions));
    b.PlaceObject2(Placement::New(1, 1).WithName("clip"));
    b.ShowFrame();
    b.RemoveObject2(1);
    b.DoAction(Assemble("push \"root 2\"; trace"));
    b.ShowFrame();
    b.End();
    return b.Build();
}

// The clip's script makes the root go to frame 2 (removing the clip) through `mover`, then
// traces and makes a call. The root's frame 2 actions run after the clip's script.
const std::string kLeaveThenCall =
    "push \"a\"; trace; %MOVER%; push \"b\"; trace;"
    "push \"foo\"; getVariable; trace; %CALL%; push \"c\"; trace";

std::string Fill(std::string text, const std::string& mover, const std::string& call) {
    text.replace(text.find("%MOVER%"), 7, mover);
    text.replace(text.find("%CALL%"), 6, call);
    return text;
}

TEST(ClipTargets, RemovedBaseClipEndsItsScriptAtTheNextCall) {
    const std::string viaTimeline = "setTarget \"_root\"; gotoFrame 1; setTarget \"\"";
    const std::string viaMethod =
        "push 2, 1, \"_root\"; getVariable; push \"gotoAndStop\"; callMethod; pop";
    struct Case {
        std::string mover, call;
        Lines expected;
    } cases[] = {
        // A goto action is no call: the script goes on, its variables now being the root's.
        {viaTimeline, "push 0, \"nothing\"; callFunction; pop", {"a", "b", "root foo", "root 2"}},
        // The method call that removed the clip ends the script at once.
        {viaMethod, "push 0, \"nothing\"; callFunction; pop", {"a", "root 2"}},
        // A method of an undefined object is no call either.
        {viaTimeline,
         "push 0, \"nothing\"; getVariable; push \"f\"; callMethod; pop",
         {"a", "b", "root foo", "c", "root 2"}},
        {viaTimeline, "push 0, \"Nothing\"; newObject; pop", {"a", "b", "root foo", "root 2"}},
    };
    for (const Case& c : cases) {
        const auto movie = RemovedUnderScript(7, Fill(kLeaveThenCall, c.mover, c.call));
        EXPECT_EQ(TraceOf(movie, 1), c.expected) << c.mover << " / " << c.call;
    }
}

TEST(ClipTargets, ReferenceToRemovedClipNamesNothing) {
    const auto movie = ScriptMovie(
        7, {"push \"c\", 1, \"a\", 2, \"createEmptyMovieClip\"; callFunction; defineLocal;"
            "push \"c\"; getVariable; trace;"
            "push \"c\"; getVariable; push \"_x\"; getMember; trace;"
            "push 0, \"c\"; getVariable; push \"removeMovieClip\"; callMethod; pop;"
            "push \"[\"; push \"c\"; getVariable; add2; push \"]\"; add2; trace;"
            "push \"c\"; getVariable; push \"_x\"; getMember; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"_level0.a", "0", "[]", "undefined"}));
}

TEST(ClipTargets, BareCallOfClipMethodActsOnTheTimeline) {
    const auto movie =
        ScriptMovie(7, {"push 3, \"made\", 2, \"createEmptyMovieClip\"; callFunction; trace;"
                        "push 0, \"getNextHighestDepth\"; callFunction; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"_level0.made", "4"}));
}

TEST(ClipTargets, TellTargetValues) {
    // Clips "a" and "5"; a second "a" at a higher depth; tellTarget(value) then traces _name
    // (GetProperty "" 13) and x.
    const std::string setup =
        "push \"first\", 1, \"a\", 2, \"createEmptyMovieClip\"; callFunction; defineLocal;"
        "push \"first\"; getVariable; push \"x\", \"first\"; setMember;"
        "push \"second\", 3, \"a\", 2, \"createEmptyMovieClip\"; callFunction; defineLocal;"
        "push \"second\"; getVariable; push \"x\", \"second\"; setMember;"
        "push 2, \"5\", 2, \"createEmptyMovieClip\"; callFunction; pop;";
    const std::string probe =
        "setTarget2; push \"\", 13; getProperty; push \":\"; add2; push \"x\"; getVariable;"
        "add2; trace; setTarget \"\"";
    struct Case {
        std::uint8_t version;
        std::string value;
        std::string expected;
    } cases[] = {
        {7, "push \"a\"", "a:first"},
        // A clip is found again by its path: the first "a" on the list.
        {7, "push \"second\"; getVariable", "a:first"},
        {7, "push 5", "5:undefined"},
        {7, "push \"nothere\"", "undefined:undefined"},
        {7, "push undefined", "undefined:undefined"},
        // Before SWF 7 undefined is the code's own clip (the root, whose _name is empty).
        {6, "push undefined", ":"},
    };
    for (const Case& c : cases) {
        const auto movie = ScriptMovie(c.version, {setup + c.value + ";" + probe});
        EXPECT_EQ(TraceOf(movie), Lines{c.expected}) << c.value;
    }
}

TEST(ClipTargets, TimelineActionsOfAWrongTargetGoToTheRootBeforeSwf7) {
    struct Case {
        std::uint8_t version;
        std::string target;
        Lines expected;
    } cases[] = {
        {6, "setTarget \"nothere\"", {"one", "two"}},
        {6, "push \"nothere\"; setTarget2", {"one", "two"}},
        // From SWF 7 a wrong target is no target: nothing moves.
        {7, "setTarget \"nothere\"", {"one"}},
        {7, "push \"nothere\"; setTarget2", {"one"}},
        // Before SWF 7 no target is the code's own clip, here the root.
        {6, "push undefined; setTarget2", {"one", "two"}},
        // No target at all in SWF 7: nothing moves.
        {7, "push undefined; setTarget2", {"one"}},
    };
    for (const Case& c : cases) {
        const auto movie = ScriptMovie(c.version, {"push \"one\"; trace; stop; " + c.target +
                                                       "; push 2; gotoFrame2 play; setTarget \"\"",
                                                   "push \"two\"; trace; stop"});
        EXPECT_EQ(TraceOf(movie, 2), c.expected) << c.target;
    }
}

TEST(ClipTargets, ScriptMadeClipsOutliveTheTimelineLooping) {
    // A root of two frames loops twice; the clip made on its first pass stays, as does its
    // handler.
    const auto movie = ScriptMovie(
        7, {"push \"n\"; getVariable; push undefined; equals2; not; if made;"
            "push 1, \"made\", 2, \"createEmptyMovieClip\"; callFunction; pop; push \"n\", 0;"
            "setVariable; made: push \"n\", \"n\"; getVariable; increment; setVariable;"
            "push \"made\"; getVariable; trace",
            ""});
    EXPECT_EQ(TraceOf(movie, 4), (Lines{"_level0.made", "_level0.made", "_level0.made"}));
}

TEST(ClipTargets, AttachMovieFindsExportNamesInAnyCase) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    TagList sprite;
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    b.Tag(56, Bytes{1, 0, 1, 0, 'C', 'l', 'i', 'p', 0});  // ExportAssets: sprite 1 as "Clip"
    b.DoAction(
        Assemble("push 1, \"made\", \"cLiP\", 3, \"attachMovie\"; callFunction; trace;"
                 "push 2, \"none\", \"Clap\", 3, \"attachMovie\"; callFunction; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"_level0.made", "undefined"}));
}

TEST(ClipTargets, AssigningThisHoldsForThatCodeOnly) {
    const auto movie = ScriptMovie(
        7, {"function f() { push \"this\"; getVariable; typeOf; trace; push \"this\", 5;"
            "setVariable; push \"this\"; getVariable; trace };"
            "push \"this\", \"text\"; setVariable; push \"this\"; getVariable; trace;"
            "push 0, \"f\"; callFunction; pop; push \"this\"; getVariable; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"text", "movieclip", "5", "text"}));
}

TEST(ClipTargets, Swf4PathsAreSlashesAlone) {
    // The root holds sprite "a", which holds sprite "child"; each path's clip is traced by its
    // _target through getProperty and through tellTarget, and the variable `v` through the
    // path when it has a colon.
    const auto movie = [](const std::string& path) {
        SwfBuilder b(4, {0, 2000, 0, 2000}, 12, 1);
        TagList leaf;
        leaf.ShowFrame();
        leaf.End();
        b.DefineSprite(1, 1, leaf);
        TagList holder;
        holder.PlaceObject2(Placement::New(1, 1).WithName("child"));
        holder.ShowFrame();
        holder.End();
        b.DefineSprite(2, 1, holder);
        b.PlaceObject2(Placement::New(1, 2).WithName("a"));
        b.DoAction(Assemble("push \"v\", \"root v\"; setVariable; push \"" + path +
                            "\", 11; getProperty; trace; setTarget \"" + path +
                            "\"; push \"\", 11; getProperty; trace; setTarget \"\"; push \"" +
                            path + ":v\"; getVariable; trace"));
        b.ShowFrame();
        b.End();
        return b.Build();
    };
    struct Case {
        std::string path;
        Lines expected;
    } cases[] = {
        {"a", {"/a", "/a", "undefined"}},
        {"/a", {"/a", "/a", "undefined"}},
        {"a/child", {"/a/child", "/a/child", "undefined"}},
        {"a/../a", {"/a", "/a", "undefined"}},
        {"/", {"/", "/", "root v"}},
        // A level is named only at the start, read as far as its digits go; "_flash" is one too.
        {"_level0", {"/", "/", "root v"}},
        {"_level0:a", {"/", "/", "root v"}},
        {"_flash0/a", {"/a", "/a", "undefined"}},
        {"/_level0", {"undefined", "undefined", "undefined"}},
        {"_level0/_level0", {"undefined", "undefined", "undefined"}},
        // Colons and dots are part of a name; _root and this are plain names.
        {"a:child", {"undefined", "undefined", "undefined"}},
        {"_level0:a/child", {"undefined", "undefined", "undefined"}},
        {"a/..:", {"undefined", "undefined", "undefined"}},
        {"_root", {"undefined", "undefined", "undefined"}},
        {"this", {"undefined", "undefined", "undefined"}},
        {"//a", {"undefined", "undefined", "undefined"}},
        // A colon needs a path before it.
        {"", {"/", "/", "undefined"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TraceOf(movie(c.path)), c.expected) << c.path;
}

}  // namespace
