// Conversions between value types and the operators that use them, with the rules that change
// from one SWF version to the next. Each expectation follows the reference player's rules.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::Assemble;
using tesmarin::test::Bytes;
using tesmarin::test::ScriptMovie;
using tesmarin::test::SwfBuilder;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

struct Case {
    std::uint8_t version;
    std::string listing;
    Lines expected;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(c.version, {c.listing})), c.expected)
            << "version " << int(c.version) << ": " << c.listing;
}

// Text through the ToNumber action, traced.
std::string Number(const std::string& text) {
    return "push \"" + text + "\"; toNumber; trace;";
}

TEST(Values, TextToNumberByVersion) {
    RunCases({
        // SWF 5: decimal only, white space before the number but not after it.
        {5,
         Number("0x10") + Number("010") + Number(" \t12") + Number("12 ") + Number("Infinity") +
             Number("") + Number("-1.5e1") + Number("1e"),
         {"NaN", "10", "12", "NaN", "NaN", "NaN", "-15", "NaN"}},
        // SWF 6 on: hexadecimal and octal right at the start, wrapped to a signed 32-bit value.
        {6,
         Number("0x10") + Number("-0x10") + Number("010") + Number("-010") + Number(" 010") +
             Number("019") + Number("037777777777") + Number("0x1999999981ffffff") +
             Number("0xhello"),
         {"16", "-16", "8", "-8", "10", "19", "-1", "-2113929217", "NaN"}},
        {7, "push undefined; toNumber; trace; push null; toNumber; trace", {"NaN", "NaN"}},
        {6, "push undefined; toNumber; trace; push null; toNumber; trace", {"0", "0"}},
        // SWF 4 reads the longest decimal prefix, and 0 where there is none.
        {4, "push \"300\", \"0x96\"; add; push \"010\"; add; trace", {"310"}},
    });
}

// Objects whose valueOf traces a name and returns a number; `o1` returns 1, `o2` returns 4.
const std::string kTwoObjects =
    "function v1() { push \"O1\"; trace; push 1; return }"
    "function v2() { push \"O2\"; trace; push 4; return }"
    "push \"o1\", \"valueOf\", \"v1\"; getVariable; push 1; initObject; setVariable;"
    "push \"o2\", \"valueOf\", \"v2\"; getVariable; push 1; initObject; setVariable;";
const std::string kPushBoth = "push \"o1\"; getVariable; push \"o2\"; getVariable;";

TEST(Values, OperandsConvertInTheReferenceOrder) {
    RunCases({
        {7, kTwoObjects + kPushBoth + "add; trace", {"O1", "O2", "5"}},
        {7, kTwoObjects + kPushBoth + "less; trace", {"O1", "O2", "true"}},
        {7, kTwoObjects + kPushBoth + "divide; trace", {"O1", "O2", "0.25"}},
        {7, kTwoObjects + kPushBoth + "add2; trace", {"O1", "O2", "5"}},
        // Equals, alone, converts its right operand first.
        {7, kTwoObjects + kPushBoth + "equals; trace", {"O2", "O1", "false"}},
    });
}

TEST(Values, ObjectsThatStayObjects) {
    const std::string bare =
        "push \"b\", 0; initObject; setVariable;"
        "push \"b\"; getVariable; push \"__proto__\", undefined; setMember;";
    RunCases({
        // {} < 0: valueOf gives the object itself, and the comparison is false, not undefined.
        {7, "push 0; initObject; push 0; less2; trace", {"false"}},
        // ...and the right operand is then never converted.
        {7, kTwoObjects + "push 0; initObject; push \"o1\"; getVariable; less2; trace", {"false"}},
        // A clip is no number.
        {7, "push \"_root\"; getVariable; push 1; less2; trace", {"undefined"}},
        // An object without valueOf is as undefined when compared.
        {7,
         bare + "push \"b\"; getVariable; push undefined; equals2; trace;"
                "push \"b\"; getVariable; push 1; less2; trace",
         {"true", "undefined"}},
        {6, "push \"_global\"; getVariable; push null; equals2; trace", {"true"}},
        {7, "push 0; initObject; push undefined; equals2; trace", {"false"}},
        // SWF 4 reads an object as 0: dividing by one is an error.
        {4, "push 0; initObject; push 0; initObject; divide; trace", {"#ERROR#"}},
    });
}

