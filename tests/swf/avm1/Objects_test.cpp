// Objects as scripts see them: properties hidden by version, addProperty, watch, __resolve and
// the limits on how deep getters, setters and watchers of one property nest. Each case is a
// one-frame movie whose trace output is worked out from the reference player's rules.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

struct Case {
    std::string listing;
    Lines expected;
};

void RunCases(std::uint8_t version, const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(version, {c.listing})), c.expected)
            << "SWF " << int(version) << ": " << c.listing;
}

// o = {p: "v"}
const std::string kMakeO = "push \"o\", \"p\", \"v\", 1; initObject; setVariable;";
// Traces o.<name>.
std::string TraceO(const std::string& name) {
    return "push \"o\"; getVariable; push \"" + name + "\"; getMember; trace;";
}
// o.<method>(<pushed arguments, last first>), result left on the stack.
std::string CallO(const std::string& method, int count) {
    return "push " + std::to_string(count) + ", \"o\"; getVariable; push \"" + method +
           "\"; callMethod;";
}

TEST(Objects, SetPropFlagsHidesPropertiesByVersion) {
    struct Hidden {
        int bits;
        std::vector<int> hiddenIn;  // of versions 5, 6, 7, 9
    };
    const std::vector<Hidden> table = {
        {0x80, {5}},         {0x100, {6}},           {0x400, {5, 6}}, {0x1000, {5, 6, 7}},
        {0x2000, {5, 6, 7}}, {0x4000, {5, 6, 7, 9}}, {0x200, {}},     {0x800, {}},
    };
    for (const Hidden& h : table) {
        for (int version : {5, 6, 7, 9}) {
            const bool hidden =
                std::find(h.hiddenIn.begin(), h.hiddenIn.end(), version) != h.hiddenIn.end();
            const std::string listing = kMakeO + "push 0, " + std::to_string(h.bits) +
                                        ", \"p\", \"o\"; getVariable; push 4, \"ASSetPropFlags\";"
                                        "callFunction; pop;" +
                                        TraceO("p") + "push \"p\";" + CallO("hasOwnProperty", 1) +
                                        "trace";
            EXPECT_EQ(TraceOf(ScriptMovie(static_cast<std::uint8_t>(version), {listing})),
                      hidden ? Lines({"undefined", "false"}) : Lines({"v", "true"}))
                << "bits " << h.bits << " in SWF " << version;
        }
    }
}

TEST(Objects, AddPropertyArgumentsAndStoredValue) {
    const std::string getTen = "function () { push 10; return }";
    RunCases(
        7,
        {
            // A name, a getter and a setter that is a function or null are needed.
            {kMakeO + "push \"\";" + CallO("addProperty", 1) + "trace; push \"q\";" +
                 CallO("addProperty", 1) + "trace;" + getTen + "push \"q\";" +
                 CallO("addProperty", 2) + "trace; push 5;" + getTen + "push \"q\";" +
                 CallO("addProperty", 3) + "trace; push null;" + getTen + "push \"q\";" +
                 CallO("addProperty", 3) + "trace;" + TraceO("q"),
             {"false", "false", "false", "false", "true", "10"}},
            // The property keeps its stored value beside the getter: a watcher is told it
            // as the old value, and writing through a getter without setter changes only it.
            {kMakeO + "push null;" + getTen + "push \"p\";" + CallO("addProperty", 3) + "pop;" +
                 TraceO("p") +
                 "push undefined; function (n, a, b) { push \"n\"; getVariable; push \":\"; "
                 "add2; push \"a\"; getVariable; add2; push \">\"; add2; push \"b\"; "
                 "getVariable; add2; trace; push \"b\"; getVariable; return }"
                 "push \"p\";" +
                 CallO("watch", 3) + "pop; push \"o\"; getVariable; push \"p\", \"w\"; setMember;" +
                 "push \"o\"; getVariable; push \"p\", \"x\"; setMember;" + TraceO("p"),
             {"10", "p:v>w", "p:w>x", "10"}},
        });
}

// A getter that counts its calls in _root.n and returns this.p again.
const std::string kCountingGetter =
    "function () { push \"n\", \"n\"; getVariable; increment; setVariable; push \"this\"; "
    "getVariable; push \"p\"; getMember; return }";
// A watcher that counts its calls in _root.n, sets this.p to "c" and returns "d".
const std::string kCountingWatcher =
    "function (name, old, new) { push \"n\", \"n\"; getVariable; increment; setVariable;"
    "push \"this\"; getVariable; push \"p\", \"c\"; setMember; push \"d\"; return }";

TEST(Objects, GettersAndWatchersNestOnlySoDeep) {
    // SWF 7 lets a property's own code reach it again 64 times before the stored value is
    // used; SWF 6 uses the stored value at once.
    for (const auto& [version, calls] : {std::pair{6, "1"}, std::pair{7, "65"}}) {
        RunCases(static_cast<std::uint8_t>(version),
                 {
                     {kMakeO + "push \"n\", 0; setVariable; push null;" + kCountingGetter +
                          "push \"p\";" + CallO("addProperty", 3) + "pop;" + TraceO("p") +
                          "push \"n\"; getVariable; trace",
                      {"v", calls}},
                     // The innermost write goes to the stored value; each watcher's return
                     // value then replaces it on the way out.
                     {kMakeO + "push \"n\", 0; setVariable; push undefined;" + kCountingWatcher +
                          "push \"p\";" + CallO("watch", 3) +
                          "pop; push \"o\"; getVariable; push \"p\", \"b\"; setMember;" +
                          TraceO("p") + "push \"n\"; getVariable; trace",
                      {"d", calls}},
                 });
    }
}

