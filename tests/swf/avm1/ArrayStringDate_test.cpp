// Array methods as the reference runs them: the order in which reverse and unshift delete and
// set elements (seen through for-in order and property flags), splice's argument rules, and
// sort's quicksort, whose comparer calls and treatment of equal elements scripts can observe.
// Each case is a one-frame SWF 7 movie; for-in lists the newest property first.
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

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(7, {c.listing})), c.expected) << c.listing;
}

// a = [items...] (items pushed last first, as initArray takes them).
std::string MakeA(const std::string& lastFirst, int count) {
    return "push \"a\", " + lastFirst + ", " + std::to_string(count) + "; initArray; setVariable;";
}
// ASSetPropFlags(a, "<index>", flags)
std::string FlagA(int index, int flags) {
    return "push 0, " + std::to_string(flags) + ", \"" + std::to_string(index) +
           "\", \"a\"; getVariable; push 4, \"ASSetPropFlags\"; callFunction; pop;";
}
// a.<method>(<pushed arguments, last first>), result left on the stack.
std::string CallA(const std::string& method, const std::string& lastFirst, int count) {
    return (lastFirst.empty() ? "push " : "push " + lastFirst + ", ") + std::to_string(count) +
           ", \"a\"; getVariable; push \"" + method + "\"; callMethod;";
}
const std::string kTraceA = "push \"a\"; getVariable; trace;";
// Traces a's enumerable keys in for-in order, each followed by ",".
const std::string kKeysA =
    "push \"\"; storeRegister 2; pop; push \"a\"; getVariable; enumerate2;"
    "next: storeRegister 1; push null; equals2; if done;"
    "push r:2, r:1; add2; push \",\"; add2; storeRegister 2; pop; jump next;"
    "done: push r:2; trace;";

TEST(ArrayStringDate, ReverseAndUnshiftMoveElementsThroughDeleteAndSet) {
    RunCases({
        // Pairs from the ends are deleted and set again; the middle one stays put.
        {MakeA("3, 2, 1", 3) + CallA("reverse", "", 0) + "pop;" + kTraceA + kKeysA,
         {"3,2,1", "2,0,1,"}},
        // Holes become undefined elements, except a middle hole.
        {"push \"a\", 0, \"Array\"; newObject; setVariable; push \"a\"; getVariable; push 4, "
         "\"x\"; setMember;" +
             CallA("reverse", "", 0) + "trace;" + kKeysA,
         {"x,undefined,undefined,undefined,undefined", "3,1,4,0,"}},
        // A slot that refuses delete keeps its place; a read-only one keeps its value too.
        {MakeA("5, 4, 3, 2, 1", 5) + FlagA(1, 2) + CallA("reverse", "", 0) + "pop;" + kTraceA +
             kKeysA,
         {"5,4,3,2,1", "3,4,0,2,1,"}},
        {MakeA("5, 4, 3, 2, 1", 5) + FlagA(4, 6) + CallA("reverse", "", 0) + "pop;" + kTraceA,
         {"5,4,3,2,5"}},
        // A hidden element comes back visible once moved.
        {MakeA("3, 2, 1", 3) + FlagA(0, 1) + CallA("reverse", "", 0) + "pop;" + kKeysA, {"2,0,1,"}},
        // unshift moves the elements from the last down, then sets the new ones.
        {MakeA("8, 7", 2) + CallA("unshift", "2, 1", 2) + "trace;" + kTraceA + kKeysA,
         {"4", "1,2,7,8", "1,0,2,3,"}},
        {MakeA("8, 7", 2) + FlagA(0, 6) + CallA("unshift", "1", 1) + "trace;" + kTraceA + kKeysA,
         {"3", "7,7,8", "1,2,0,"}},
        {MakeA("8, 7", 2) + FlagA(0, 4) + CallA("unshift", "1", 1) + "pop;" + kTraceA + kKeysA,
         {"1,7,8", "0,1,2,"}},
    });
}

TEST(ArrayStringDate, SpliceLeavesTheArrayAloneForUndefinedOrNegativeArguments) {
    const std::string abc = MakeA("\"c\", \"b\", \"a\"", 3);
    RunCases({
        {abc + CallA("splice", "undefined", 1) + "trace;" + kTraceA, {"undefined", "a,b,c"}},
        {abc + CallA("splice", "undefined, 1", 2) + "trace;" + kTraceA, {"undefined", "a,b,c"}},
        {abc + CallA("splice", "-1, 1", 2) + "trace;" + kTraceA, {"undefined", "a,b,c"}},
        {abc + CallA("splice", "null", 1) + "trace;" + kTraceA, {"a,b,c", ""}},
        {abc + CallA("splice", "\"x\", 9, -2", 3) + "trace;" + kTraceA, {"b,c", "a,x"}},
        {abc + CallA("splice", "\"y\", \"x\", 0, 7", 4) + "trace;" + kTraceA, {"", "a,b,c,x,y"}},
    });
}

