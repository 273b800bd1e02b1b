// Action families, each case a one-frame movie whose trace output is worked out from the
// reference player's rules.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

// version is the movie's SWF version, listing is assembled into that movie's single frame script,
// and expected holds its trace lines in order.
struct Case {
    std::uint8_t version;
    const char* listing;
    Lines expected;
};

void RunCases(const std::vector<Case>& cases) {
    // Each case gets a movie of its own, so no variable carries from one case to the next, and a
    // failure names the version and the listing.
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(c.version, {c.listing})), c.expected)
            << "version " << int(c.version) << ": " << c.listing;
}

TEST(Actions, ArithmeticAndNumberFormatting) {
    // Numbers print with 15 significant digits: 1/3 gives 0.333333333333333 and 123456789012345678
    // gives 1.23456789012346e+17. bitOr turns 4294967297, which is 2^32 + 1, into 1, and -1 >>> 28
    // keeps the top four bits set, giving 15.
    RunCases({
        {7, "push 1, 2; add2; trace", {"3"}},
        {7, "push 1, \"2\"; add2; trace", {"12"}},
        {7, "push 0.1, 0.2; add2; trace", {"0.3"}},
        {7, "push 1, 3; divide; trace", {"0.333333333333333"}},
        {7,
         "push 1e21; trace; push 123456789012345678.0; trace",
         {"1e+21", "1.23456789012346e+17"}},
        {7, "push 0.0000001; trace; push 0.001; trace", {"1e-7", "0.001"}},
        {7, "push -2.5; trace; push 1, 0; divide; trace", {"-2.5", "Infinity"}},
        {4, "push 1, 0; divide; trace", {"#ERROR#"}},
        {7, "push 7, 3; modulo; trace; push -1, 28; bitURShift; trace", {"1", "15"}},
        {7, "push 5, 1; bitLShift; trace; push -8, 1; bitRShift; trace", {"10", "-4"}},
        {7, "push 4294967297.0, 0; bitOr; trace", {"1"}},
        {7, "push \"0x1F\"; toNumber; trace; push \" 12 \"; toNumber; trace", {"31", "NaN"}},
        {4, "push \"300\", \"150a\"; add; trace", {"450"}},  // SWF 4 reads a number's prefix
        {7, "push \"12abc\"; toNumber; trace", {"NaN"}},
    });
}

TEST(Actions, UndefinedAndBooleansByVersion) {
    // The version changes the results: adding undefined to "a" gives "aundefined" at 7 and "a" at
    // 6, and undefined turns into NaN at 7 but 0 at 6.
    RunCases({
        {7, "push \"a\", undefined; add2; trace", {"aundefined"}},
        {6, "push \"a\", undefined; add2; trace", {"a"}},
        {6, "push undefined; trace", {"undefined"}},
        {7, "push undefined; toNumber; trace", {"NaN"}},
        {6, "push undefined; toNumber; trace", {"0"}},
        {4, "push 1, 1; equals; trace; push 2, 1; less; trace", {"1", "0"}},
        {5, "push 1, 1; equals; trace", {"true"}},
        {7, "push \"0\"; not; trace", {"false"}},  // a non-empty string is true from 7 on
        {6, "push \"0\"; not; trace", {"true"}},   // before, it is read as a number
    });
}

TEST(Actions, Comparisons) {
    // Loose equality treats null and undefined as equal, but null and 0 as unequal; "10" < "9" is
    // true because both operands are strings.
    RunCases({
        {7, "push 1, \"1\"; strictEquals; trace; push 1, \"1\"; equals2; trace", {"false", "true"}},
        {7,
         "push null, undefined; equals2; trace; push null, 0; equals2; trace",
         {"true", "false"}},
        {7, "push \"b\", \"a\"; less2; trace; push 2, \"10\"; less2; trace", {"false", "true"}},
        {7, "push \"10\", \"9\"; less2; trace", {"true"}},  // two strings compare as text
        {7, "push \"x\", 1; less2; trace", {"undefined"}},  // NaN on either side
        {7, "push 3, 2; greater; trace", {"true"}},
    });
}

TEST(Actions, StringActions) {
    // stringExtract counts from 1, so index 2 with count 3 takes "ell" from "hello".
    RunCases({
        {4, "push \"hello\"; stringLength; trace", {"5"}},
        {4, "push \"hello\", 2, 3; stringExtract; trace", {"ell"}},
        {4, "push \"b\", \"a\"; stringLess; trace", {"0"}},
        {6, "push \"A\"; charToAscii; trace; push 98; asciiToChar; trace", {"65", "b"}},
        {6, "push \"a\", \"a\"; stringEquals; trace", {"true"}},
    });
}