TEST(Objects, ArrayMethodsSeeStoredElementsAndLength) {
    const std::string getTen = "function () { push 10; return }";
    RunCases(
        7, {
               {"push \"o\", 3, 2, 1, 3; initArray; setVariable; push null;" + getTen + "push 2;" +
                    CallO("addProperty", 3) + "pop;" + TraceO("2") + CallO("pop", 0) + "trace",
                {"10", "3"}},
               {"push \"o\", 3, 1, \"Array\"; newObject; setVariable; push null;" + getTen +
                    "push \"length\";" + CallO("addProperty", 3) + "pop;" + TraceO("length") +
                    "push 1;" + CallO("push", 1) + "trace",
                {"10", "4"}},
           });
}

TEST(Objects, SetterRunsBeforeTheValueIsStored) {
    // The setter writes the property again: in SWF 6 that write reaches the stored value at
    // once, then the outer write stores its own value over it.
    const std::string setter =
        "function (v) { push \"this\"; getVariable; push \"p\"; push \"v\"; getVariable; "
        "push \"!\"; add2; setMember; push \"this\"; getVariable; push \"p\"; getMember; "
        "trace }";
    const std::string getter =
        "function () { push \"this\"; getVariable; push \"p\"; getMember; "
        "return }";
    RunCases(6, {{kMakeO + setter + getter + "push \"p\";" + CallO("addProperty", 3) +
                      "pop; push \"o\"; getVariable; push \"p\", \"a\"; setMember;" + TraceO("p"),
                  {"a!", "a"}}});
}

TEST(Objects, ResolveAnswersForMissingNames) {
    const std::string resolver =
        "function (name) { push \"r:\", \"name\"; getVariable; add2; return }";
    RunCases(7, {
                    {kMakeO + "push \"o\"; getVariable; push \"__resolve\";" + resolver +
                         "setMember;" + TraceO("p") + TraceO("abc") + "push \"abc\";" +
                         CallO("hasOwnProperty", 1) + "trace",
                     {"v", "r:abc", "false"}},
                    // A resolver on the prototype answers too; a primitive in between is
                    // passed over, and a plain object answers nothing.
                    {kMakeO +
                         "push \"proto\", 0; initObject; setVariable; push \"proto\";"
                         "getVariable; push \"__resolve\";" +
                         resolver +
                         "setMember; push \"o\"; getVariable; push \"__proto__\", \"proto\";"
                         "getVariable; setMember; push \"o\"; getVariable; push \"__resolve\", 42;"
                         "setMember;" +
                         TraceO("x") +
                         "push \"o\"; getVariable; push \"__resolve\", 0; initObject; setMember;" +
                         TraceO("x"),
                     {"r:x", "undefined"}},
                });
}

// Traces every name a for..in loop over the object on the stack gives; `tag` keeps the labels
// of several loops in one listing apart.
std::string TraceKeys(const std::string& tag = "") {
    return "enumerate2; next" + tag + ": storeRegister 0; push null; equals2; if done" + tag +
           "; push r:0; trace; jump next" + tag + "; done" + tag + ":";
}

TEST(Objects, EnumerationOrder) {
    RunCases(6, {
                    // Newest first; an initializer makes its pairs last one first.
                    {"push \"o\", 0; initObject; setVariable; push \"o\"; getVariable;"
                     "push \"z\", 1; setMember; push \"o\"; getVariable; push \"y\", 2; setMember;"
                     "push \"o\"; getVariable;" +
                         TraceKeys("1") + "push \"a\", 1, \"b\", 2, \"c\", 3, 3; initObject;" +
                         TraceKeys("2"),
                     {"y", "z", "a", "b", "c"}},
                    // The prototype's names come before the object's own, less those the object
                    // lists itself; a hidden own name keeps nothing from the list (the player
                    // lists Object.prototype's toString for an array once both are unhidden,
                    // though Array.prototype has a hidden one); names differing in case are one.
                    {"push \"p\", \"a\", 1, \"b\", 2, \"c\", 3, 3; initObject; setVariable;"
                     "push \"o\", \"__proto__\", \"p\"; getVariable; push \"d\", 4, \"C\", 5,"
                     "\"b\", 6, 4; initObject; setVariable; push 0, 1, \"d,b\", \"o\"; getVariable;"
                     "push 4, \"ASSetPropFlags\"; callFunction; pop; push \"o\"; getVariable;" +
                         TraceKeys(),
                     {"a", "b", "C"}},
                });
}

TEST(Objects, OwnPropertiesOfBoxedStringsAndEmptyNames) {
    RunCases(7, {
                    // A String object's length is its own, hidden and kept from delete.
                    {"push \"o\", \"abcd\", 1, \"String\"; newObject; setVariable;" +
                         TraceO("length") + "push \"length\";" + CallO("hasOwnProperty", 1) +
                         "trace; push \"o\"; getVariable; push \"length\"; delete; trace;" +
                         TraceO("length") + "push \"o\"; getVariable;" + TraceKeys(),
                     {"4", "true", "false", "4"}},
                    // A property without a name is never made.
                    {kMakeO + "push \"o\"; getVariable; push \"\", 1; setMember; push \"\";" +
                         CallO("hasOwnProperty", 1) + "trace",
                     {"false"}},
                });
}

TEST(Objects, TraceOfAThrowingConversionPrintsThePlainForm) {
    RunCases(7,
             {{kMakeO + "try e { push \"o\"; getVariable; push \"toString\";"
                        "function () { push \"boom\"; throw } setMember; push \"o\"; getVariable;"
                        "trace } catch { push \"e\"; getVariable; trace }",
               {"[type Object]", "boom"}}});
}

}  // namespace
