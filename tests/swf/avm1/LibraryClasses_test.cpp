// The library classes (Date, flash.geom, the player's objects), each case a one-frame movie
// whose trace output is worked out from the reference player's rules.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

// One script case: the action listing for a single frame and the trace lines it must print, in
// order.
struct Case {
    std::string listing;
    Lines expected;
};

// `version` becomes the SWF version of every movie built here. The Date and AsBroadcaster tests
// pass 7; the flash.geom and player-object tests pass 8. A failing case prints its whole listing,
// so a maintainer can tell which case failed.
void RunCases(std::uint8_t version, const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(version, {c.listing})), c.expected) << c.listing;
}

// `new flash.geom.<name>(...)` with the arguments already pushed (last first) and counted.
std::string NewGeom(const std::string& name) {
    // This looks up flash.geom through getVariable and getMember, then constructs with newMethod,
    // which takes the argument count and arguments already on the stack. For example, "push 2, 1,
    // 2;" followed by NewGeom("Point") gives count 2, x=1 and y=2, which traces as (x=1, y=2).
    return "push \"flash\"; getVariable; push \"geom\"; getMember; push \"" + name +
           "\"; newMethod;";
}

// Calls method `name` of the object in register `reg` with `count` arguments already pushed.
std::string CallOn(int reg, const std::string& name, int count) {
    // This pushes the count, then register `reg`, then the method name, which is the order
    // callMethod pops them. For example, CallOn(1, "getTime", 0) yields "push 0, r:1, \"getTime\";
    // callMethod;".
    return "push " + std::to_string(count) + ", r:" + std::to_string(reg) + ", \"" + name +
           "\"; callMethod;";
}

// Arguments are pushed last first. In case two, 2000, 11, 31, 23, 59, 59, 999 is Dec 31 2000
// 23:59:59.999, one ms before 978307200000, and that day was a Sunday (0). In case three, year -1
// becomes 1899; month -2 steps back to Nov 1898; day -3 gives Oct 28; the negative time fields
// then pull the date to Oct 27. So getYear gives 1898-1900 = -2. Date.UTC(1, 2) is March 1 1901. A
// value of -500 ms lands at 1969-12-31 23:59:59.500.
TEST(LibraryClasses, DateCalendarInUtc) {
    RunCases(
        7,
        {
            {"push 0, 1, \"Date\"; newObject; trace", {"Thu Jan 1 00:00:00 GMT+0000 1970"}},
            // Fields in local time, which is UTC here; 2001-01-01 is 978307200000.
            {"push 999, 59, 59, 23, 31, 11, 2000, 7, \"Date\"; newObject; storeRegister 1; pop;" +
                 CallOn(1, "getTime", 0) + "trace;" + CallOn(1, "getDay", 0) + "trace",
             {"978307199999", "0"}},
            // Years below 100 count from 1900 and months roll over into years.
            {"push -7, -6, -5, -4, -3, -2, -1, 7, \"Date\"; newObject; storeRegister 1; pop;" +
                 CallOn(1, "getFullYear", 0) + "trace;" + CallOn(1, "getMonth", 0) + "trace;" +
                 CallOn(1, "getDate", 0) + "trace;" + CallOn(1, "getYear", 0) + "trace",
             {"1898", "9", "27", "-2"}},
            {"push 1, 1, \"Date\"; getVariable; push \"UTC\"; callMethod; trace;"
             "push 2, 1, 2, \"Date\"; getVariable; push \"UTC\"; callMethod; trace",
             {"undefined", "-2172355200000"}},
            {"push -500, 1, \"Date\"; newObject; storeRegister 1; pop;" +
                 CallOn(1, "getUTCFullYear", 0) + "trace;" + CallOn(1, "getUTCMilliseconds", 0) +
                 "trace;" + CallOn(1, "getUTCSeconds", 0) + "trace",
             {"1969", "500", "59"}},
        });
}

