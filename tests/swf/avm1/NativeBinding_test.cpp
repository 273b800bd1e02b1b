// Built-in constructors binding objects to their kind: a plain object that a built-in's
// constructor runs on (through super()) becomes one of its kind, once; `new` of a class built
// on a built-in gives a plain object until its constructor calls super(); super finds the class
// above along `this`'s prototype chain when it is called; __proto__ = null cuts the chain.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

// become(K, a), called on an object: gives it a new prototype whose class is K (after the
// function started), then runs super(a) and returns what it gives.
constexpr const char* kBecome =
    "function become(K, a) {"
    "  push \"this\"; getVariable; push \"__proto__\";"
    "  push \"__proto__\", \"K\"; getVariable; push \"prototype\"; getMember;"
    "  push \"__constructor__\", \"K\"; getVariable; push 2; initObject; setMember;"
    "  push \"a\"; getVariable; push 1, \"super\"; getVariable; push undefined; callMethod;"
    "  return"
    "}";

// Leaves become.call(object, K, a) on the stack; each is code that pushes it.
std::string Become(const std::string& object, const std::string& kind, const std::string& arg) {
    return arg + ";" + kind + ";" + object +
           "; push 3, \"become\"; getVariable; push \"call\"; callMethod;";
}

// A new plain object in `o`, then trace(become.call(o, K, a)).
std::string BecomeO(const std::string& kind, const std::string& arg) {
    return "push \"o\", 0; initObject; setVariable;" +
           Become("push \"o\"; getVariable", kind, arg) + "trace;";
}

// Traces o.name(), without arguments.
std::string CallOnO(const std::string& name) {
    return "push 0, \"o\"; getVariable; push \"" + name + "\"; callMethod; trace;";
}

const std::string kDate = "push \"Date\"; getVariable";
const std::string kFilters = "push \"flash\"; getVariable; push \"filters\"; getMember;";

