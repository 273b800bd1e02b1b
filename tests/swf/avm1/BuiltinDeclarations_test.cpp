// The built-in objects as the player declares them: own members in the player's order with
// its flags, permanent members that delete leaves, and natives found by number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestMovie.h"
#include "swf/avm1/Builtins.h"
#include "swf/avm1/Runtime.h"

namespace {

using swf::avm1::Args;
using swf::avm1::Object;
using swf::avm1::OwnPath;
using swf::avm1::Runtime;
using swf::avm1::Value;
namespace flag = swf::avm1::flag;
using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

constexpr std::uint16_t H = flag::DontEnum, P = flag::DontDelete, R = flag::ReadOnly;

// The newest own members of an object, newest first (the order for..in lists them), with
// their flags.
std::vector<std::pair<std::string, std::uint16_t>> Newest(Object* o, std::size_t count) {
    std::vector<std::pair<std::string, std::uint16_t>> out;
    const auto& props = o->Properties();
    for (std::size_t i = props.size(); i > 0 && out.size() < count; --i)
        out.emplace_back(props[i - 1].name, props[i - 1].flags & (H | P | R));
    return out;
}

TEST(BuiltinDeclarations, MembersInThePlayersOrderWithItsFlags) {
    struct Case {
        const char* path;
        std::vector<std::pair<std::string, std::uint16_t>> newest;
    };
    const std::vector<Case> cases = {
        // A sealed object: everything hidden, permanent and read-only; methods after constants.
        {"Math", {{"pow", H | P | R}, {"acos", H | P | R}}},
        // A class made natively: prototype, then constructor and __proto__.
        {"TextSnapshot", {{"__proto__", H | P}, {"constructor", H | P}, {"prototype", H | P}}},
        // Prototype members the player leaves enumerable, and a listed member the engine
        // lacks, made as a stand-in.
        {"TextSnapshot.prototype", {{"getTextRunInfo", 0}, {"setSelectColor", 0}}},
        {"Array.prototype", {{"sortOn", H | P}, {"reverse", H | P}, {"sort", H | P}}},
        // Properties the player works out for each object: read-only on the prototype.
        {"NetStream.prototype", {{"backBufferTime", H | P | R}, {"maxPauseBufferTime", H | P | R}}},
        // A class the player writes in script: its static methods come after its prototype.
        {"flash.geom.Point", {{"interpolate", 0}, {"polar", 0}, {"distance", 0}}},
    };
    Runtime rt(15);
    for (const Case& c : cases) {
        Object* o = OwnPath(rt.global, c.path);
        ASSERT_NE(o, nullptr) << c.path;
        EXPECT_EQ(Newest(o, c.newest.size()), c.newest) << c.path;
    }
    // A native method's own members: constructor made before __proto__.
    Object* pow = OwnPath(rt.global, "Math.pow");
    ASSERT_NE(pow, nullptr);
    EXPECT_EQ(pow->OwnKeys(false), (std::vector<std::string>{"constructor", "__proto__"}));
}

// The filter classes are built on BitmapFilter: each prototype names BitmapFilter as the class
// above and no constructor of its own, and every filter inherits BitmapFilter's clone.
TEST(BuiltinDeclarations, FilterPrototypesAreBuiltOnBitmapFilter) {
    Runtime rt(15);
    Object* base = OwnPath(rt.global, "flash.filters.BitmapFilter");
    ASSERT_NE(base, nullptr);
    for (const char* name : {"BlurFilter", "ColorMatrixFilter", "DisplacementMapFilter"}) {
        Object* proto = OwnPath(rt.global, std::string("flash.filters.") + name + ".prototype");
        ASSERT_NE(proto, nullptr) << name;
        EXPECT_EQ(proto->FindOwn("constructor"), nullptr) << name;
        EXPECT_EQ(proto->FindOwn("clone"), nullptr) << name;
        EXPECT_EQ(rt.Get(proto, "__constructor__").AsObject(), base) << name;
    }
    // new DisplacementMapFilter(undefined, undefined, 1, 2, 3).clone() keeps the settings;
    // a blur's clone is a blur.
    const std::string listing =
        "push 3, 2, 1, undefined, undefined, 5, \"flash\"; getVariable; push \"filters\";"
        "getMember; push \"DisplacementMapFilter\"; newMethod; storeRegister 1; pop;"
        "push 0, r:1, \"clone\"; callMethod; storeRegister 0; push \"scaleX\"; getMember; trace;"
        "push r:0, \"componentY\"; getMember; trace;"
        "push 9, 1, \"flash\"; getVariable; push \"filters\"; getMember;"
        "push \"BlurFilter\"; newMethod; storeRegister 1; pop; push 0, r:1, \"clone\";"
        "callMethod;"
        "push \"blurX\"; getMember; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(15, {listing})), (Lines{"3", "2", "9"}));
}

// flash.text.TextRenderer is a class scripts cannot make: `new` gives undefined, while its
// prototype and static members are there.
TEST(BuiltinDeclarations, NewOfTextRendererGivesUndefined) {
    const std::string renderer =
        "push \"flash\"; getVariable; push \"text\"; getMember; push \"TextRenderer\";";
    const std::string listing = "push 0;" + renderer + "newMethod; typeOf; trace;" + renderer +
                                "getMember; push \"prototype\"; getMember; typeOf; trace;" +
                                renderer + "getMember; push \"maxLevel\"; getMember; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})), (Lines{"undefined", "object", "4"}));
}

TEST(BuiltinDeclarations, ForInListsUnhiddenMembersNewestFirst) {
    // ASSetPropFlags(Function.prototype, null, 0, 1); for (k in Function.prototype) trace(k)
    // The members' order is the player's; own __proto__ and constructor are real members.
    const std::string listing =
        "push 1, 0, null, \"Function\"; getVariable; push \"prototype\"; getMember;"
        "push 4, \"ASSetPropFlags\"; callFunction; pop;"
        "push \"Function\"; getVariable; push \"prototype\"; getMember; enumerate2;"
        "loop: storeRegister 0; push null; equals2; if done; push r:0; trace;"
        "jump loop; done:";
    EXPECT_EQ(TraceOf(ScriptMovie(15, {listing})),
              (Lines{"apply", "call", "__proto__", "constructor"}));
}

TEST(BuiltinDeclarations, DeleteLeavesPermanentMembers) {
    // delete Math.PI fails; a member the movie added goes, and so does a member the player
    // made without the permanent flag.
    const std::string listing =
        "push \"Math\"; getVariable; push \"PI\"; delete; trace;"
        "push \"Math\"; getVariable; push \"PI\"; getMember; push 3; greater; trace;"
        "push \"Math\"; getVariable; push \"mine\", 1; setMember;"
        "push \"Math\"; getVariable; push \"mine\"; delete; trace;"
        "push \"Error\"; getVariable; push \"prototype\"; getMember; push \"name\"; delete; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(15, {listing})), (Lines{"false", "true", "true", "true"}));
}

TEST(BuiltinDeclarations, ProtoIsAMemberThatKeepsWhatIsWritten) {
    // o = {}; o.__proto__ = "x": it reads back, and nothing is inherited until an object is
    // written again. Math's __proto__ is read-only.
    const std::string listing =
        "push \"o\", 0; initObject; setVariable;"
        "push \"o\"; getVariable; push \"__proto__\", \"x\"; setMember;"
        "push \"o\"; getVariable; push \"__proto__\"; getMember; trace;"
        "push \"o\"; getVariable; push \"toString\"; getMember; typeOf; trace;"
        "push \"o\"; getVariable; push \"__proto__\", \"Object\"; getVariable;"
        "push \"prototype\"; getMember; setMember;"
        "push \"o\"; getVariable; push \"toString\"; getMember; typeOf; trace;"
        "push \"Math\"; getVariable; push \"__proto__\", null; setMember;"
        "push \"Math\"; getVariable; push \"__proto__\"; getMember; typeOf; trace";
    EXPECT_EQ(TraceOf(ScriptMovie(15, {listing})), (Lines{"x", "undefined", "function", "object"}));
}

TEST(BuiltinDeclarations, NativesByNumber) {
    Runtime rt(15);
    const auto native = [&](int category, int index) {
        Args args{Value(static_cast<double>(category)), Value(static_cast<double>(index))};
        return rt.Call(rt.Get(rt.global, "ASnative"), Value(), args).AsObject();
    };
    struct Case {
        int category, index;
        const char* path;
    };
    const std::vector<Case> cases = {
        {200, 0, "Math.abs"},
        {103, 16, "Date.prototype.getTime"},
        {252, 1, "Array.prototype.push"},
        {252, 0, "Array"},
        {251, 3, "String.prototype.toUpperCase"},
        {251, 14, "String.fromCharCode"},
        {103, 257, "Date.UTC"},
        {101, 10, "Function.prototype.call"},
        {4, 1, "ASSetNativeAccessor"},
        {100, 0, "escape"},
        {101, 2, "Object.prototype.addProperty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(native(c.category, c.index), OwnPath(rt.global, c.path)) << c.path;
    // A number nothing has still gives a function, the same one each time.
    EXPECT_NE(native(9999, 1), nullptr);
    EXPECT_EQ(native(9999, 1), native(9999, 1));
}

}  // namespace