// setUTCHours(25) on the epoch gives 25 * 3600000 = 90000000, which is January 2. setMonth(0, 30)
// sets day 30 of January. setYear(99) follows the under-100 rule and gives 1999.
TEST(LibraryClasses, DateSettersAndInvalidDates) {
    RunCases(
        7, {
               // Hours past 23 carry into the next day; the setter returns the new time.
               {"push 0, 1, \"Date\"; newObject; storeRegister 1; pop; push 25;" +
                    CallOn(1, "setUTCHours", 1) + "trace;" + CallOn(1, "getUTCDate", 0) + "trace",
                {"90000000", "2"}},
               {"push 0, 1, \"Date\"; newObject; storeRegister 1; pop; push 30, 0;" +
                    CallOn(1, "setMonth", 2) + "pop; push r:1; trace",
                {"Fri Jan 30 00:00:00 GMT+0000 1970"}},
               // A setter without arguments, or a NaN field, leaves an invalid date (the month
               // setters alone read a missing month as January).
               {"push 0, 1, \"Date\"; newObject; storeRegister 1; pop;" + CallOn(1, "setDate", 0) +
                    "trace; push r:1; trace;" + CallOn(1, "getHours", 0) + "trace",
                {"NaN", "Invalid Date", "NaN"}},
               {"push 2000, 1, \"Date\"; newObject; storeRegister 1; pop; push 99;" +
                    CallOn(1, "setYear", 1) + "pop;" + CallOn(1, "getFullYear", 0) + "trace",
                {"1999"}},
           });
}

// Date with no arguments reads the movie clock, which starts from one fixed instant. This trace
// gives Feb 3 2001, because getUTCMonth counts from 0. Date called as a function returns a string
// rather than an object.
TEST(LibraryClasses, DateNowIsTheMovieClockFromAFixedInstant) {
    // Without input from outside, the same movie sees the same date on every run.
    const auto movie = ScriptMovie(
        7, {"push 0, \"Date\"; newObject; storeRegister 1; pop;" + CallOn(1, "getUTCFullYear", 0) +
            "trace;" + CallOn(1, "getUTCMonth", 0) + "trace;" + CallOn(1, "getUTCDate", 0) +
            "trace; push 0, \"Date\"; callFunction; typeOf; trace"});
    EXPECT_EQ(TraceOf(movie), (Lines{"2001", "1", "3", "string"}));
    // Two separate loads of the same bytes must print the same lines, which shows no wall-clock
    // time leaks in.
    EXPECT_EQ(TraceOf(movie), TraceOf(movie));
}

// add returns a new point, so register 1 still holds (1, 2). The length of (3, 4) is 5. distance
// from (100, 200) to (-100, 200) is 200. In the Rectangle case, right is x+width = 10+30 = 40.
// contains(15, 25) lies inside x 10..40 and y 20..60. contains(50, 15) lies outside both ranges.
TEST(LibraryClasses, PointAndRectangle) {
    RunCases(
        8, {
               {"push 2, 1, 2;" + NewGeom("Point") + "trace; push 0;" + NewGeom("Point") + "trace",
                {"(x=1, y=2)", "(x=0, y=0)"}},
               {"push 2, 1, 2;" + NewGeom("Point") + "storeRegister 1; pop; push 4, 3, 2;" +
                    NewGeom("Point") + "" + CallOn(1, "add", 1) + "trace; push r:1; trace",
                {"(x=4, y=6)", "(x=1, y=2)"}},
               {"push 4, 3, 2;" + NewGeom("Point") + "push \"length\"; getMember; trace", {"5"}},
               {"push 200, 100, 2;" + NewGeom("Point") + "push 200, -100, 2;" + NewGeom("Point") +
                    "push 2, \"flash\"; getVariable; push \"geom\"; getMember; push \"Point\"; "
                    "getMember;"
                    "push \"distance\"; callMethod; trace",
                {"200"}},
               // A point without a length stays as it is.
               {"push 100, undefined, 2;" + NewGeom("Point") + "storeRegister 1; pop; push 3;" +
                    CallOn(1, "normalize", 1) + "pop; push r:1; trace",
                {"(x=undefined, y=100)"}},
               {"push 40, 30, 20, 10, 4;" + NewGeom("Rectangle") +
                    "storeRegister 1; trace;"
                    "push r:1, \"right\"; getMember; trace; push 25, 15;" +
                    CallOn(1, "contains", 2) + "trace; push 15, 50;" + CallOn(1, "contains", 2) +
                    "trace",
                {"(x=10, y=20, w=30, h=40)", "40", "true", "false"}},
           });
}

