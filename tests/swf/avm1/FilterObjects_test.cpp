// The flash.filters classes the renderer draws, and `filters` of clips and text fields, as
// scripts see them: constructor defaults, the ranges setters hold values to, copies in and out.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"
#include "support/SwfFilterBuilder.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// A filter made with the arguments already pushed (last first) and counted, in register 1.
std::string MakeFilter(const std::string& cls) {
    // storeRegister copies the new filter into register 1 but leaves it on the stack, so the pop
    // is needed to keep the stack as the caller left it.
    return NewFlash("filters", cls) + "storeRegister 1; pop;";
}

// The object is spliced into the push unquoted, so callers pass a register such as "r:1", while
// the member is quoted as a string; each call adds exactly one traced line.
std::string TraceMember(const std::string& object, const std::string& member) {
    return "push " + object + ", \"" + member + "\"; getMember; trace;";
}

// One constructor case: the class to build and, in order, each member to read with the text its
// trace should give.
struct Defaults {
    const char* cls;
    std::vector<std::pair<const char*, const char*>> members;
};

// Every class is built with "push 0" as its argument count, so the traced values are what the
// constructor sets when given nothing.
TEST(FilterObjects, ConstructorDefaults) {
    const std::vector<Defaults> table = {
        {"BlurFilter", {{"blurX", "4"}, {"blurY", "4"}, {"quality", "1"}}},
        {"DropShadowFilter",
         {{"distance", "4"},
          {"angle", "44.9999999772279"},
          {"color", "0"},
          {"alpha", "1"},
          {"blurX", "4"},
          {"blurY", "4"},
          {"strength", "1"},
          {"quality", "1"},
          {"inner", "false"},
          {"knockout", "false"},
          {"hideObject", "false"}}},
        {"GlowFilter",
         {{"color", "16711680"},
          {"alpha", "1"},
          {"blurX", "6"},
          {"blurY", "6"},
          {"strength", "2"},
          {"quality", "1"},
          {"inner", "false"},
          {"knockout", "false"}}},
        {"BevelFilter",
         {{"distance", "4"},
          {"angle", "44.9999999772279"},
          {"highlightColor", "16777215"},
          {"highlightAlpha", "1"},
          {"shadowColor", "0"},
          {"shadowAlpha", "1"},
          {"blurX", "4"},
          {"strength", "1"},
          {"type", "inner"},
          {"knockout", "false"}}},
        {"GradientGlowFilter",
         {{"distance", "4"}, {"colors", ""}, {"alphas", ""}, {"ratios", ""}, {"type", "inner"}}},
        {"GradientBevelFilter", {{"angle", "44.9999999772279"}, {"colors", ""}, {"blurY", "4"}}},
        {"ConvolutionFilter",
         {{"matrixX", "0"},
          {"matrixY", "0"},
          {"matrix", ""},
          {"divisor", "1"},
          {"bias", "0"},
          {"preserveAlpha", "true"},
          {"clamp", "true"},
          {"color", "0"},
          {"alpha", "0"}}},
        {"ColorMatrixFilter", {{"matrix", "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"}}},
    };
    // Each member appends one trace to the listing and one expected line in the same order, so the
    // two lists compare position by position in a single version 8 movie per class.
    for (const Defaults& d : table) {
        std::string listing = "push 0;" + MakeFilter(d.cls);
        Lines expected;
        for (const auto& [member, value] : d.members) {
            listing += TraceMember("r:1", member);
            expected.emplace_back(value);
        }
        EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})), expected) << d.cls;
    }
}