TEST(Values, ObjectsAsTextAskToStringAlone) {
    // `o`'s valueOf traces "v" and gives a new object; toString, where set, traces "t" and
    // gives "s".
    const std::string object =
        "push \"o\", 0; initObject; setVariable;"
        "push \"o\"; getVariable; push \"valueOf\";"
        "function () { push \"v\"; trace; push 0; initObject; return } setMember;";
    const std::string withToString =
        object +
        "push \"o\"; getVariable; push \"toString\";"
        "function () { push \"t\"; trace; push \"s\"; return } setMember;";
    const std::string withoutToString =
        object + "push \"o\"; getVariable; push \"toString\", undefined; setMember;";
    const std::string asText = "push \"o\"; getVariable; trace;";
    const std::string added = "push \"\", \"o\"; getVariable; add2; trace;";
    RunCases({
        {5, withToString + asText, {"t", "s"}},
        // Text never asks valueOf.
        {5, withoutToString + asText, {"[type Object]"}},
        // Adding asks valueOf, and when that gives an object, adds the object's text.
        {5, withToString + added, {"v", "t", "s"}},
        {5, withoutToString + added, {"v", "[type Object]"}},
        {7, withToString + added, {"v", "t", "s"}},
    });
}

// `o` (made by `make`) with valueOf and toString set to the named functions (or undefined when
// empty), traced, then added to text and traced. The functions trace "vo" or "ts" and return
// "V" or "T", or a new object for vso and tso.
std::string Converted(const std::string& make, const std::string& valueOf,
                      const std::string& toString) {
    auto member = [](const std::string& name, const std::string& f) {
        return "push \"o\"; getVariable; push \"" + name + "\"" +
               (f.empty() ? ", undefined;" : ", \"" + f + "\"; getVariable;") + "setMember;";
    };
    return "function vs() { push \"vo\"; trace; push \"V\"; return }"
           "function vso() { push \"vo\"; trace; push 0; initObject; return }"
           "function ts() { push \"ts\"; trace; push \"T\"; return }"
           "function tso() { push \"ts\"; trace; push 0; initObject; return }"
           "push \"o\";" +
           make + "; setVariable;" + member("valueOf", valueOf) + member("toString", toString) +
           "push \"o\"; getVariable; trace; push \"\", \"o\"; getVariable; add2; trace";
}

TEST(Values, Swf5TurnsObjectsIntoTextThroughToStringAlone) {
    const std::string object = "push 0; initObject", date = "push 0, 1, \"Date\"; newObject";
    RunCases({
        {5, Converted(object, "vs", "ts"), {"ts", "T", "vo", "V"}},
        // Adding asks valueOf alone; without one the object is undefined, "" in SWF 5.
        {5, Converted(object, "", "ts"), {"ts", "T", ""}},
        // A valueOf that gives an object makes the addition take the object's own text.
        {5, Converted(object, "vso", "ts"), {"ts", "T", "vo", "ts", "T"}},
        // Text comes from toString only: valueOf is never its fallback.
        {5, Converted(object, "vso", ""), {"[type Object]", "vo", "[type Object]"}},
        {5, Converted(object, "vs", "tso"), {"ts", "[type Object]", "vo", "V"}},
        {5, Converted(date, "vs", ""), {"[type Object]", "vo", "V"}},
        // From SWF 6 a date is added as its text; other objects still add their valueOf.
        {6, Converted(date, "vs", "ts"), {"ts", "T", "ts", "T"}},
        {6, Converted(object, "vs", "ts"), {"ts", "T", "vo", "V"}},
    });
}

TEST(Values, GlobalsAndVersions) {
    RunCases({
        // SWF 4 code sees no globals: NaN is an undefined variable, read as 0.
        {4, "push \"NaN\"; getVariable; push 0; equals; trace", {"1"}},
        {5, "push \"NaN\"; getVariable; trace", {"NaN"}},
        // A missing argument is NaN for isNaN and isFinite, even where undefined reads as 0.
        {6,
         "push 0, \"isNaN\"; callFunction; trace; push 0, \"isFinite\"; callFunction; trace;"
         "push undefined, 1, \"isFinite\"; callFunction; trace",
         {"true", "false", "true"}},
        {7, "push 0, \"Boolean\"; callFunction; trace", {"undefined"}},
        // The unsigned shift gives a signed result in SWF 8 and 9 only.
        {7, "push -1, 0; bitURShift; trace", {"4294967295"}},
        {8, "push -1, 0; bitURShift; trace; push -3, 1; bitURShift; trace", {"-1", "2147483646"}},
        {9, "push -1, 0; bitURShift; trace", {"-1"}},
        {10, "push -1, 0; bitURShift; trace", {"4294967295"}},
    });
}