TEST(ArrayStringDate, SortIsTheReferenceQuicksort) {
    // The comparer traces "a:b" and returns a - b.
    const std::string comparer =
        "function2 cmp(r1:a, r2:b) regs=3 flags=0x0 { push r:1, \":\"; add2; push r:2; add2; "
        "trace; push r:1, r:2; subtract; return };";
    RunCases({
        // The pivot is each range's first element and always the comparer's first operand.
        {comparer + MakeA("2, 1, 3", 3) + "push \"cmp\"; getVariable;" +
             "push 1, \"a\"; getVariable; push \"sort\"; callMethod; trace;",
         {"3:1", "3:2", "2:1", "1,2,3"}},
        {comparer + MakeA("1, 3, 2, 5, 4", 5) + "push \"cmp\"; getVariable;" +
             "push 1, \"a\"; getVariable; push \"sort\"; callMethod; trace;",
         {"4:5", "4:1", "4:1", "4:2", "4:3", "4:5", "4:3", "3:1", "3:2", "2:1", "1,2,3,4,5"}},
        // Not stable: equal elements change places.
        {MakeA("\"a\", \"A\", \"b\"", 3) + CallA("sort", "1", 1) + "trace;", {"a,A,b"}},
        {MakeA("\"É\", \"é\"", 2) + CallA("sort", "1", 1) + "trace;", {"é,É"}},
        // All-equal elements stay where they are (the comparer here is no function).
        {MakeA("1, 2, 3", 3) + "push 0; initObject;" +
             "push 1, \"a\"; getVariable; push \"sort\"; callMethod; trace;",
         {"3,2,1"}},
    });
}

TEST(ArrayStringDate, SortArgumentsAndFlags) {
    const std::string nums = MakeA("1, 10, 2", 3);
    RunCases({
        {nums + CallA("sort", "", 0) + "trace;", {"1,10,2"}},
        {nums + CallA("sort", "true", 1) + "trace;" + kTraceA, {"undefined", "2,10,1"}},
        {nums + CallA("sort", "0, undefined", 2) + "trace;", {"undefined"}},
        // A number in second place wins over the first; anything else there does not.
        {nums + CallA("sort", "16, 2", 2) + "trace;", {"1,2,10"}},
        {nums + CallA("sort", "undefined, 18", 2) + "trace;", {"10,2,1"}},
        {nums + CallA("sort", "8", 1) + "trace;" + kTraceA, {"2,1,0", "2,10,1"}},
        {MakeA("1, 2, 1", 3) + CallA("sort", "4", 1) + "trace;" + kTraceA, {"0", "1,2,1"}},
        {MakeA("\"A\", \"a\"", 2) + CallA("sort", "5", 1) + "trace;", {"0"}},
        // NaN sorts above every number.
        {MakeA("1, NaN, -Infinity, 3", 4) + CallA("sort", "16", 1) + "trace;",
         {"-Infinity,1,3,NaN"}},
    });
}

TEST(ArrayStringDate, SortOnReadsOwnFieldsAndTakesAFlagPerField) {
    // a = [{n: "b", m: 2}, {n: "B", m: 1}, {n: "a", m: 3}]
    const std::string objects =
        "push \"a\", \"n\", \"a\", \"m\", 3, 2; initObject;"
        "push \"n\", \"B\", \"m\", 1, 2; initObject;"
        "push \"n\", \"b\", \"m\", 2, 2; initObject; push 3; initArray;"
        "setVariable;";
    const std::string fields = "push \"m\", \"n\", 2; initArray;";
    auto traceN = [](const std::string& result) {
        return result +
               "storeRegister 0; pop; push r:0, 0; getMember; push \"n\"; getMember;"
               "push r:0, 1; getMember; push \"n\"; getMember; add2;"
               "push r:0, 2; getMember; push \"n\"; getMember; add2; trace;";
    };
    RunCases({
        {objects + traceN(CallA("sortOn", "\"n\"", 1)), {"Bab"}},
        {objects + traceN(CallA("sortOn", "3, \"n\"", 2)), {"bBa"}},
        // One flag per field: case-insensitive names, then descending numbers.
        {objects + traceN("push 18, 1, 2; initArray;" + fields +
                          "push 2, \"a\"; getVariable; "
                          "push \"sortOn\"; callMethod;"),
         {"abB"}},
        // A flag list of the wrong length counts for nothing.
        {objects + traceN("push 2, 1; initArray;" + fields +
                          "push 2, \"a\"; getVariable; "
                          "push \"sortOn\"; callMethod;"),
         {"Bab"}},
        // Only the first flag of a list says to return indices.
        {objects + "push 0, 8, 2; initArray;" + fields +
             "push 2, \"a\"; getVariable; push \"sortOn\"; callMethod; trace;",
         {"1,2,0"}},
        // Primitive elements compare as themselves.
        {MakeA("\"a\", \"c\", \"b\"", 3) + CallA("sortOn", "\"length\"", 1) + "trace;", {"a,b,c"}},
        {MakeA("2, 1", 2) + CallA("sortOn", "", 0) + "trace;", {"undefined"}},
    });
}

