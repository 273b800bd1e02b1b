// The built-in classes as a whole: natives by number (ASnative, ASSetNative,
// ASSetNativeAccessor), classes built on native classes, what typeof says of a button, and the
// largest number as the player prints it.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::Assemble;
using tesmarin::test::ButtonRecord;
using tesmarin::test::Bytes;
using tesmarin::test::Placement;
using tesmarin::test::ScriptMovie;
using tesmarin::test::SwfBuilder;
using tesmarin::test::TagList;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

// Traces the names a for-in over variable `o` lists, one line each.
constexpr const char* kEnumerateO =
    "push \"o\"; getVariable; enumerate2;"
    "loop: storeRegister 1; push null; strictEquals; if done; push r:1; trace; jump loop;"
    "done:";

TEST(NativeClasses, NativesByNumber) {
    struct Case {
        std::string script;
        Lines expected;
    };
    const Case cases[] = {
        // Math is category 200: abs is 0, min 1, max 2.
        {"push -3, 1, 0, 200, 2, \"ASnative\"; callFunction; push undefined; callMethod; trace",
         {"3"}},
        // Date's getTime is number 16 of category 103, the very function of the prototype.
        {"push 16, 103, 2, \"ASnative\"; callFunction; push \"Date\"; getVariable;"
         "push \"prototype\"; getMember; push \"getTime\"; getMember; strictEquals; trace",
         {"true"}},
        // Numbers count from the fourth argument (here 0); an empty name uses up its number; the
        // names
        // are made in order, so a for-in lists them last first.
        {"push \"o\", 0; initObject; setVariable;"
         "push 0, \",lo,hi\", 200, \"o\"; getVariable; push 4, \"ASSetNative\"; callFunction;"
         "pop;"
         "push 5, 4, 2, \"o\"; getVariable; push \"lo\"; callMethod; trace;"
         "push 5, 4, 2, \"o\"; getVariable; push \"hi\"; callMethod; trace;" +
             std::string(kEnumerateO),
         {"4", "5", "hi", "lo"}},
        // A leading 6 to 9 or 10 is the first version to see the member (listed by for-in all
        // the same); a leading 1 is dropped; 2 to 5 stay in the name.
        {"push \"o\", 0; initObject; setVariable;"
         "push \"1a,2b,8c,10d\", 200, \"o\"; getVariable; push 3, \"ASSetNative\"; callFunction;"
         "pop; push \"o\"; getVariable; push \"a\"; getMember; typeOf; trace;"
         "push \"o\"; getVariable; push \"c\"; getMember; typeOf; trace;" +
             std::string(kEnumerateO),
         {"function", "undefined", "d", "c", "2b", "a"}},
        // A member that exists takes the native and keeps its place and flags.
        {"push \"o\", \"x\", 1, 1; initObject; setVariable;"
         "push \"o\"; getVariable; push \"y\", 2; setMember;"
         "push \"x\", 200, \"o\"; getVariable; push 3, \"ASSetNative\"; callFunction; pop;"
         "push \"o\"; getVariable; push \"x\"; getMember; typeOf; trace;" +
             std::string(kEnumerateO),
         {"function", "y", "x"}},
        // Accessors take two numbers each, the getter's first: "v" reads max().
        {"push \"o\", 0; initObject; setVariable;"
         "push 0, \"u,v\", 200, \"o\"; getVariable; push 4, \"ASSetNativeAccessor\";"
         "callFunction; pop; push \"o\"; getVariable; push \"u\"; getMember; trace;"
         "push \"o\"; getVariable; push \"v\"; getMember; trace",
         {"NaN", "-Infinity"}},
        // The number is read as a number, valueOf and all, and its errors reach the script.
        {"push \"o\", 0; initObject; setVariable;"
         "push \"m\", \"valueOf\"; function () { push \"valueOf\"; trace; push \"oops\"; throw }"
         "push 1; initObject; setVariable;"
         "try e { push \"m\"; getVariable; push \"w\", 200, \"o\"; getVariable;"
         "  push 4, \"ASSetNative\"; callFunction; pop } catch { push \"e\"; getVariable; trace }",
         {"valueOf", "oops"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(7, {c.script})), c.expected) << c.script;
}

TEST(NativeClasses, ClassBuiltOnNativeClassGetsItsKindOfObject) {
    // Sub extends flash.geom.ColorTransform and passes 2 up through super(): its instances are
    // colour transforms, with the built-in's fields and methods.
    const std::string script =
        "push \"_global\"; getVariable; push \"Sub\";"
        "function () { push 2, 1, \"super\"; getVariable; push undefined; callMethod; pop }"
        "setMember;"
        "push \"Sub\"; getVariable; push \"flash\"; getVariable; push \"geom\"; getMember;"
        "push \"ColorTransform\"; getMember; extends;"
        "push \"t\", 0, \"Sub\"; newObject; setVariable;"
        "push \"t\"; getVariable; push \"redMultiplier\"; getMember; trace;"
        "push \"t\"; getVariable; push \"blueOffset\"; getMember; trace;"
        "push \"t\"; getVariable; push \"blueOffset\", 40; setMember;"
        "push \"t\"; getVariable; push \"rgb\"; getMember; trace;"
        "push \"t\"; getVariable; push \"Sub\"; getVariable; instanceOf; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {script})), (Lines{"2", "0", "40", "true"}));
}

TEST(NativeClasses, TypeOfButtonIsObject) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    TagList sprite;
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    b.DefineButton2(2, {ButtonRecord{0x01, 1, 1, {}, {}}});
    Placement clip = Placement::New(1, 1);
    clip.name = "mc";
    b.PlaceObject2(clip);
    Placement button = Placement::New(2, 2);
    button.name = "btn";
    b.PlaceObject2(button);
    b.DoAction(
        Assemble("push \"btn\"; getVariable; typeOf; trace;"
                 "push \"mc\"; getVariable; typeOf; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"object", "movieclip"}));
}

TEST(NativeClasses, LargestNumbersPrintCutNotRoundedPastTheLimit) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"push \"Number\"; getVariable; push \"MAX_VALUE\"; getMember", "1.79769313486231e+308"},
        {"push 0, \"Number\"; getVariable; push \"MAX_VALUE\"; getMember; subtract",
         "-1.79769313486231e+308"},
        {"push 1.5e308", "1.5e+308"},
        {"push 1.23456789012346e300", "1.23456789012346e+300"},
        {"push \"Number\"; getVariable; push \"MIN_VALUE\"; getMember", "4.94065645841247e-324"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(8, {std::string(c.expression) + "; trace"})),
                  Lines{c.expected})
            << c.expression;
}

}  // namespace