// A call of a global function with text arguments (given first to last), traced.
std::string Call(const std::string& function, const std::vector<std::string>& args) {
    std::string listing = "push ";
    for (auto it = args.rbegin(); it != args.rend(); ++it) listing += *it + ", ";
    return listing + std::to_string(args.size()) + ", \"" + function + "\"; callFunction; trace;";
}

TEST(Values, ParseIntRadixAndPrefixes) {
    const auto parseInt = [](std::vector<std::string> args) { return Call("parseInt", args); };
    RunCases({
        {8,
         parseInt({"\"0x1F\""}) + parseInt({"\"0x100\"", "36"}) + parseInt({"\" 0x100\"", "36"}) +
             parseInt({"\"-0x100\""}) + parseInt({"\"0x-100\""}) + parseInt({"\"0x\""}),
         {"31", "1296", "1540944", "NaN", "-256", "NaN"}},
        // Octal only when a zero leads and octal digits alone follow.
        {8,
         parseInt({"\"077\""}) + parseInt({"\"-0100\""}) + parseInt({"\" 077\""}) +
             parseInt({"\"077 \""}) + parseInt({"\"-0100z\""}) + parseInt({"\"010\"", "2"}),
         {"63", "-64", "77", "77", "-100", "2"}},
        // A radix that is given must be 2 to 36; undefined is given.
        {8,
         parseInt({"\"100\"", "0"}) + parseInt({"\"100\"", "undefined"}) +
             parseInt({"\"11\"", "3.8"}) + parseInt({"\"100\"", "37"}),
         {"NaN", "NaN", "4", "NaN"}},
        {8,
         parseInt({}) + parseInt({"\"12aaa\""}) + parseInt({"\"++1\""}),
         {"undefined", "12", "NaN"}},
    });
}

TEST(Values, ParseFloatReadsAPrefix) {
    const auto parseFloat = [](const std::string& text) {
        return Call("parseFloat", {"\"" + text + "\""});
    };
    RunCases({
        {8,
         parseFloat("  1.5e2xyz") + parseFloat("10e") + parseFloat("e10") +
             parseFloat("1e4294967297") + parseFloat("Infinity") + parseFloat("0xff"),
         {"150", "10", "NaN", "10", "NaN", "0"}},
        // A second point is skipped, and no exponent may follow it.
        {8,
         parseFloat("1.2345.678") + parseFloat("1.2345.6e50") + parseFloat(".2E20E1"),
         {"1.2345678", "1.23456", "2e+19"}},
        // Fraction digits add up one place at a time, as the reference sums them.
        {8,
         "push 0.14999990000000005, \".1499999\", 1, \"parseFloat\"; callFunction;"
         "strictEquals; trace",
         {"true"}},
    });
}

TEST(Values, UnescapeDropsBrokenEscapes) {
    const auto unescape = [](const std::string& text) {
        return Call("unescape", {"\"" + text + "\""});
    };
    RunCases({
        {8,
         unescape("%41%c4%80+b") + unescape("aaa%4zz") + unescape("aaa%zz") + unescape("aaa%4") +
             unescape("%u0100") + unescape("%%"),
         {"A\xC4\x80 b", "aaaz", "aaaz", "aaa", "0100", ""}},
    });
}

TEST(Values, StringActionsOnWideCharacters) {
    // U+1F60B is two UTF-16 units; ord reads it as U+FFFD; half a pair makes U+FFFD.
    const std::string wide = "\xF0\x9F\x98\x8B";
    RunCases({
        {6,
         "push \"" + wide + "ab\"; stringLength; trace; push \"" + wide +
             "\"; charToAscii; trace; push 55297; asciiToChar; trace",
         {"4", "65533", "\xEF\xBF\xBD"}},
        // Index and count wrap to 32 bits: 4294967299 is 3, -4294967294 is 2.
        {6, "push \"abcdef\", 4294967299.0, -4294967294.0; stringExtract; trace", {"cd"}},
    });
}