// Given only two arguments, Matrix sets a and b and leaves the other fields undefined. For
// (1,2,3,4,5,6) the determinant is 1*4 - 2*3 = -2, so a' = 4/-2 = -2, c' = -3/-2 = 1.5, and tx' =
// (3*6 - 4*5)/-2 = 1. transformPoint of (1,1) is (2+5+11, 3+7+13) = (18, 23); deltaTransformPoint
// drops tx and ty. createGradientBox(200, 300) sets a = 200/1638.4 and d = 300/1638.4 and moves tx
// and ty to the box's centre. scale(3, 5) then multiplies a and tx by 3, and d and ty by 5.
TEST(LibraryClasses, Matrix) {
    RunCases(8, {
                    {"push 0;" + NewGeom("Matrix") + "trace; push 2, 1, 2;" + NewGeom("Matrix") +
                         "trace",
                     {"(a=1, b=0, c=0, d=1, tx=0, ty=0)",
                      "(a=1, b=2, c=undefined, d=undefined, tx=undefined, ty=undefined)"}},
                    {"push 6, 5, 4, 3, 2, 1, 6;" + NewGeom("Matrix") + "storeRegister 1; pop;" +
                         CallOn(1, "invert", 0) + "pop; push r:1; trace",
                     {"(a=-2, b=1, c=1.5, d=-0.5, tx=1, ty=-2)"}},
                    {"push 13, 11, 7, 5, 3, 2, 6;" + NewGeom("Matrix") +
                         "storeRegister 1; pop; push 1, 1, 2;" + NewGeom("Point") + "" +
                         CallOn(1, "transformPoint", 1) + "trace; push 1, 1, 2;" +
                         NewGeom("Point") + "" + CallOn(1, "deltaTransformPoint", 1) + "trace",
                     {"(x=18, y=23)", "(x=7, y=10)"}},
                    {"push 0;" + NewGeom("Matrix") + "storeRegister 1; pop; push 300, 200;" +
                         CallOn(1, "createGradientBox", 2) + "pop; push r:1; trace; push 5, 3;" +
                         CallOn(1, "scale", 2) + "pop; push r:1; trace",
                     {"(a=0.1220703125, b=0, c=0, d=0.18310546875, tx=100, ty=150)",
                      "(a=0.3662109375, b=0, c=0, d=0.91552734375, tx=300, ty=750)"}},
                });
}

// Constructor arguments come as four multipliers, then offsets for red, green, blue and alpha. In
// concat, each new offset is the first offset plus the first multiplier times the second offset;
// for red, 10 + 0.5*50 = 35. 1193046 is 0x123456, so greenOffset is 0x34 = 52.
TEST(LibraryClasses, ColorTransform) {
    RunCases(
        8,
        {
            {"push 50, 0, 255, 0, 0.5, 0.5, 0.5, 0.5, 8;" + NewGeom("ColorTransform") + "trace",
             {"(redMultiplier=0.5, greenMultiplier=0.5, blueMultiplier=0.5, alphaMultiplier=0.5, "
              "redOffset=0, greenOffset=255, blueOffset=0, alphaOffset=50)"}},
            // concat: offsets of the second scaled by the first's multipliers.
            {"push 40, 30, 20, 10, 0.5, 0.5, 0.5, 0.5, 8;" + NewGeom("ColorTransform") +
                 "storeRegister 1; pop; push 80, 70, 60, 50, 0.5, 0.5, 0.5, 0.5, 8;" +
                 NewGeom("ColorTransform") + "" + CallOn(1, "concat", 1) + "pop; push r:1; trace",
             {"(redMultiplier=0.25, greenMultiplier=0.25, blueMultiplier=0.25, "
              "alphaMultiplier=0.25, "
              "redOffset=35, greenOffset=50, blueOffset=65, alphaOffset=80)"}},
            // rgb replaces the multipliers with zero offsets; fields hold numbers only.
            {"push 0;" + NewGeom("ColorTransform") +
                 "storeRegister 1; pop;"
                 "push r:1, \"rgb\", 1193046; setMember; push r:1, \"rgb\"; getMember; trace;"
                 "push r:1, \"redMultiplier\"; getMember; trace; push r:1, \"greenOffset\"; "
                 "getMember; trace;"
                 "push r:1, \"alphaMultiplier\", \"x\"; setMember; push r:1, \"alphaMultiplier\"; "
                 "getMember; trace",
             {"1193046", "0", "52", "NaN"}},
        });
}