TEST(NativeBinding, SuperMakesAPlainObjectItsBuiltInsKind) {
    struct Case {
        std::string script;
        Lines expected;
    };
    // Then become.call(o, Date, 4), which leaves o as it is unless it was still plain.
    const std::string thenDate = Become("push \"o\"; getVariable", kDate, "push 4") + "pop;";
    const Case cases[] = {
        // Number and Boolean give back the primitive; the object then has it as its value.
        {BecomeO("push \"Number\"; getVariable", "push 5") +
             "push \"o\"; getVariable; push 1; add2; trace;" + CallOnO("toString"),
         {"5", "6", "5"}},
        {BecomeO("push \"Boolean\"; getVariable", "push 1") + CallOnO("valueOf"), {"true", "true"}},
        // A String object gets its length.
        {BecomeO("push \"String\"; getVariable", "push \"abc\"") +
             "push \"o\"; getVariable; push \"length\"; getMember; trace;" + CallOnO("toUpperCase"),
         {"abc", "3", "ABC"}},
        // Date and ColorTransform give back the object, now one of theirs.
        {BecomeO(kDate, "push 86400000") + CallOnO("getTime") + CallOnO("getUTCDate"),
         {"Fri Jan 2 00:00:00 GMT+0000 1970", "86400000", "2"}},
        {BecomeO("push \"flash\"; getVariable; push \"geom\"; getMember;"
                 "push \"ColorTransform\"; getMember",
                 "push 2") +
             "push \"o\"; getVariable; push \"redMultiplier\"; getMember; trace;",
         {"(redMultiplier=2, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, "
          "redOffset=0, greenOffset=0, blueOffset=0, alphaOffset=0)",
          "2"}},
        // A filter gives back the object, now a filter with the arguments given and the
        // defaults for the rest; it is no date afterwards.
        {BecomeO(kFilters + "push \"BlurFilter\"; getMember", "push 10") +
             "push \"o\"; getVariable; push \"blurX\"; getMember; trace;"
             "push \"o\"; getVariable; push \"blurY\"; getMember; trace;" +
             thenDate + CallOnO("getTime"),
         {"[object Object]", "10", "4", "undefined"}},
        {BecomeO(kFilters + "push \"DisplacementMapFilter\"; getMember", "push undefined") +
             "push \"o\"; getVariable; push \"mapPoint\"; getMember; trace;"
             "push \"o\"; getVariable; push \"mode\"; getMember; trace;",
         {"[object Object]", "(x=0, y=0)", "wrap"}},
        // An object is bound once: Date leaves the number alone.
        {BecomeO("push \"Number\"; getVariable", "push 5") + thenDate + CallOnO("getTime") +
             "push \"o\"; getVariable; push 1, \"Number\"; getVariable;"
             "push \"prototype\"; getMember; push \"valueOf\"; getMember;"
             "push \"call\"; callMethod; trace",
         {"5", "undefined", "5"}},
        // An array keeps its elements as the object's own properties and counts its length:
        // writing past the end lengthens it, concat takes its elements, a shorter length cuts
        // elements off.
        {BecomeO("push \"Array\"; getVariable", "push \"x\"") +
             "push \"y\", 1, \"o\"; getVariable; push \"push\"; callMethod; trace;"
             "push \"o\"; getVariable; push \"3\", \"z\"; setMember;"
             "push \"o\"; getVariable; push \"length\"; getMember; trace;"
             "push \"o\"; getVariable; push 1, 0; initArray; push \"concat\"; callMethod;"
             "push \"length\"; getMember; trace;"
             "push \"o\"; getVariable; push \"length\", 1; setMember;"
             "push \"o\"; getVariable; push \"1\"; getMember; trace;" +
             CallOnO("toString"),
         {"x", "2", "4", "4", "undefined", "x"}},
        // Function gives back its argument and binds nothing: the object can still be a date.
        {BecomeO("push \"Function\"; getVariable", "push \"f\"") + thenDate + CallOnO("getTime"),
         {"f", "4"}},
        // Sound keeps its state in properties; bound all the same, it is no date afterwards.
        {BecomeO("push \"Sound\"; getVariable", "push undefined") + thenDate + CallOnO("getTime"),
         {"[object Object]", "undefined"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(8, {kBecome + c.script})), c.expected) << c.script;
}

// Whether what an expression makes is bound already: Date, run on it, makes a plain object a
// date (getTime gives 4) and leaves a bound one as it is.
TEST(NativeBinding, WhichObjectsAreBound) {
    struct Case {
        const char* make;  // code pushing the object
        const char* time;
    };
    const Case cases[] = {
        {"push 0; initObject", "4"},
        {"push 0; initArray", "undefined"},
        {"push \"x\", 1, \"String\"; newObject", "undefined"},
        {"push 0, \"Error\"; newObject", "4"},
        {"push 0, \"flash\"; getVariable; push \"geom\"; getMember; push \"Point\"; newMethod",
         "4"},
        {"push 0, \"LoadVars\"; newObject", "undefined"},
        {"push 0, \"TextField\"; newObject", "undefined"},
        // Player objects that do nothing here are bound all the same.
        {"push 0, \"Button\"; newObject", "undefined"},
        {"push 0, \"flash\"; getVariable; push \"net\"; getMember; push \"FileReference\";"
         "newMethod",
         "undefined"},
        // A text snapshot is the player's own only when made of one movie clip.
        {"push \"_root\"; getVariable; push 1, \"TextSnapshot\"; newObject", "undefined"},
        {"push 4, \"_root\"; getVariable; push 2, \"TextSnapshot\"; newObject", "4"},
        {"push 0, \"TextSnapshot\"; newObject", "4"},
    };
    for (const Case& c : cases) {
        const std::string script =
            std::string(kBecome) + "push \"o\";" + c.make + "; setVariable;" +
            Become("push \"o\"; getVariable", kDate, "push 4") + "pop;" + CallOnO("getTime");
        EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), Lines{c.time}) << c.make;
    }
}