// Arguments go on the stack last first with their count on top; initArray pops its count and then
// takes the first popped value as element 0, so "push 6, 5, 4, 3, 2, 1, 6" makes [1,2,3,4,5,6],
// and "push 3, 2, 3" then passes matrixX 2, matrixY 3 and that array.
TEST(FilterObjects, ConstructorArgumentsInOrder) {
    const std::string convolution = "push 6, 5, 4, 3, 2, 1, 6; initArray; push 3, 2, 3;" +
                                    MakeFilter("ConvolutionFilter") +
                                    TraceMember("r:1", "matrixX") + TraceMember("r:1", "matrixY") +
                                    TraceMember("r:1", "matrix");
    EXPECT_EQ(TraceOf(ScriptMovie(8, {convolution})), (Lines{"2", "3", "1,2,3,4,5,6"}));
    // With count 11 on top the constructor takes 5 as distance, 60 as angle, 65280 as
    // highlightColor and so on down to "full" as type, which is the order the expected lines
    // check.
    const std::string bevel =
        "push \"full\", 2, 3, 2, 1, 0.25, 255, 0.5, 65280, 60, 5, 11;" + MakeFilter("BevelFilter") +
        TraceMember("r:1", "distance") + TraceMember("r:1", "angle") +
        TraceMember("r:1", "highlightColor") + TraceMember("r:1", "highlightAlpha") +
        TraceMember("r:1", "shadowColor") + TraceMember("r:1", "shadowAlpha") +
        TraceMember("r:1", "blurX") + TraceMember("r:1", "blurY") + TraceMember("r:1", "strength") +
        TraceMember("r:1", "quality") + TraceMember("r:1", "type");
    EXPECT_EQ(TraceOf(ScriptMovie(8, {bevel})),
              (Lines{"5", "60", "65280", "0.5", "255", "0.25", "1", "2", "3", "2", "full"}));
}

// One setter case; because value is pushed verbatim, strings carry their own quotes and an array
// is written as its elements and count followed by "; initArray".
struct Held {
    const char* cls;
    const char* member;
    const char* value;  // pushed as is
    const char* read;
};

TEST(FilterObjects, SettersHoldValuesToTheirRanges) {
    // Worked cases: quality 2.7 truncates to 2 while blurX 2.5 keeps its fraction; angle 400 loses
    // one whole turn to 40; alphas "0.5, -1, 2, 3; initArray" builds [2, -1, 0.5], held to 1, 0,
    // 0.5; ratios "-1, 300, 2; initArray" builds [300, -1], held to 255, 0; the colour matrix [2,
    // 3] is padded with zeros to twenty entries.
    const std::vector<Held> table = {
        {"BlurFilter", "blurX", "300", "255"},
        {"BlurFilter", "blurY", "-5", "0"},
        {"BlurFilter", "blurX", "\"abc\"", "0"},
        {"BlurFilter", "blurX", "2.5", "2.5"},
        {"BlurFilter", "quality", "20", "15"},
        {"BlurFilter", "quality", "-3", "0"},
        {"BlurFilter", "quality", "2.7", "2"},
        // Angles turn by whole turns keeping their sign.
        {"DropShadowFilter", "angle", "400", "40"},
        {"DropShadowFilter", "angle", "-400", "-40"},
        {"BevelFilter", "angle", "30", "30"},
        {"GlowFilter", "strength", "1000", "255"},
        {"GlowFilter", "alpha", "1.5", "1"},
        {"GlowFilter", "alpha", "-0.5", "0"},
        {"GlowFilter", "color", "-1", "16777215"},
        {"GlowFilter", "color", "305419896", "3430008"},  // 0x12345678: 0x345678
        {"GlowFilter", "inner", "1", "true"},
        {"DropShadowFilter", "hideObject", "\"x\"", "true"},
        {"BevelFilter", "type", "\"outer\"", "outer"},
        {"BevelFilter", "type", "\"sideways\"", "inner"},
        {"BevelFilter", "highlightAlpha", "7", "1"},
        {"ConvolutionFilter", "matrixX", "20", "15"},
        {"ConvolutionFilter", "matrixY", "-1", "0"},
        {"ConvolutionFilter", "preserveAlpha", "0", "false"},
        // Arrays: each element converted, and held like the single value it stands for.
        {"GradientGlowFilter", "colors", "-1, 1; initArray", "16777215"},
        {"GradientGlowFilter", "alphas", "0.5, -1, 2, 3; initArray", "1,0,0.5"},
        {"GradientBevelFilter", "ratios", "-1, 300, 2; initArray", "255,0"},
        {"GradientBevelFilter", "colors", "5", ""},  // not an array: nothing changes
        // A colour matrix always holds twenty entries.
        {"ColorMatrixFilter", "matrix", "3, 2, 2; initArray",
         "2,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
    };
    // setMember pops the value, then the name, then the object, so the filter, member name and
    // value are pushed in that order before the member is traced back.
    for (const Held& h : table) {
        const std::string listing = std::string("push 0;") + MakeFilter(h.cls) + "push r:1, \"" +
                                    h.member + "\", " + h.value + "; setMember;" +
                                    TraceMember("r:1", h.member);
        EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})), Lines{h.read})
            << h.cls << "." << h.member << " = " << h.value;
    }
}

