// Calls as the reference makes them: super through class chains, the registers and names a
// DefineFunction2 gets, names that hide _root and _global, and the order of DoInitAction.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::Assemble;
using tesmarin::test::Bytes;
using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

// name.prototype.method = <function listing>
std::string SetMethod(const std::string& name, const std::string& method,
                      const std::string& function) {
    return "push \"" + name + "\"; getVariable; push \"prototype\"; getMember; push \"" + method +
           "\";" + function + " setMember;";
}

TEST(Functions, SuperFollowsTheClassOfTheRunningMethod) {
    // C extends B extends A; only A and B have m, so c.m() runs B's m, whose super is A's
    // prototype, and super() walks the constructors up the chain.
    const std::string listing =
        "function A() { push \"A\"; trace }"
        "function B() { push 0, \"super\"; callFunction; pop; push \"B\"; trace }"
        "function C() { push 0, \"super\"; callFunction; pop; push \"C\"; trace }"
        "push \"B\"; getVariable; push \"A\"; getVariable; extends;"
        "push \"C\"; getVariable; push \"B\"; getVariable; extends;" +
        SetMethod("A", "m", "function () { push \"A.m\"; trace }") +
        SetMethod("B", "m",
                  "function () { push \"B.m\"; trace; push \"super\"; getVariable;"
                  "push \"__proto__\"; getMember; push \"Object\"; getVariable;"
                  "push \"prototype\"; getMember; strictEquals; trace;"
                  "push 0, \"super\"; getVariable; push \"m\"; callMethod; pop }") +
        "push \"c\", 0, \"C\"; newObject; setVariable; push 0, \"c\"; getVariable;"
        "push \"m\"; callMethod; pop";
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), (Lines{"A", "B", "C", "B.m", "true", "A.m"}));
}

TEST(Functions, Function2RegistersAndNames) {
    struct Case {
        int flags;
        Lines expected;  // r1, r2, r3, then the names super and this
    };
    // o.f() on the root timeline of a plain object o.
    const std::vector<Case> cases = {
        // Preloading and suppressing super: suppressing wins and takes no register.
        {0x30, {"undefined", "undefined", "undefined", "undefined", "[object Object]"}},
        // super of a method on a plain object reads from above Object.prototype.
        {0x10, {"[type Object]", "undefined", "undefined", "undefined", "[object Object]"}},
        {0x00, {"undefined", "undefined", "undefined", "[type Object]", "[object Object]"}},
        // The root timeline has no parent and gives it no register; _global has no toString.
        {0x1c0, {"_level0", "[type Object]", "undefined", "[type Object]", "[object Object]"}},
        // With `this` in a register, the name names the timeline.
        {0x01, {"[object Object]", "undefined", "undefined", "[type Object]", "_level0"}},
        {0x02, {"undefined", "undefined", "undefined", "[type Object]", "_level0"}},
    };
    for (const Case& c : cases) {
        const std::string listing =
            "push \"o\", 0; initObject; setVariable; push \"o\"; getVariable; push \"f\";"
            "function2 (r4:x) regs=5 flags=" +
            std::to_string(c.flags) +
            " { push r:1; trace; push r:2; trace; push r:3; trace;"
            "push \"super\"; getVariable; trace; push \"this\"; getVariable; trace }"
            "setMember; push 0, \"o\"; getVariable; push \"f\"; callMethod; pop";
        EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), c.expected) << "flags " << c.flags;
    }
}

TEST(Functions, VariablesHideRootAndGlobal) {
    EXPECT_EQ(TraceOf(ScriptMovie(6, {"push \"_global\"; getVariable; trace;"
                                      "push \"_root\", \"fake\"; setVariable;"
                                      "push \"_root\"; getVariable; trace;"
                                      "push \"_global\", \"fake too\"; setVariable;"
                                      "push \"_global\"; getVariable; trace"})),
              (Lines{"[type Object]", "fake", "fake too"}));
}

TEST(Functions, InitActionsRunInFileOrderBeforeFrameActions) {
    tesmarin::test::SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    for (std::uint16_t id : {1, 2, 3}) {
        tesmarin::test::TagList sprite;
        sprite.ShowFrame();
        sprite.End();
        b.DefineSprite(id, 1, sprite);
        Bytes body{static_cast<std::uint8_t>(id), 0};
        const Bytes actions = Assemble("push \"init " + std::to_string(id) + "\"; trace");
        body.insert(body.end(), actions.begin(), actions.end());
        body.push_back(0);
        b.Tag(59, body);
    }
    b.DoAction(Assemble("push \"frame\"; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"init 1", "init 2", "init 3", "frame"}));
}

}  // namespace
