// The life of clip objects: depths as scripts count them, copies, default names, removal that
// waits for unload handlers, and clips made as instances of registered classes.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kLoad = 0x01, kUnload = 0x04, kConstruct = 0x40000;

// `object.method(args...)` leaving its result on the stack; `object` is a variable name and
// each argument a literal, or code pushing one value when it starts with '='.
std::string Call(const std::string& object, const std::string& method,
                 const std::vector<std::string>& args = {}) {
    std::string listing;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        listing += (*it)[0] == '=' ? it->substr(1) + ";" : "push " + *it + ";";
    listing += "push " + std::to_string(args.size()) + ", \"" + object +
               "\"; getVariable; push \"" + method + "\"; callMethod;";
    return listing;
}

// A movie with sprite 3 exported as "Sym" (one frame running `symbolActions`); each root frame
// is built by one of `frames`.
Bytes SymbolMovie(const std::string& symbolActions,
                  const std::vector<std::function<void(SwfBuilder&)>>& frames) {
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, static_cast<std::uint16_t>(frames.size()));
    TagList symbol;
    if (!symbolActions.empty()) symbol.DoAction(Assemble(symbolActions));
    symbol.ShowFrame();
    symbol.End();
    b.DefineSprite(3, 1, symbol);
    b.Tag(56, {1, 0, 3, 0, 'S', 'y', 'm', 0});  // ExportAssets: character 3 as "Sym"
    for (const auto& frame : frames) {
        frame(b);
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

// Script depths reach 2130690044, far beyond the 16 bits of the file's depths.
TEST(ClipLifecycle, DepthsBeyondSixteenBits) {
    const auto movie = SymbolMovie(
        "",
        {Actions(Call("_root", "attachMovie", {"\"Sym\"", "\"high\"", "2130690044"}) + "trace;" +
                 Call("high", "getDepth") + "trace;" + Call("_root", "getNextHighestDepth") +
                 "trace;" + Call("_root", "attachMovie", {"\"Sym\"", "\"over\"", "2130690045"}) +
                 "trace;" + Call("_root", "createEmptyMovieClip", {"\"low\"", "-16384"}) +
                 "trace;" + Call("_root", "createEmptyMovieClip", {"\"under\"", "-16385"}) +
                 "trace;" + Call("_root", "getInstanceAtDepth", {"2130690044"}) + "trace")});
    EXPECT_EQ(TraceOf(movie), (Lines{"_level0.high", "2130690044", "2130690045", "undefined",
                                     "_level0.low", "undefined", "_level0.high"}));
}

// swapDepths: a number (as a 32-bit integer, NaN as 0) within range, a clip or a path to one
// of the same parent; anything else leaves the depth alone.
TEST(ClipLifecycle, SwapDepthsArguments) {
    const struct {
        std::string argument;
        std::string depth;  // of "a", which starts at 3; "b" is at 7
    } cases[] = {
        {"20", "20"},        {"2130690044", "2130690044"},
        {"2130690045", "3"}, {"-16384", "-16384"},
        {"-16385", "3"},     {"undefined", "3"},
        {"\"text\"", "0"},   {"4294967297.5", "1"},
        {"\"../b\"", "7"},   {"\"/b\"", "7"},
    };
    for (const auto& c : cases) {
        const auto movie = SymbolMovie(
            "", {Actions(Call("_root", "createEmptyMovieClip", {"\"a\"", "3"}) + "pop;" +
                         Call("_root", "createEmptyMovieClip", {"\"b\"", "7"}) + "pop;" +
                         Call("a", "swapDepths", {c.argument}) + "pop;" + Call("a", "getDepth") +
                         "trace")});
        EXPECT_EQ(TraceOf(movie), (Lines{c.depth})) << c.argument;
    }
}

// A clip swapped by a script is the script's: the timeline no longer moves it.
TEST(ClipLifecycle, SwappedClipLeavesTheTimeline) {
    const auto movie =
        SymbolMovie("", {[](SwfBuilder& b) {
                             b.PlaceObject2(Placement::New(1, 3).WithName("clip").At(200, 0));
                             b.DoAction(Assemble(Call("clip", "swapDepths", {"10"}) + "pop;" +
                                                 Call("clip", "swapDepths", {"-16383"}) + "pop"));
                         },
                         [](SwfBuilder& b) {
                             b.PlaceObject2(Placement::Modify(1).At(400, 0));
                             b.DoAction(
                                 Assemble("push \"clip\"; getVariable; push \"_x\"; getMember; "
                                          "trace; stop"));
                         }});
    EXPECT_EQ(TraceOf(movie, 1), (Lines{"10"}));
}

// A copy has the original's clip events, under its own name.
TEST(ClipLifecycle, DuplicateCopiesClipEvents) {
    const auto movie = SymbolMovie(
        "", {[](SwfBuilder& b) {
            b.DoAction(Assemble(Call("src", "duplicateMovieClip", {"\"copy\"", "5"}) + "pop"));
            b.Tag(26, PlaceWithHandlers(1, 3, "src",
                                        {{kLoad,
                                          "push \"load \", \"\", 13; getProperty; "
                                          "add2; trace"}}));
        }});
    EXPECT_EQ(TraceOf(movie), (Lines{"load src", "load copy"}));
}

// Only instances the timeline places unnamed take a number: clips made by scripts do not.
TEST(ClipLifecycle, DefaultNamesCountTimelineInstances) {
    const auto movie = SymbolMovie(
        "push \"this\"; getVariable; push \"_name\"; getMember; trace",
        {[](SwfBuilder& b) {
             b.PlaceObject2(Placement::New(1, 3));
             b.DoAction(Assemble(Call("_root", "createEmptyMovieClip", {"\"made\"", "10"}) +
                                 "pop;" + Call("_root", "attachMovie", {"\"Sym\"", "\"\"", "11"}) +
                                 "pop"));
         },
         [](SwfBuilder& b) {
             b.PlaceObject2(Placement::New(2, 3));
             b.DoAction(Assemble("stop"));
         }});
    EXPECT_EQ(TraceOf(movie, 1), (Lines{"instance1", "", "instance2"}));
}

// A clip with an unload handler stays, readable at the negative depth mirroring its own, until
// its handler has run; one without goes at once.
TEST(ClipLifecycle, RemovedClipWaitsForItsUnload) {
    const std::string describe = "push \"keep\"; getVariable; trace;" + Call("keep", "getDepth") +
                                 "trace; push \"gone\"; getVariable; trace;";
    const auto byScript =
        SymbolMovie("", {Actions(Call("_root", "createEmptyMovieClip", {"\"keep\"", "3"}) +
                                 "push \"onUnload\"; function () { push \"unload\";" +
                                 Call("this", "getDepth") + "add2; trace }; setMember;" +
                                 Call("_root", "createEmptyMovieClip", {"\"gone\"", "4"}) + "pop;" +
                                 Call("keep", "removeMovieClip") + "pop;" +
                                 Call("gone", "removeMovieClip") + "pop;" + describe),
                         Actions(describe + "stop")});
    EXPECT_EQ(TraceOf(byScript, 1), (Lines{"_level0.keep", "-32772", "undefined", "unload-32772",
                                           "undefined", "undefined", "undefined"}));

    // Removed by the timeline: its unload event comes where the removal is in the file.
    const auto byTimeline = SymbolMovie(
        "", {[](SwfBuilder& b) {
                 b.Tag(26, PlaceWithHandlers(1, 3, "keep", {{kUnload, "push \"unload\"; trace"}}));
             },
             [](SwfBuilder& b) {
                 b.RemoveObject2(1);
                 b.DoAction(Assemble(Call("keep", "getDepth") + "trace"));
             },
             Actions("push \"keep\"; getVariable; trace; stop")});
    EXPECT_EQ(TraceOf(byTimeline, 2), (Lines{"unload", "-16386", "undefined"}));
}

// A reference to a removed clip names whatever clip now has its target path, and nothing
// while none has.
TEST(ClipLifecycle, ReferenceToRemovedClipFollowsItsPath) {
    const auto movie = SymbolMovie(
        "", {Actions(Call("_root", "createEmptyMovieClip", {"\"a\"", "1"}) +
                     "push \"ref\"; stackSwap; setVariable;" + Call("ref", "removeMovieClip") +
                     "pop;" + Call("ref", "getDepth") + "trace;" +
                     Call("_root", "createEmptyMovieClip", {"\"a\"", "2"}) + "pop;" +
                     Call("ref", "getDepth") + "trace; push \"ref\"; getVariable;" +
                     "push \"v\", 5; setMember; push \"a\"; getVariable; push \"v\"; " +
                     "getMember; trace")});
    EXPECT_EQ(TraceOf(movie), (Lines{"undefined", "2", "5"}));
}

// Clips of a registered symbol are instances of the class: placed by the timeline, the
// constructor runs after the construct events; made by attachMovie, at once, after the
// initial properties.
TEST(ClipLifecycle, RegisteredClassConstructsClips) {
    const std::string define =
        "function C() { push \"ctor \", \"this\"; getVariable; push \"_name\"; getMember; add2;"
        " push \" \"; add2; push \"this\"; getVariable; push \"k\"; getMember; add2; trace };"
        "push \"C\"; getVariable; push \"prototype\"; getMember; push \"k\", \"proto\"; "
        "setMember;" +
        Call("Object", "registerClass", {"\"Sym\"", "=push \"C\"; getVariable"});
    const auto movie = SymbolMovie(
        "", {Actions(define + "pop;" +
                     Call("_root", "attachMovie",
                          {"\"Sym\"", "\"made\"", "1", "=push \"k\", \"init\", 1; initObject"}) +
                     "push \"C\"; getVariable; instanceOf; trace"),
             [](SwfBuilder& b) {
                 b.Tag(26, PlaceWithHandlers(2, 3, "placed",
                                             {{kConstruct, "push \"construct event\"; trace"}}));
                 b.DoAction(Assemble("stop"));
             }});
    EXPECT_EQ(TraceOf(movie, 1),
              (Lines{"ctor made init", "true", "construct event", "ctor placed proto"}));
}

// A clip attachMovie makes runs its first frame's actions before its load event.
TEST(ClipLifecycle, AttachedClipLoadsAfterItsFirstFrame) {
    const auto movie = SymbolMovie(
        "push \"frame \", \"this\"; getVariable; push \"_name\"; getMember; add2; trace",
        {Actions(Call("_root", "attachMovie", {"\"Sym\"", "\"made\"", "1"}) +
                 "push \"onLoad\"; function () { push \"load\"; trace } setMember; stop")});
    EXPECT_EQ(TraceOf(movie), (Lines{"frame made", "load"}));
}

}  // namespace