// The filter's colors are compared after changing both the array handed in and the array read out,
// so only a copy on each side leaves "1,2".
TEST(FilterObjects, ArraysAreCopiedInAndOut) {
    // colors = a; a.push(3); f.colors.push(9): the filter keeps [1, 2].
    const std::string listing =
        "push 0;" + MakeFilter("GradientGlowFilter") +
        "push 2, 1, 2; initArray; storeRegister 2; pop;"
        "push r:1, \"colors\", r:2; setMember;"
        "push 3, 1, r:2, \"push\"; callMethod; pop;"
        "push 9, 1, r:1, \"colors\"; getMember; push \"push\"; callMethod; pop;" +
        TraceMember("r:1", "colors");
    EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})), Lines{"1,2"});
}

// The glow is built with color 255 and alpha 0.5; its original is then set to color 0, so the
// clone still tracing 255 shows it holds its own settings, strictEquals gives false for the
// distinct object, and instanceOf shows it keeps the GlowFilter kind.
TEST(FilterObjects, CloneCopiesKindAndSettings) {
    const std::string listing =
        "push 0.5, 255, 2;" + MakeFilter("GlowFilter") +
        "push 0, r:1, \"clone\"; callMethod; storeRegister 2; pop;"
        "push r:1, \"color\", 0; setMember;" +
        TraceMember("r:2", "color") + TraceMember("r:2", "alpha") +
        "push r:2, r:1; strictEquals; trace;"
        "push r:2, \"flash\"; getVariable; push \"filters\"; getMember; push \"GlowFilter\"; "
        "getMember; instanceOf; trace;"
        // clone() of something that is not a filter gives nothing.
        "push 0; initObject; storeRegister 3; pop;"
        "push r:3, \"clone\", r:1, \"clone\"; getMember; setMember;"
        "push 0, r:3, \"clone\"; callMethod; trace;";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})),
              (Lines{"255", "0.5", "false", "true", "undefined"}));
}

// DisplacementMapFilter appears only here, so this is the one check that it also derives from
// BitmapFilter.
TEST(FilterObjects, EveryKindIsABitmapFilter) {
    const std::string bitmapFilter =
        "push \"flash\"; getVariable; push \"filters\"; getMember; push \"BitmapFilter\";"
        "getMember;";
    std::string listing;
    Lines expected;
    for (const char* cls : {"BlurFilter", "DropShadowFilter", "GlowFilter", "BevelFilter",
                            "GradientGlowFilter", "GradientBevelFilter", "ConvolutionFilter",
                            "ColorMatrixFilter", "DisplacementMapFilter"}) {
        // The constructed filter stays on the stack under the BitmapFilter constructor, and
        // instanceOf pops both to leave a boolean for trace.
        listing += "push 0;" + NewFlash("filters", cls) + bitmapFilter + "instanceOf; trace;";
        expected.emplace_back("true");
    }
    // BitmapFilter itself makes a plain object, which clone() does not copy.
    listing += "push 0;" + NewFlash("filters", "BitmapFilter") +
               "storeRegister 1; pop; push 0, r:1, \"clone\"; callMethod; trace;";
    expected.emplace_back("undefined");
    EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})), expected);
}

// Arguments last first: depth 1, name "c", count 2, so the root gains an empty clip named c that
// later listings reach through getVariable.
const std::string kMakeClip =
    "push 1, \"c\", 2, \"_root\"; getVariable; push \"createEmptyMovieClip\"; callMethod; pop;";

// Reads c.filters afresh on every call, then the entry at index and its member, and traces that
// member.
std::string ClipFilter(int index, const std::string& member) {
    return "push \"c\"; getVariable; push \"filters\"; getMember; push " + std::to_string(index) +
           "; getMember; push \"" + member + "\"; getMember; trace;";
}