TEST(Actions, VariablesRegistersAndTypes) {
    // Variable names ignore case up to version 6 and match it exactly from 7, which is why "vAR"
    // finds "Var" only at 6.
    RunCases({
        {7, "push \"v\", 4; setVariable; push \"v\"; getVariable; trace", {"4"}},
        {6, "push \"Var\", 4; setVariable; push \"vAR\"; getVariable; trace", {"4"}},
        {7, "push \"Var\", 4; setVariable; push \"vAR\"; getVariable; trace", {"undefined"}},
        {7, "push 9; storeRegister 2; pop; push r:2; trace", {"9"}},
        {7, "constantPool \"hi\", \"there\"; push c:1; trace", {"there"}},
        {7,
         "push 1; typeOf; trace; push \"s\"; typeOf; trace; push null; typeOf; trace",
         {"number", "string", "null"}},
        {7, "push \"_root\"; getVariable; typeOf; trace", {"movieclip"}},
        {7, "push \"_root\"; getVariable; trace", {"_level0"}},
        {7, "push 1, 2, 2; initArray; trace", {"2,1"}},
        {7, "push \"a\", 1, 1; initObject; push \"a\"; getMember; trace", {"1"}},
    });
}

TEST(Actions, FunctionsAndCalls) {
    // Each call pushes its arguments last first, then their count, then the function name, as the
    // comments below show.
    RunCases({
        // add(2, 3): arguments are pushed last first.
        {7,
         "function add(a, b) { push \"a\"; getVariable; push \"b\"; getVariable; add2; return }"
         "push 3, 2, 2, \"add\"; callFunction; trace",
         {"5"}},
        {7,
         "function2 f(r1:a, r2:b) regs=3 flags=0 { push r:1, r:2; subtract; return }"
         "push 1, 10, 2, \"f\"; callFunction; trace",
         {"9"}},
        // arguments.length, and a function that returns nothing gives undefined
        {7,
         "function g() { push \"arguments\"; getVariable; push \"length\"; getMember; trace }"
         "push 7, 8, 2, \"g\"; callFunction; trace",
         {"2", "undefined"}},
        // this, preloaded into register 1
        {7,
         "function2 m() regs=2 flags=1 { push r:1; push \"k\"; getMember; return }"
         "push \"o\", \"k\", 5, 1; initObject; setVariable;"
         "push \"o\"; getVariable; push \"m\"; push \"m\"; getVariable; setMember;"
         "push 0, \"o\"; getVariable; push \"m\"; callMethod; trace",
         {"5"}},
        // a closure sees the variables of the call that made it
        {7,
         "function outer(x) { function inner() { push \"x\"; getVariable; return }"
         " push 0, \"inner\"; callFunction; return }"
         "push \"x\", 1; setVariable; push 42, 1, \"outer\"; callFunction; trace",
         {"42"}},
    });
}

TEST(Actions, ExceptionsAndWith) {
    // A try block can catch its value into a named variable or into a register, and the finally
    // block runs after catch.
    RunCases({
        {7,
         "try e { push \"boom\"; throw } catch { push \"e\"; getVariable; trace }"
         " finally { push \"finally\"; trace }",
         {"boom", "finally"}},
        {7, "try r:1 { push 3; throw } catch { push r:1; trace }", {"3"}},
        // an exception nobody catches ends this script only, with a line in the log
        {7,
         "push \"before\"; trace; push 1; throw; push \"after\"; trace",
         {"before", "Warning: Uncaught exception, 1"}},
        {7, "push \"x\", 5, 1; initObject; with { push \"x\"; getVariable; trace }", {"5"}},
    });
}

TEST(Actions, EnumerationNewestFirst) {
    // enumerate2 leaves a null below the keys; the loop stops when it pops that null, and the keys
    // come out newest first, b and then a.
    RunCases({
        {7,
         "push \"o\", 0; initObject; setVariable;"
         "push \"o\"; getVariable; push \"a\", 1; setMember;"
         "push \"o\"; getVariable; push \"b\", 2; setMember;"
         "push \"o\"; getVariable; enumerate2;"
         "next: storeRegister 0; push null; equals2; if done; push r:0; trace; jump next; done:",
         {"b", "a"}},
    });
}

TEST(Actions, ClassesInstanceOfAndSuper) {
    // After extends, an instance built from B counts as an instance of A, and castOp hands the
    // object back.
    RunCases({
        {7,
         "function A() {} function B() {}"
         "push \"B\"; getVariable; push \"A\"; getVariable; extends;"
         "push 0, \"B\"; newObject; storeRegister 1; pop;"
         "push r:1, \"A\"; getVariable; instanceOf; trace;"
         "push \"A\"; getVariable; push r:1; castOp; typeOf; trace",
         {"true", "object"}},
        {7, "push 3, 1, \"Array\"; newObject; push \"length\"; getMember; trace", {"3"}},
    });
}

TEST(Actions, RunawayScriptsAreAbandoned) {
    // An endless loop and endless recursion each end their script; the next frame still runs.
    const auto loop =
        ScriptMovie(7, {"push \"start\"; trace; top: jump top", "push \"next\"; trace"});
    // The endless jump ends only its own script, and the second frame's script still traces
    // "next".
    EXPECT_EQ(TraceOf(loop, 1), (Lines{"start", "next"}));
    const auto recursion = ScriptMovie(
        7, {"function f() { push 0, \"f\"; callFunction; return } push 0, \"f\"; callFunction;"
            "push \"unreached\"; trace",
            "push \"next\"; trace"});
    // The recursion ends its script before "unreached" is traced, yet the next frame still runs.
    EXPECT_EQ(TraceOf(recursion, 1), (Lines{"next"}));
}

