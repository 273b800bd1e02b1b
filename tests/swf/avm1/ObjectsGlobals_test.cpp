// The machine state calls share (one operand stack per frame, registers past a function's own),
// what `this` is in unusual calls, and the global names each movie version sees.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::Assemble;
using tesmarin::test::Bytes;
using tesmarin::test::Placement;
using tesmarin::test::ScriptMovie;
using tesmarin::test::SwfBuilder;
using tesmarin::test::TagList;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

// One frame per entry, each frame holding one action block per listing.
Bytes BlocksMovie(std::uint8_t version, const std::vector<std::vector<std::string>>& frames) {
    SwfBuilder b(version, {0, 2000, 0, 2000}, 12, static_cast<std::uint16_t>(frames.size()));
    for (const auto& blocks : frames) {
        for (const std::string& listing : blocks) b.DoAction(Assemble(listing));
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

TEST(ObjectsGlobals, OperandStackIsSharedWithinAFrame) {
    // The second block finds what the first left; the next frame starts empty. A function's
    // leftovers stay under its return value on the caller's stack.
    const Bytes movie = BlocksMovie(
        7, {{"push \"left by block 1\"", "trace",
             "function f() { push \"left by f\" } push \"mine\", 0, \"f\"; callFunction; pop;"
             "trace; trace; push \"for frame 2\""},
            {"trace"}});
    EXPECT_EQ(TraceOf(movie, 1), (Lines{"left by block 1", "left by f", "mine", "undefined"}));
}

TEST(ObjectsGlobals, Function2RegistersPastItsCountAreTheCallers) {
    // f declares one register: preloading _root into r1 does not happen, r1 and r3 are the
    // frame's, and storing into r3 changes the frame's register.
    const std::string listing =
        "push 5; storeRegister 1; pop; push 7; storeRegister 3; pop;"
        "function2 f() regs=1 flags=0x40 { push r:1; trace; push r:3; trace;"
        "  push 9; storeRegister 3; pop; push 10; storeRegister 0; pop }"
        "push 0, \"f\"; callFunction; pop; push r:3; trace; push r:0; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), (Lines{"5", "7", "9", "undefined"}));
}

TEST(ObjectsGlobals, ThisInUnusualCalls) {
    struct Case {
        const char* call;  // leaves the function's `this` on the stack
        const char* expected;
    };
    // who() traces whether `this` is o, _global or the root timeline.
    const std::string define =
        "push \"o\", 0; initObject; setVariable;"
        "push \"o\"; getVariable; push \"who\";"
        "function () { push \"\", \"this\"; getVariable; push \"o\"; getVariable; strictEquals;"
        "  add2;"
        "  push \"this\"; getVariable; push \"_global\"; getVariable; strictEquals; add2;"
        "  push \"this\"; getVariable; push \"_root\"; getVariable; strictEquals; add2; trace }"
        "setMember; push \"who\"; push \"o\"; getVariable; push \"who\"; getMember; setVariable;";
    const std::vector<Case> cases = {
        // A function found on a `with` object runs on that object.
        {"push \"o\"; getVariable; with { push 0, \"who\"; callFunction; pop }", "truefalsefalse"},
        // Called by name from the timeline, it runs on the timeline.
        {"push 0, \"who\"; callFunction; pop", "falsefalsetrue"},
        // call and apply without an object run it on _global.
        {"push undefined, 1, \"who\"; getVariable; push \"call\"; callMethod; pop",
         "falsetruefalse"},
        {"push null, 1, \"who\"; getVariable; push \"apply\"; callMethod; pop", "falsetruefalse"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(7, {define + c.call})), (Lines{c.expected})) << c.call;
}

TEST(ObjectsGlobals, GlobalNamesByVersion) {
    struct Case {
        const char* expression;             // a listing that leaves a value
        std::vector<const char*> expected;  // traced by SWF 5, 6, 7 and 8
    };
    const std::vector<Case> cases = {
        {"push \"Function\"; getVariable; typeOf",
         {"undefined", "function", "function", "function"}},
        {"push \"flash\"; getVariable; typeOf", {"undefined", "undefined", "undefined", "object"}},
        {"push \"TextField\"; getVariable; push \"StyleSheet\"; getMember; typeOf",
         {"undefined", "undefined", "function", "function"}},
        {"push \"TextField\"; getVariable; push \"prototype\"; getMember; typeOf",
         {"undefined", "object", "object", "object"}},
        // Device and connection classes exist though nothing is behind them.
        {"push \"Camera\"; getVariable; typeOf", {"function", "function", "function", "function"}},
        {"push 0, \"LocalConnection\"; newObject; push \"connect\"; getMember; typeOf",
         {"function", "function", "function", "function"}},
        {"push \"System\"; getVariable; push \"IME\"; getMember; push \"KOREAN\"; getMember",
         {"KOREAN", "KOREAN", "KOREAN", "KOREAN"}},
        {"push \"AsBroadcaster\"; getVariable; typeOf",
         {"function", "function", "function", "function"}},
    };
    const std::uint8_t versions[] = {5, 6, 7, 8};
    for (const Case& c : cases)
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(TraceOf(ScriptMovie(versions[i], {std::string(c.expression) + "; trace"})),
                      (Lines{c.expected[i]}))
                << c.expression << " in SWF " << int(versions[i]);
}

// Root places sprite 2 as "outer", which holds sprite 1 as "inner"; the root's variable v is 5.
// Then it traces what `path` reads.
Bytes NestedClipsReading(std::uint8_t version, const std::string& path) {
    SwfBuilder b(version, {0, 2000, 0, 2000}, 12, 1);
    TagList empty;
    empty.ShowFrame();
    empty.End();
    b.DefineSprite(1, 1, empty);
    TagList outer;
    outer.PlaceObject2(Placement::New(1, 1).WithName("inner"));
    outer.ShowFrame();
    outer.End();
    b.DefineSprite(2, 1, outer);
    b.PlaceObject2(Placement::New(1, 2).WithName("outer"));
    b.DoAction(Assemble("push \"v\", 5; setVariable; push \"" + path + "\"; getVariable; trace"));
    b.ShowFrame();
    b.End();
    return b.Build();
}

TEST(ObjectsGlobals, PathsReadAsTheReferenceParsesThem) {
    struct Case {
        std::uint8_t version;
        const char* path;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {7, "outer.inner._name", "inner"},
        {7, "outer/inner", "_level0.outer.inner"},
        // After a slash a dot belongs to the name: there is no clip "outer.inner".
        {7, "_level0/outer.inner._name", "undefined"},
        {7, "_level0.outer/inner._name", "inner"},
        // An empty step names nothing.
        {7, "outer//inner", "undefined"},
        // SWF 4 has no clip values and no dots in paths.
        {5, "outer", "_level0.outer"},
        {4, "outer", "undefined"},
        {4, "/:v", "5"},
        {4, "/.v", "undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(NestedClipsReading(c.version, c.path)), (Lines{c.expected}))
            << c.path << " in SWF " << int(c.version);
}

TEST(ObjectsGlobals, WatchersSeeInheritedValuesAndThrowingOnesClearTheProperty) {
    // p inherits v = "proto"; the watcher traces the old value, then returns or throws.
    const std::string setup =
        "push \"P\", 0; initObject; setVariable;"
        "push \"P\"; getVariable; push \"v\", \"proto\"; setMember;"
        "push \"p\", 0; initObject; setVariable;"
        "push \"p\"; getVariable; push \"__proto__\"; push \"P\"; getVariable; setMember;";
    const std::string returns =
        "function (name, old, now) { push \"old \", \"old\"; getVariable; add2; trace;"
        "  push \"now\"; getVariable; return }";
    const std::string throws = "function (name, old, now) { push \"no\"; throw }";
    const auto watch = [&](const std::string& watcher) {
        return setup + watcher +
               " push \"v\", 2, \"p\"; getVariable; push \"watch\"; callMethod; pop;";
    };
    EXPECT_EQ(TraceOf(ScriptMovie(
                  7, {watch(returns) + "push \"p\"; getVariable; push \"v\", \"own\"; setMember;"
                                       "push \"p\"; getVariable; push \"v\"; getMember; trace"})),
              (Lines{"old proto", "own"}));
    // The throw still sets v, to undefined, which hides the inherited value.
    EXPECT_EQ(TraceOf(ScriptMovie(
                  7, {watch(throws) +
                      "try r:1 { push \"p\"; getVariable; push \"v\", \"own\"; setMember }"
                      "catch { push \"caught\"; trace }"
                      "push \"p\"; getVariable; push \"v\"; getMember; typeOf; trace"})),
              (Lines{"caught", "undefined"}));
}

TEST(ObjectsGlobals, DeletingByPath) {
    struct Case {
        const char* path;
        Lines expected;  // what delete traces, then whether o.c.f is left
    };
    // o.c.f exists; o.t is the string "text".
    const std::string setup =
        "push \"o\", 0; initObject; setVariable; push \"o\"; getVariable; push \"c\", 0;"
        "initObject; setMember; push \"o\"; getVariable; push \"t\", \"text\"; setMember;"
        "push \"o.c.f\", 1; setVariable;";
    const std::vector<Case> cases = {
        {"o.c.f", {"true", "undefined"}},
        {"o:c.f", {"true", "undefined"}},
        {"o.c:f", {"true", "undefined"}},
        // A path through a primitive deletes nothing, and the player's log says why.
        {"o.t.f",
         {"Parameters of primitive types are no longer coerced into the required type - Object.",
          "false", "1"}},
        {"o.x.f", {"false", "1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            TraceOf(ScriptMovie(7, {setup + "push \"" + c.path +
                                    "\"; delete2; trace; push \"o.c.f\"; getVariable; trace"})),
            c.expected)
            << c.path;
}

TEST(ObjectsGlobals, TargetPathOfDisplayObjectsOnly) {
    const std::string makeField =
        "push 20, 100, 0, 0, 1, \"field\", 6, \"this\"; getVariable;"
        "push \"createTextField\"; callMethod; pop;";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"push \"field\"; getVariable", "_level0.field"},
        {"push \"field\"", "undefined"},
        {"push 0; initObject", "undefined"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(7, {makeField + value + "; targetPath; trace"})),
                  (Lines{expected}))
            << value;
}

}  // namespace