// The array stacks as [blur, 5, {}, shadow]; only the two filters survive, the blur was built with
// blurX 2, blurY 3 and quality 2, and setting blur.blurX to 9 afterwards leaves the clip's copy at
// 2.
TEST(ClipFilterList, SetterKeepsCopiesOfFiltersOnly) {
    // c.filters = [blur, 5, {}, new DropShadowFilter()]; then blur.blurX = 9.
    const std::string listing =
        kMakeClip + "push 0;" + MakeFilter("DropShadowFilter") + "push 2, 3, 2, 3;" +
        NewFlash("filters", "BlurFilter") +
        "storeRegister 2; pop;"
        "push \"c\"; getVariable; push \"filters\", r:1; push 0; initObject; push 5, r:2, 4;"
        "initArray; setMember;"
        "push r:2, \"blurX\", 9; setMember;"
        "push \"c\"; getVariable; push \"filters\"; getMember; push \"length\"; getMember; trace;" +
        ClipFilter(0, "blurX") + ClipFilter(0, "quality") + ClipFilter(1, "angle") +
        // Each read gives new objects.
        "push \"c\"; getVariable; push \"filters\"; getMember; push 0; getMember;"
        "push \"c\"; getVariable; push \"filters\"; getMember; push 0; getMember; equals2; trace;"
        // Anything but an array clears the list.
        "push \"c\"; getVariable; push \"filters\", 5; setMember;"
        "push \"c\"; getVariable; push \"filters\"; getMember; push \"length\"; getMember; trace;";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})),
              (Lines{"2", "2", "2", "44.9999999772279", "false", "0"}));
}

// The same blur filter is pushed 300 times and the clip's list keeps 255 of them.
TEST(ClipFilterList, KeepsAsManyFiltersAsAPlacementCanHold) {
    std::string listing = kMakeClip + "push 0;" + MakeFilter("BlurFilter");
    for (int i = 0; i < 300; ++i) listing += "push r:1;";
    listing +=
        "push 300; initArray; storeRegister 2; pop;"
        "push \"c\"; getVariable; push \"filters\", r:2; setMember;"
        "push \"c\"; getVariable; push \"filters\"; getMember; push \"length\";"
        "getMember; trace;";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})), Lines{"255"});
}

// createTextField here gets name "t", depth 1, x 0, y 0 and a 10 by 10 size; the one-entry array
// traces as "[object Object]", and its drop shadow reads the default distance 4.
TEST(ClipFilterList, TextFieldsTakeFiltersToo) {
    const std::string listing =
        "push 10, 10, 0, 0, 1, \"t\", 6, \"_root\"; getVariable; push \"createTextField\";"
        "callMethod; pop; push 0;" +
        NewFlash("filters", "DropShadowFilter") +
        "push 1; initArray; storeRegister 2; pop;"
        "push \"t\"; getVariable; push \"filters\", r:2; setMember;"
        "push \"t\"; getVariable; push \"filters\"; getMember; trace;"
        "push \"t\"; getVariable; push \"filters\"; getMember; push 0; getMember;"
        "push \"distance\"; getMember; trace;";
    EXPECT_EQ(TraceOf(ScriptMovie(8, {listing})), (Lines{"[object Object]", "4"}));
}

// Expected values follow from the settings: colour 0x112233 reads 1122867, alpha 0x66 of 255 reads
// 0.4, two passes read as quality 2, and the bevel's onTop reads as type "full".
TEST(ClipFilterList, PlacementFiltersReadAsObjects) {
    // A sprite placed with a drop shadow (colour 0x112233 at alpha 0x66, blur 2 x 3, distance 3,
    // angle 0, strength 1.5, two passes, knockout) and a full bevel.
    BlurSettings shadow;
    shadow.blurX = 2;
    shadow.blurY = 3;
    shadow.distance = 3;
    shadow.strength = 1.5;
    shadow.passes = 2;
    shadow.knockout = true;
    BlurSettings bevel;
    bevel.onTop = true;
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    TagList sprite;
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(1, 1, sprite);
    // The name "c" is what ClipFilter looks up, so the frame's actions find this placement's
    // filters.
    b.PlaceObject3(Placement::New(1, 1).WithName("c").WithFilters(
        FilterList({DropShadowFilter({0x11, 0x22, 0x33, 0x66}, shadow),
                    BevelFilter({255, 255, 255, 255}, {0, 0, 0, 255}, bevel)})));
    // The actions sit on the same frame as the placement, so they run once the clip and its
    // filters are on the display list.
    b.DoAction(Assemble(
        ClipFilter(0, "color") + ClipFilter(0, "alpha") + ClipFilter(0, "blurX") +
        ClipFilter(0, "blurY") + ClipFilter(0, "distance") + ClipFilter(0, "angle") +
        ClipFilter(0, "strength") + ClipFilter(0, "quality") + ClipFilter(0, "knockout") +
        ClipFilter(0, "hideObject") + ClipFilter(1, "type") + ClipFilter(1, "highlightColor")));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"1122867", "0.4", "2", "3", "3", "0", "1.5", "2", "true",
                                         "false", "full", "16777215"}));
}

}  // namespace