// A class built on Date whose constructor never calls super() makes plain objects; one that
// does makes dates. A class built on Array gets the elements its super() call passes.
TEST(NativeBinding, NewOfAClassBuiltOnABuiltInBindsOnlyThroughSuper) {
    const std::string script =
        "function Plain() {}"
        "function Dated() { push 3, 1, \"super\"; getVariable; push undefined; callMethod; pop }"
        "push \"Plain\"; getVariable; push \"Date\"; getVariable; extends;"
        "push \"Dated\"; getVariable; push \"Date\"; getVariable; extends;"
        "push 0, 0, \"Plain\"; newObject; push \"getTime\"; callMethod; trace;"
        "push 0, 0, \"Dated\"; newObject; push \"getTime\"; callMethod; trace;"
        "push 0, \"Plain\"; newObject; push \"Date\"; getVariable; instanceOf; trace;"
        "function Listed() { push 3, 2, 1, 3, \"super\"; getVariable; push undefined;"
        "  callMethod; pop }"
        "push \"Listed\"; getVariable; push \"Array\"; getVariable; extends;"
        "push \"-\", 1, 0, \"Listed\"; newObject; push \"join\"; callMethod; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"undefined", "3", "true", "1-2-3"}));
}

// Classes built on BitmapData and on a filter: super() with the constructor's arguments makes
// the new object a bitmap of that size, a filter with those settings, and gives it back.
TEST(NativeBinding, ClassesBuiltOnBitmapsAndFiltersBindThroughSuper) {
    const std::string script =
        "function Picture() { push 30, 20, 2, \"super\"; getVariable; push undefined;"
        "  callMethod; push \"this\"; getVariable; strictEquals; trace }"
        "push \"Picture\"; getVariable; push \"flash\"; getVariable; push \"display\";"
        "getMember; push \"BitmapData\"; getMember; extends;"
        "function Blur() { push 7, 1, \"super\"; getVariable; push undefined; callMethod; pop }"
        "push \"Blur\"; getVariable; push \"flash\"; getVariable; push \"filters\";"
        "getMember; push \"BlurFilter\"; getMember; extends;"
        "push \"p\", 0, \"Picture\"; newObject; setVariable;"
        "push \"p\"; getVariable; push \"width\"; getMember; trace;"
        "push \"p\"; getVariable; push \"height\"; getMember; trace;"
        "push 3, 2, 2, \"p\"; getVariable; push \"getPixel\"; callMethod; trace;"
        "push \"b\", 0, \"Blur\"; newObject; setVariable;"
        "push \"b\"; getVariable; push \"blurX\"; getMember; trace;"
        "push \"b\"; getVariable; push \"quality\"; getMember; trace;"
        "push 0, \"b\"; getVariable; push \"clone\"; callMethod; push \"blurX\"; getMember;"
        "trace";
    // getPixel of the default fill, opaque white, gives its colour without alpha.
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})),
              (Lines{"true", "20", "30", "16777215", "7", "1", "7"}));
}

// A Color keeps its prototype against writes until ASSetPropFlags clears the lock.
TEST(NativeBinding, ColorObjectsHaveAReadOnlyProto) {
    const std::string script =
        "push \"c\", 0, \"Color\"; newObject; setVariable;"
        "push \"c\"; getVariable; push \"__proto__\", null; setMember;"
        "push \"c\"; getVariable; push \"__proto__\"; getMember;"
        "push \"Color\"; getVariable; push \"prototype\"; getMember; strictEquals; trace;"
        "push 4, 0, \"__proto__\", \"c\"; getVariable; push 4, \"ASSetPropFlags\";"
        "callFunction; pop;"
        "push \"c\"; getVariable; push \"__proto__\", null; setMember;"
        "push \"c\"; getVariable; push \"__proto__\"; getMember; trace;"
        "push \"c\"; getVariable; push \"getRGB\"; getMember; typeOf; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"true", "null", "undefined"}));
}

TEST(NativeBinding, NullProtoCutsTheChainAndReadsBack) {
    const std::string script =
        "push \"o\", 0; initObject; setVariable;"
        "push \"o\"; getVariable; push \"__proto__\", null; setMember;"
        "push \"o\"; getVariable; push \"__proto__\"; getMember; push null; strictEquals; trace;"
        "push \"o\"; getVariable; push \"toString\"; getMember; typeOf; trace;"
        "push \"o\"; getVariable; push \"__proto__\", 5; setMember;"
        "push \"o\"; getVariable; push \"__proto__\"; getMember; trace;"
        "push \"o\"; getVariable; push \"hasOwnProperty\"; getMember; typeOf; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"true", "undefined", "5", "undefined"}));
}

}  // namespace