// Key.isDown(37) reads false with no input, and Key.SPACE is 32. The stage is 2000 twips / 20 =
// 100 pixels each way. Stage.align normalises "bt" to "TB". scaleMode matches names in any case
// and falls back to showAll for an unknown name. A second getLocal with the same name sees the
// score written through the first one.
TEST(LibraryClasses, PlayerObjectsHaveFixedValues) {
    RunCases(
        8,
        {
            {"push 37, 1, \"Key\"; getVariable; push \"isDown\"; callMethod; trace;"
             "push \"Key\"; getVariable; push \"SPACE\"; getMember; trace",
             {"false", "32"}},
            // The stage is the movie's own size (2000 twips square).
            {"push \"Stage\"; getVariable; push \"width\"; getMember; trace;"
             "push \"Stage\"; getVariable; push \"height\"; getMember; trace",
             {"100", "100"}},
            {"push \"Stage\"; getVariable; push \"align\", \"bt\"; setMember;"
             "push \"Stage\"; getVariable; push \"align\"; getMember; trace;"
             "push \"Stage\"; getVariable; push \"scaleMode\", \"EXACTFIT\"; setMember;"
             "push \"Stage\"; getVariable; push \"scaleMode\"; getMember; trace;"
             "push \"Stage\"; getVariable; push \"scaleMode\", \"odd\"; setMember;"
             "push \"Stage\"; getVariable; push \"scaleMode\"; getMember; trace",
             {"TB", "exactFit", "showAll"}},
            {"push \"System\"; getVariable; push \"capabilities\"; getMember; push \"screenDPI\";"
             "getMember; trace; push 0, \"Selection\"; getVariable; push \"getFocus\"; callMethod; "
             "trace",
             {"72", "null"}},
            // Shared objects keep their data for the playback, in memory.
            {"push \"game\", 1, \"SharedObject\"; getVariable; push \"getLocal\"; callMethod;"
             "push \"data\"; getMember; push \"score\", 7; setMember;"
             "push \"game\", 1, \"SharedObject\"; getVariable; push \"getLocal\"; callMethod;"
             "push \"data\"; getMember; push \"score\"; getMember; trace",
             {"7"}},
        });
}

// The listener is added twice but broadcast calls it only once, printing "hi 5". broadcastMessage
// returns true when it finds listeners, and removeListener returns true. The last broadcast prints
// nothing, so the listener was removed.
TEST(LibraryClasses, AsBroadcasterCallsEachListenerOnce) {
    RunCases(7, {
                    {"function hi(a) { push \"hi \", \"a\"; getVariable; add2; trace }"
                     "push 0; initObject; storeRegister 1; pop; push r:1, 1, \"AsBroadcaster\"; "
                     "getVariable;"
                     "push \"initialize\"; callMethod; pop;"
                     "push 0; initObject; storeRegister 2; pop; push r:2, \"hi\", \"hi\"; "
                     "getVariable; setMember;"
                     "push r:2, 1, r:1, \"addListener\"; callMethod; pop;"
                     "push r:2, 1, r:1, \"addListener\"; callMethod; pop;"
                     "push 5, \"hi\", 2, r:1, \"broadcastMessage\"; callMethod; trace;"
                     "push r:2, 1, r:1, \"removeListener\"; callMethod; trace;"
                     "push 5, \"hi\", 2, r:1, \"broadcastMessage\"; callMethod; pop",
                     {"hi 5", "true", "true"}},
                });
}

// setRGB(3368601) writes the offsets of 0x336699, so getTransform reads rb=0x33=51, ra=0 and
// aa=100.
TEST(LibraryClasses, ColorActsOnTheClipsColourTransform) {
    using namespace tesmarin::test;
    // A 2000-twip-square movie at 12 frames a second, with one frame.
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 200, 0, 200}, FillStyle::Solid({255, 0, 0, 255})));
    TagList sprite;
    sprite.PlaceObject2(Placement::New(1, 1));
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(2, 1, sprite);
    // Sprite 2 goes at depth 1 under the name "clip", so the script's getVariable "clip" reaches
    // it.
    b.PlaceObject2(Placement::New(1, 2).WithName("clip"));
    b.DoAction(
        Assemble("push \"clip\"; getVariable; push 1, \"Color\"; newObject; storeRegister 1; pop;"
                 "push 3368601, 1, r:1, \"setRGB\"; callMethod; pop;"
                 "push 0, r:1, \"getRGB\"; callMethod; trace;"
                 "push 0, r:1, \"getTransform\"; callMethod; storeRegister 2; pop;"
                 "push r:2, \"rb\"; getMember; trace; push r:2, \"ra\"; getMember; trace;"
                 "push r:2, \"aa\"; getMember; trace;"
                 // Fields left out of setTransform keep their values.
                 "push \"aa\", 50, 1; initObject; push 1, r:1, \"setTransform\"; callMethod; pop;"
                 "push \"clip\"; getVariable; push \"_alpha\"; getMember; trace;"
                 "push 0, r:1, \"getRGB\"; callMethod; trace"));
    b.ShowFrame();
    b.End();
    // setTransform({aa: 50}) changes only alpha, so _alpha reads 50 and getRGB still returns
    // 3368601.
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"3368601", "51", "0", "100", "50", "3368601"}));
}

}  // namespace