TEST(ArrayStringDate, HugeLengthsRunOutOfBudgetInsteadOfHanging) {
    // new Array(4294967295).<method>(...); the frame's later script still runs.
    for (const std::string& call :
         {CallA("reverse", "", 0), CallA("unshift", "1", 1), CallA("sort", "", 0),
          CallA("splice", "1, 1", 2), CallA("join", "", 0), CallA("slice", "", 0),
          CallA("concat", "", 0), CallA("shift", "", 0), CallA("pop", "", 0)}) {
        const std::string listing =
            "push \"a\", 4294967295, 1, \"Array\"; newObject; setVariable;" + call + "pop;";
        EXPECT_EQ(TraceOf(ScriptMovie(7, {listing, "push \"next\"; trace;"}), 1), Lines({"next"}))
            << call;
    }
}

TEST(ArrayStringDate, DateSettersKeepInvalidDatesAndTheTimeRange) {
    // d = new Date(<time>); trace(d.<setter>(<arguments>)); local time is UTC here.
    auto set = [](const std::string& time, const std::string& setter, const std::string& lastFirst,
                  int count) {
        return "push \"d\", " + time + ", 1, \"Date\"; newObject; setVariable;" +
               (lastFirst.empty() ? "push " : "push " + lastFirst + ", ") + std::to_string(count) +
               ", \"d\"; getVariable; push \"" + setter + "\"; callMethod; trace;";
    };
    RunCases({
        // 2020-07-15T20:19:47.653Z
        {set("1594844387653", "setFullYear", "2001", 1), {"995228387653"}},
        {set("1594844387653", "setMonth", "", 0), {"1579119587653"}},
        {set("1594844387653", "setUTCMonth", "0, NaN", 2), {"1577823587653"}},
        {set("1594844387653", "setDate", "", 0), {"NaN"}},
        {set("1594844387653", "setMonth", "Infinity", 1), {"NaN"}},
        {set("1594844387653", "setHours", "NaN", 1), {"NaN"}},
        // An invalid date stays invalid, whatever the setter.
        {set("NaN", "setFullYear", "2000", 1), {"NaN"}},
        {set("NaN", "setUTCFullYear", "31, 11, 2000", 3), {"NaN"}},
        // Results beyond 8.64e15 ms either side of 1970 are invalid.
        {set("8.64e15", "setHours", "23", 1), {"NaN"}},
        {set("8.64e15", "setHours", "0", 1), {"8.64e+15"}},
        {set("-8.64e15", "setUTCMinutes", "0", 1), {"-8.64e+15"}},
        {set("1594844387653", "setFullYear", "123456789", 1), {"NaN"}},
    });
}

TEST(ArrayStringDate, CaseMappingFollowsTheReferenceTables) {
    struct Mapping {
        std::string text, upper, lower;
    };
    const std::vector<Mapping> table = {
        {"aZ\u00E9\u00C9", "AZ\u00C9\u00C9", "az\u00E9\u00E9"},
        // Simple mappings only: one unit stays one unit.
        {"\u00DF\u0149", "\u00DF\u0149", "\u00DF\u0149"},
        {"\u00FF\u0131\u017F", "\u0178IS", "\u00FF\u0131\u017F"},
        {"\u0130", "\u0130", "i"},
        // Title-case digraphs.
        {"\u01C5", "\u01C4", "\u01C6"},
        // Greek by offset: final sigma and U+03A2 pair up; lunate sigma uppers to sigma.
        {"\u03C2\u03A2\u03F2", "\u03A2\u03A2\u03A3", "\u03C2\u03C2\u03F2"},
        // Georgian capitals lower to the everyday letters; those have no capitals.
        {"\u10A0\u10D0", "\u10A0\u10D0", "\u10D0\u10D0"},
        // Mappings added to Unicode after the reference's tables are not there.
        {"\u0180\u0243\u2C65", "\u0180\u0243\u2C65", "\u0180\u0243\u2C65"},
        {"\u04F7\u24D0\uFF41", "\u04F6\u24B6\uFF21", "\u04F7\u24D0\uFF41"},
        // Units outside the Basic Multilingual Plane pass through.
        {"\U0001F60B\U00010428", "\U0001F60B\U00010428", "\U0001F60B\U00010428"},
    };
    for (const Mapping& m : table) {
        const std::string text = "push 0, \"" + m.text + "\";";
        EXPECT_EQ(TraceOf(ScriptMovie(7, {text + "push \"toUpperCase\"; callMethod; trace;" + text +
                                          "push \"toLowerCase\"; callMethod; trace;"})),
                  Lines({m.upper, m.lower}))
            << m.text;
    }
}

}  // namespace
