// Names, paths and properties as scripts reach them: case before SWF 7 beyond ASCII, level
// names and trailing dots in paths, `var` of a path, references to removed clips that were
// renamed, the targets of getProperty and setProperty, the player settings setProperty
// changes, scales, turns and visibility as each version reads them back, warnings of `new`
// without a constructor, method calls without a name, watchers of
// getter and setter properties, and the points BitmapData.hitTest accepts.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// Creates the empty clip `name` at `depth` on the root and keeps it in the variable `var`.
std::string MakeClip(const std::string& var, const std::string& name, int depth) {
    return "push \"" + var + "\", " + std::to_string(depth) + ", \"" + name +
           "\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; callMethod;"
           "defineLocal;";
}

TEST(PathsProperties, NamesIgnoreCaseBeforeSwf7ByThePlayersTables) {
    struct Case {
        std::uint8_t version;
        std::string written, read, expected;
    } cases[] = {
        {6, "Ä", "ä", "x"},
        {6, "Ӥ", "ӥ", "x"},
        // Title case, upper and lower of one letter are one name.
        {6, "ǳǲǱ", "ǱǱǱ", "x"},
        {6, "ǳǲǱ", "ǲǲǲ", "x"},
        // Letters younger than the player's tables have no other case.
        {6, "Ⱥ", "ⱥ", "undefined"},
        {6, "ϸ", "Ϸ", "undefined"},
        {6, "MiXeD", "mixed", "x"},
        {7, "Ä", "ä", "undefined"},
        {7, "Ä", "Ä", "x"},
    };
    for (const Case& c : cases) {
        const auto movie = ScriptMovie(c.version, {"push \"o\", 0; initObject; defineLocal;"
                                                   "push \"o\"; getVariable; push \"" +
                                                   c.written +
                                                   "\", \"x\"; setMember;"
                                                   "push \"o\"; getVariable; push \"" +
                                                   c.read + "\"; getMember; trace"});
        EXPECT_EQ(TraceOf(movie), Lines{c.expected})
            << int(c.version) << " " << c.written << " / " << c.read;
    }
}

TEST(PathsProperties, ChildClipsAndEnumerationIgnoreCaseBeyondAscii) {
    const auto movie = ScriptMovie(
        6, {MakeClip("c", "clipÄǲ", 1) +
            "push \"_root\"; getVariable; push \"CLIPäǳ\"; getMember; trace;"
            // Two spellings of one name are one property: for..in lists it once.
            "push \"o\", 0; initObject; defineLocal;"
            "push \"o\"; getVariable; push \"Ä\", 1; setMember;"
            "push \"o\"; getVariable; push \"ä\", 2; setMember;"
            "push \"o\"; getVariable; enumerate2;"
            "next: storeRegister 0; push null; equals2; if done; push r:0; trace; jump next;"
            "done: push \"o\"; getVariable; push \"Ä\"; getMember; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"_level0.clipÄǲ", "Ä", "2"}));
}

TEST(PathsProperties, LevelNamesAndTrailingDotsInPaths) {
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"_level0", "_level0"},
        // The level's number is read as far as digits go.
        {"_level0undefined", "_level0"},
        {"_level00", "_level0"},
        {"_level0.clip", "_level0.clip"},
        {"_level0.clipundefined", "undefined"},
        {"_level1x", "undefined"},
        {"_level", "undefined"},
        {"_levelx", "undefined"},
        // A path ending in a dot names no variable, unlike one ending in a colon.
        {"_level0.", "undefined"},
        {"clip.", "undefined"},
        {"_level0.clip:", "_level0.clip"},
    };
    for (const Case& c : cases) {
        const auto movie = ScriptMovie(
            9, {MakeClip("c", "clip", 1) + "push \"" + c.path + "\"; getVariable; trace"});
        EXPECT_EQ(TraceOf(movie), Lines{c.expected}) << c.path;
    }
}