// A Jump record with a raw offset, for jumps that leave their block.
tesmarin::test::Bytes JumpBy(std::int16_t offset) {
    // Casting to unsigned keeps the two's-complement bits, and the offset is then written low byte
    // first: -1 becomes 0xFF, 0xFF.
    const auto o = static_cast<std::uint16_t>(offset);
    return {0x99, 2, 0, static_cast<std::uint8_t>(o), static_cast<std::uint8_t>(o >> 8)};
}

TEST(Actions, JumpOutOfABlockRunsTheMovieBytesItLandsOn) {
    using tesmarin::test::Assemble;
    using tesmarin::test::Bytes;
    using tesmarin::test::SwfBuilder;
    const Bytes appendA = Assemble("push \"v\", \"v\"; getVariable; push \"A\"; add2; setVariable");
    Bytes appendB = Assemble("push \"v\", \"v\"; getVariable; push \"B\"; add2; setVariable");
    // Back over appendB and this jump, the third tag's 2-byte header, and the second tag's
    // records with their End: onto the second tag's first record.
    const auto back = static_cast<std::int16_t>(
        -(static_cast<int>(appendB.size()) + 5 + 2 + static_cast<int>(appendA.size()) + 1));
    const Bytes jump = JumpBy(back);
    appendB.insert(appendB.end(), jump.begin(), jump.end());
    // The jumped-to records run up to their End, then the frame goes on after the third tag.
    SwfBuilder b(7, {0, 2000, 0, 2000}, 12, 1);
    b.DoAction(Assemble("push \"v\", \"\"; setVariable"));
    b.DoAction(appendA);
    b.DoAction(appendB);
    b.DoAction(Assemble("push \"v\"; getVariable; trace"));
    b.ShowFrame();
    b.End();
    // v starts as "", the second tag adds A, the third adds B and then jumps back so the second
    // tag's records add A again, giving "ABA" to the fourth tag's trace.
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"ABA"}));

    // A jump to before the movie's bytes ends its code; the next block still runs.
    Bytes lost = Assemble("push \"a\"; trace");
    // The jump lands 30000 bytes back, before the movie's first byte, so "unreached" is never
    // traced.
    const Bytes far = JumpBy(-30000);
    lost.insert(lost.end(), far.begin(), far.end());
    const Bytes rest = Assemble("push \"unreached\"; trace");
    lost.insert(lost.end(), rest.begin(), rest.end());
    SwfBuilder c(7, {0, 2000, 0, 2000}, 12, 1);
    c.DoAction(lost);
    c.DoAction(Assemble("push \"b\"; trace"));
    c.ShowFrame();
    c.End();
    EXPECT_EQ(TraceOf(c.Build()), (Lines{"a", "b"}));
}

TEST(Actions, FscommandCalledByNameQuitsUnlessDefined) {
    // Quitting waits for the frame to end: the rest of its code still runs.
    struct QuitCase {
        const char* listing;
        bool quits;
    };
    // "quit" and "QUIT" both quit, so the command name ignores case; another command does not, and
    // a script-defined fscommand takes the call instead.
    const std::vector<QuitCase> cases = {
        {"push \"quit\", 1, \"fscommand\"; callFunction; pop; push \"after\"; trace", true},
        {"push \"QUIT\", 1, \"fscommand\"; callFunction; pop; push \"after\"; trace", true},
        {"push \"fullscreen\", 1, \"fscommand\"; callFunction; pop; push \"after\"; trace", false},
        {"function fscommand(c) { push \"own\"; trace }"
         "push \"quit\", 1, \"fscommand\"; callFunction; pop; push \"after\"; trace",
         false},
    };
    for (const QuitCase& c : cases) {
        swf::TimelinePlayer player(swf::LoadMovie(ScriptMovie(7, {c.listing})));
        Lines lines;
        player.SetTraceSink([&](const std::string& line) { lines.push_back(line); });
        player.Reset();
        EXPECT_EQ(player.ScriptsQuit(), c.quits) << c.listing;
        // "after" being the last line shows that, with or without a quit, the call returned and
        // the rest of the script ran.
        EXPECT_EQ(lines.back(), "after") << c.listing;
    }
}

TEST(Actions, ClockAndRandomAreDeterministic) {
    const auto movie =
        ScriptMovie(7, {"getTime; trace", "getTime; trace; push 1000; randomNumber; trace"});
    const Lines first = TraceOf(movie, 1);
    ASSERT_EQ(first.size(), 3u);
    // The clock starts at 0 and moves 1000 / 12 = 83.33 ms per frame, shown as 83; a second run
    // gives the same lines, random number included.
    EXPECT_EQ(first[0], "0");
    EXPECT_EQ(first[1], "83");  // one frame at 12 frames a second
    EXPECT_EQ(TraceOf(movie, 1), first);
}

}  // namespace