// A method call on a value (already in listing form) with arguments given first to last.
std::string Method(const std::string& base, const std::string& name,
                   const std::vector<std::string>& args) {
    std::string listing;
    for (auto it = args.rbegin(); it != args.rend(); ++it) listing += "push " + *it + ";";
    return listing + "push " + std::to_string(args.size()) + ", " + base + ", \"" + name +
           "\"; callMethod;";
}

TEST(Values, StringMethodArguments) {
    const std::string s = "\"a,b,,c\"";
    const auto show = [&](const std::string& name, const std::vector<std::string>& args) {
        return Method(s, name, args) + "trace;";
    };
    // Positions are 32-bit integers: 4294967297 is 1. No argument at all gives undefined.
    RunCases({
        {7,
         show("charAt", {"4294967297.0"}) + show("charCodeAt", {}) + show("indexOf", {}) +
             show("indexOf", {"\"\"", "100"}) + show("lastIndexOf", {"\"a\"", "null"}) +
             show("slice", {"4294967296.0", "4294967298.0"}) +
             show("substr", {"4294967296.0", "-4294967294.0"}) + show("substring", {"3", "0"}) +
             show("substring", {}),
         {",", "97", "undefined", "-1", "0", "a,", "a,", "a,b", "undefined"}},
        // split: a limit of 0 or less gives nothing; no separator gives the whole string.
        {7,
         Method(s, "split", {"\",\"", "-100"}) + "push \"length\"; getMember; trace;" +
             Method(s, "split", {"undefined", "0"}) + "push \"length\"; getMember; trace;" +
             Method(s, "split", {"\"\""}) + "push \"length\"; getMember; trace",
         {"0", "1", "6"}},
        // SWF 5 splits at commas when no separator is given, not at all at an empty one, and
        // reads past the end of a string as character 0.
        {5,
         Method(s, "split", {}) + "push \"length\"; getMember; trace;" +
             Method(s, "split", {"\"\""}) + "push \"length\"; getMember; trace;" +
             show("charCodeAt", {"10"}) + show("charCodeAt", {"-1"}),
         {"4", "1", "0", "NaN"}},
    });
}

TEST(Values, NumberToStringInARadix) {
    const auto radix = [](const std::string& number, int r) {
        return Method(number, "toString", {std::to_string(r)}) + "trace;";
    };
    RunCases({
        {7,
         radix("-255", 16) + radix("4123", 36) + radix("-123.9", 2) + radix("5", 10),
         {"-ff", "36j", "-1111011", "5"}},
        // NaN becomes -2^31, whose remainders are negative: they print below '0'.
        {7,
         radix("NaN", 2) + radix("NaN", 16) + radix("NaN", 40),
         {"-/0000000000000000000000000000000", "-(0000000", "NaN"}},
    });
}

TEST(Values, DottedPathsSearchEveryScope) {
    // _global.a.b.c and this timeline's a.b (a string): "a.b.c" reads the global one, while
    // "a.b" reads this timeline's. Setting "a.b.c.d" goes where "a.b.c" is an object.
    const std::string setup =
        "push \"_global\"; getVariable; push \"a\", \"b\", \"c\", \"d\", \"g\", 1;"
        "initObject; push 1; initObject; push 1; initObject; setMember;"
        "push \"a\", \"b\", \"here\", 1; initObject; setVariable;";
    RunCases({
        {7,
         setup + "push \"a.b.c.d\"; getVariable; trace; push \"a.b\"; getVariable; trace;"
                 "push \"a.b.c.d\", \"set\"; setVariable;"
                 "push \"_global\"; getVariable; push \"a\"; getMember; push \"b\";"
                 "getMember; push \"c\"; getMember; push \"d\"; getMember; trace",
         {"g", "here", "set"}},
    });
}

TEST(Values, RecursionLimitCountsTheFrameCode) {
    // A movie that allows five levels: the frame's code and four calls of the function.
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    b.Tag(65, Bytes{5, 0, 10, 0});
    b.DoAction(
        Assemble("function f() { push \"in\"; trace; push 0, \"f\"; callFunction }"
                 "push 0, \"f\"; callFunction; push \"unreached\"; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"in", "in", "in", "in"}));
}

}  // namespace