TEST(PathsProperties, VarOfPathDeclaresWhereThePathLeadsOutsideFunctions) {
    const std::string rootA = "push \"_root\"; getVariable; push \"a\"; getMember; trace";
    struct Case {
        std::string code;
        Lines expected;
    } cases[] = {
        {"push \"/:a\", \"A\"; defineLocal;" + rootA, {"A"}},
        {"push \"_root.a\", \"A\"; defineLocal;" + rootA, {"A"}},
        // Inside `with` too; a path that leads nowhere declares nothing.
        {"push \"o\", 0; initObject; defineLocal; push \"o\"; getVariable;"
         "with { push \"/:a\", \"A\"; defineLocal }" +
             rootA,
         {"A"}},
        {"push \"/nope/:a\", \"A\"; defineLocal;"
         "push \"_root\"; getVariable; push \"/nope/:a\"; getMember; trace",
         {"undefined"}},
        // A declaration without a value keeps what the place has.
        {"push \"_root.a\", \"A\"; defineLocal; push \"/:a\"; defineLocal2;" + rootA, {"A"}},
        {"push \"/:a\"; defineLocal2; push \"a\", 1, \"_root\"; getVariable;"
         "push \"hasOwnProperty\"; callMethod; trace",
         {"true"}},
        // In a function the name stays whole, in its locals, under tellTarget too; a function
        // called from those locals runs on them.
        {"function h() { push \"this\"; getVariable; push \"/:a\"; getMember; trace }"
         "function f() { push \"k\", \"h\"; getVariable; defineLocal; setTarget \"_root\";"
         "  push \"/:a\", \"A\"; defineLocal; setTarget \"\"; push 0, \"k\"; callFunction;"
         "  pop }"
         "push 0, \"f\"; callFunction; pop;" +
             rootA,
         {"A", "undefined"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TraceOf(ScriptMovie(6, {c.code})), c.expected) << c.code;
}

TEST(PathsProperties, RemovedClipReferenceFollowsThePathItWasMadeAt) {
    // The clip made as "a" is renamed "b", then removed; a new clip then stands at one of the
    // two paths.
    struct Case {
        std::string newName, expected;
    } cases[] = {
        {"a", "_level0.a"},
        {"b", ""},
    };
    for (const Case& c : cases) {
        const auto movie = ScriptMovie(
            7, {MakeClip("c", "a", 1) +
                "push \"c\"; getVariable; push \"_name\", \"b\"; setMember;"
                "push \"c\"; getVariable; trace;"
                "push 0, \"c\"; getVariable; push \"removeMovieClip\"; callMethod; pop;" +
                MakeClip("d", c.newName, 2) +
                "push \"[\"; push \"c\"; getVariable; add2; push \"]\"; add2; trace"});
        EXPECT_EQ(TraceOf(movie), (Lines{"_level0.b", "[" + c.expected + "]"})) << c.newName;
    }
}

TEST(PathsProperties, GetAndSetPropertyPathsNameClipsNotVariables) {
    // `alias` is a global variable holding the clip `mc`; the paths of getProperty and
    // setProperty do not read it, while a dotted variable path does.
    const auto movie = ScriptMovie(
        7, {MakeClip("mc", "mc", 1) +
            "push \"_global\"; getVariable; push \"alias\", \"mc\"; getVariable; setMember;"
            "push \"mc\"; getVariable; push \"_x\", 7; setMember;"
            "push \"alias\", 0; getProperty; trace;"
            "push \"mc\", 0; getProperty; trace;"
            "push \"alias._x\"; getVariable; trace;"
            "push \"alias\", 1, 9; setProperty;"
            "push \"mc\"; getVariable; push \"_y\"; getMember; trace;"
            // The clip itself, not a path, still works.
            "push \"alias\"; getVariable; push 0; getProperty; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"undefined", "7", "7", "0", "7"}));
}

// setProperty of the root's property `index` to what `value` pushes, then its value read back.
std::string SetThenGet(int index, const std::string& value) {
    const std::string at = "push \"_level0\", " + std::to_string(index);
    return at + "; " + value + "; setProperty; " + at + "; getProperty; trace;";
}

TEST(PathsProperties, SetPropertyOfPlayerSettingsAndNames) {
    constexpr int kX = 0, kName = 13, kHighQuality = 16, kFocusRect = 17, kSoundBufTime = 18,
                  kQuality = 19;
    // An object whose valueOf and toString trace and give `result`.
    const auto object = [](const std::string& result) {
        return "push \"o\", 0; initObject; setVariable;"
               "push \"o\"; getVariable; push \"valueOf\";"
               "function () { push \"valueOf\"; trace; push " +
               result +
               "; return } setMember;"
               "push \"o\"; getVariable; push \"toString\";"
               "function () { push \"toString\"; trace; push " +
               result + "; return } setMember;";
    };
    struct Case {
        std::uint8_t version;
        std::string script;
        Lines expected;
    } cases[] = {
        // Quality 0 is low, 2 and above best, anything else high; _quality names the same.
        {7,
         SetThenGet(kHighQuality, "push 2") + SetThenGet(kQuality, "push \"junk\""),
         {"2", "BEST"}},
        {7,
         SetThenGet(kHighQuality, "push -5") + SetThenGet(kQuality, "push \"LOW\""),
         {"1", "LOW"}},
        {5,
         SetThenGet(kHighQuality, "push 0") + SetThenGet(kHighQuality, "push \"x\""),
         {"0", "0"}},
        // The focus rectangle is a flag, a number before SWF 6; an object turns it off
        // without being asked for its value.
        {7, SetThenGet(kFocusRect, "push 2"), {"true"}},
        {5, SetThenGet(kFocusRect, "push -5"), {"1"}},
        {7, object("1") + SetThenGet(kFocusRect, "push \"o\"; getVariable"), {"false"}},
        // The sound buffer keeps whole seconds; past 32 bits it wraps to the lowest.
        {7, SetThenGet(kSoundBufTime, "push 1.5"), {"1"}},
        {7, SetThenGet(kSoundBufTime, "push 1, 0; divide"), {"-2147483648"}},
        {5, SetThenGet(kSoundBufTime, "push undefined"), {"5"}},
        // A name is the object's toString when that gives a string.
        {7, object("\"n\"") + SetThenGet(kName, "push \"o\"; getVariable"), {"toString", "n"}},
        {7,
         object("2") + SetThenGet(kName, "push \"o\"; getVariable"),
         {"toString", "[type Object]"}},
        {5, SetThenGet(kName, "push 0, 0; divide"), {"NaN"}},
        {7, SetThenGet(kName, "push 0, 0; divide"), {"0"}},
        // undefined and null move nothing, in any version.
        {5,
         SetThenGet(kX, "push 3") + SetThenGet(kX, "push undefined") + SetThenGet(kX, "push null"),
         {"3", "3", "3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(c.version, {c.script})), c.expected)
            << int(c.version) << " " << c.script;
}

TEST(PathsProperties, ScaleTurnAndVisibilityReadBackByVersion) {
    constexpr int kXScale = 2, kYScale = 3, kVisible = 7, kRotation = 10;
    struct Case {
        std::uint8_t version;
        std::string script;
        Lines expected;
    } cases[] = {
        // Scales are kept in 16.16 fixed point cut toward zero; SWF 4 reads them from the
        // matrix without their sign, later versions read back what was set.
        {4,
         SetThenGet(kXScale, "push 2") + SetThenGet(kXScale, "push -5") +
             SetThenGet(kYScale, "push 1.5"),
         {"1.9989013671875", "4.998779296875", "1.49993896484375"}},
        {5, SetThenGet(kXScale, "push 2") + SetThenGet(kXScale, "push -5"), {"2", "-5"}},
        // SWF 4 reads the turn from the matrix: a quarter turn, and no size at all, read 90.
        {4, SetThenGet(kRotation, "push -90") + SetThenGet(kRotation, "push 90"), {"-90", "90"}},
        {4,
         SetThenGet(kXScale, "push 0") + SetThenGet(kYScale, "push 0") +
             SetThenGet(kRotation, "push 30"),
         {"0", "0", "90"}},
        {5,
         SetThenGet(kXScale, "push 0") + SetThenGet(kYScale, "push 0") +
             SetThenGet(kRotation, "push 30"),
         {"0", "0", "30"}},
        // Visibility is a number in SWF 4.
        {4, SetThenGet(kVisible, "push 0") + SetThenGet(kVisible, "push 2"), {"0", "1"}},
        {5, SetThenGet(kVisible, "push 0") + SetThenGet(kVisible, "push 2"), {"false", "true"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(c.version, {c.script})), c.expected)
            << int(c.version) << " " << c.script;
}

TEST(PathsProperties, ScriptTurnsLeaveWholeMatrixEntries) {
    // A quarter turn set through _rotation reads back as exact zeros and ones in the matrix.
    const auto movie =
        ScriptMovie(8, {"push \"_level0\", 10, 90; setProperty;"
                        "push \"m\", \"_level0\"; getVariable; push \"transform\"; getMember;"
                        "push \"matrix\"; getMember; setVariable;"
                        "push \"m\"; getVariable; push \"a\"; getMember; trace;"
                        "push \"m\"; getVariable; push \"b\"; getMember; trace;"
                        "push \"m\"; getVariable; push \"c\"; getMember; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"0", "1", "-1"}));
}

TEST(PathsProperties, NewOfNoFunctionWarnsAmongTracesUpToTheLimit) {
    // SWF 4 code sees no globals, so Object is no constructor there; later code stays quiet.
    EXPECT_EQ(TraceOf(ScriptMovie(4, {"push 0, \"Object\"; newObject; pop"})),
              Lines{"Warning: Object is not a function"});
    EXPECT_EQ(TraceOf(ScriptMovie(7, {"push 0, \"Nothing\"; newObject; pop"})), Lines{});
    // 102 failures: 100 warnings, then one saying so, then silence.
    const auto movie =
        ScriptMovie(4, {"push 0; storeRegister 1; pop;"
                        "again: push 0, \"Nothing\"; newObject; pop;"
                        "push r:1; increment; storeRegister 1; push 102; less; if again"});
    Lines expected(100, "Warning: Nothing is not a function");
    expected.push_back("Warning: Reached warning limit of 100");
    EXPECT_EQ(TraceOf(movie), expected);
}

// A member read from a variable holding null, right after the variable is read, warns with the
// variable's name. Undefined does not warn; null reached without a variable read just before
// has no name to give and reads quietly.
TEST(PathsProperties, MemberOfANullVariableWarnsWithItsName) {
    const auto movie = ScriptMovie(
        8, {"push \"i\", null; setVariable; push \"u\", undefined; setVariable;"
            "push \"i\"; getVariable; push \"prototype\"; getMember; trace;"
            "push \"u\"; getVariable; push \"prototype\"; getMember; trace;"
            "push null, \"x\"; getMember; trace;"
            "push \"i\"; getVariable; push 1; pop; push \"x\"; getMember; trace;"
            "push \"o\", 0; initObject; setVariable;"
            "push \"o\"; getVariable; push \"a\", null; setMember;"
            "push \"o\"; getVariable; push \"a\"; getMember; push \"y\"; getMember; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"Warning: 'i' has no property 'prototype'", "undefined",
                                     "undefined", "undefined", "undefined", "undefined"}));
}

TEST(PathsProperties, MethodCallWithoutNameCallsTheObjectWithoutThis) {
    const std::string define =
        "function f() { push \"this\"; getVariable; typeOf; trace }"
        "push \"o\", 0; initObject; defineLocal;"
        "push \"o\"; getVariable; push \"f\", \"f\"; getVariable; setMember;";
    struct Case {
        std::string call, expected;
    } cases[] = {
        {"push 0, \"f\"; getVariable; push \"\"; callMethod; pop", "undefined"},
        {"push 0, \"f\"; getVariable; push undefined; callMethod; pop", "undefined"},
        // A bare call runs on the timeline, a named method on its object.
        {"push 0, \"f\"; callFunction; pop", "movieclip"},
        {"push 0, \"o\"; getVariable; push \"f\"; callMethod; pop", "object"},
    };
    for (const Case& c : cases) {
        const auto movie = ScriptMovie(7, {define + c.call});
        EXPECT_EQ(TraceOf(movie), Lines{c.expected}) << c.call;
    }
}

TEST(PathsProperties, WatcherOfGetterSetterPropertyGivesItsStoredValue) {
    // The watcher traces old -> new and returns new + 1; the setter traces what it gets.
    const std::string script =
        "push \"o\", 0; initObject; defineLocal;"
        "function w(n, old, v) { push \"old\"; getVariable; push \" -> \"; add2;"
        "  push \"v\"; getVariable; add2; trace; push \"v\"; getVariable; push 1; add2;"
        "  return }"
        "function g() { push 5; return }"
        "function s(v) { push \"set \"; push \"v\"; getVariable; add2; trace }"
        "push \"w\"; getVariable; push \"v\", 2, \"o\"; getVariable; push \"watch\";"
        "callMethod; pop;"
        // Making the property runs the watcher; what it returns is stored, no setter runs.
        "push \"s\"; getVariable; push \"g\"; getVariable; push \"v\", 3, \"o\"; getVariable;"
        "push \"addProperty\"; callMethod; trace;"
        "push \"o\"; getVariable; push \"v\", 10; setMember;"
        // Such a property keeps its watcher.
        "push \"v\", 1, \"o\"; getVariable; push \"unwatch\"; callMethod; trace;"
        "push \"o\"; getVariable; push \"v\", 4; setMember;"
        "push \"o\"; getVariable; push \"v\"; getMember; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(7, {script})),
              (Lines{"undefined -> undefined", "true", "NaN -> 10", "set 11", "false", "11 -> 4",
                     "set 5", "5"}));
}

TEST(PathsProperties, BitmapHitTestTakesOnlyOwnCoordinatesAsItsFirstPoint) {
    // hitTest(point, 0, bmd) with the point's x and y its own or inherited.
    const std::string bitmap =
        "push \"b\", 2, 2, 2, \"flash\"; getVariable; push \"display\"; getMember;"
        "push \"BitmapData\"; newMethod; defineLocal;";
    const std::string own = "push \"x\", 0, \"y\", 0, 2; initObject";
    const std::string inherited = "push \"__proto__\"; " + own + "; push 1; initObject";
    struct Case {
        std::string point, expected;
    } cases[] = {
        {own, "true"},
        {inherited, "-2"},
    };
    for (const Case& c : cases) {
        const auto movie =
            ScriptMovie(8, {bitmap + "push \"b\"; getVariable; push 0; " + c.point +
                            "; push 3, \"b\"; getVariable; push \"hitTest\"; callMethod; trace"});
        EXPECT_EQ(TraceOf(movie), Lines{c.expected}) << c.point;
    }
}

}  // namespace
