// flash.display.BitmapData and flash.filters as scripts see them. Each case is a one-frame
// movie; pixel values are worked out by hand from the reference's rules (premultiplied
// storage rounded to nearest, colours read back with halves rounded down).
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"

namespace {

using tesmarin::test::NewFlash;
using tesmarin::test::ScriptMovie;
using tesmarin::test::TraceOf;
using Lines = std::vector<std::string>;

struct Case {
    std::string listing;
    Lines expected;
};

void RunCases(std::uint8_t version, const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ScriptMovie(version, {c.listing})), c.expected) << c.listing;
}

// A w x h bitmap in register `reg`: transparent or not, filled with `fill`.
std::string Bitmap(int reg, int w, int h, bool transparent, const std::string& fill) {
    return "push " + fill + ", " + (transparent ? "true" : "false") + ", " + std::to_string(h) +
           ", " + std::to_string(w) + ", 4;" + NewFlash("display", "BitmapData") +
           "storeRegister " + std::to_string(reg) + "; pop;";
}

// Calls method `name` of register `reg` with `count` arguments already pushed.
std::string CallOn(int reg, const std::string& name, int count) {
    return "push " + std::to_string(count) + ", r:" + std::to_string(reg) + ", \"" + name +
           "\"; callMethod;";
}

std::string Pixel32(int reg, int x, int y) {
    return "push " + std::to_string(y) + ", " + std::to_string(x) + ";" +
           CallOn(reg, "getPixel32", 2);
}

TEST(BitmapData, ConstructorSizesByVersion) {
    const std::string make2881 = "push 1, 2881, 2;" + NewFlash("display", "BitmapData") + "trace;";
    const std::string make8192 = "push 1, 8192, 2;" + NewFlash("display", "BitmapData") + "trace;";
    const std::string make4096x4097 =
        "push 4097, 4096, 2;" + NewFlash("display", "BitmapData") + "trace;";
    // Before version 10 a side may not pass 2880; from 10, 8191 and 16777215 pixels in all.
    RunCases(9, {{make2881, {"undefined"}},
                 {"push 2880, 1, 2;" + NewFlash("display", "BitmapData") + "trace",
                  {"[object Object]"}}});
    RunCases(10, {{make2881, {"[object Object]"}},
                  {make8192, {"undefined"}},
                  {make4096x4097, {"undefined"}}});
    RunCases(8,
             {
                 // One argument, a zero side or a width that is not a number: no bitmap.
                 {"push 5, 1;" + NewFlash("display", "BitmapData") + "trace", {"undefined"}},
                 {"push 5, 0, 2;" + NewFlash("display", "BitmapData") + "trace", {"undefined"}},
                 {"push 5, null, 2;" + NewFlash("display", "BitmapData") + "trace", {"undefined"}},
                 // Without a colour: opaque white; transparent unless the argument is false.
                 {"push 2, 3, 2;" + NewFlash("display", "BitmapData") +
                      "storeRegister 1; pop; push r:1, \"width\"; getMember; trace;"
                      "push r:1, \"height\"; getMember; trace;"
                      "push r:1, \"transparent\"; getMember; trace;"
                      "push r:1, \"rectangle\"; getMember; trace;" +
                      Pixel32(1, 2, 1) + "trace",
                  {"3", "2", "true", "(x=0, y=0, w=3, h=2)", "-1"}},
                 {"push null, 2, 3, 3;" + NewFlash("display", "BitmapData") +
                      "push \"transparent\"; getMember; trace",
                  {"false"}},
             });
}

TEST(BitmapData, ColoursWithAlphaReadBackAsTheReferenceRoundsThem) {
    RunCases(
        8, {
               // 0xAABBCCDD: 0xDD * 0xAA / 255 = 147.3 -> 147; 147 * 255 / 170 = 220.5
               // -> 220 (0xDC), halves rounding down. 0xAABBCCDC = -1430532900.
               {Bitmap(1, 2, 2, true, "0") + "push 2864434397, 0, 0;" + CallOn(1, "setPixel32", 3) +
                    "pop;" + Pixel32(1, 0, 0) + "trace;" + "push 0, 0;" + CallOn(1, "getPixel", 2) +
                    "trace",
                {"-1430532900", "12307676"}},
               // 0x12345678: 0x34 -> 3.67 -> 4 -> 56.7 -> 57 (0x39); 0x56 -> 6 -> 85;
               // 0x78 -> 8 -> 113. 0x12395571 = 305747313.
               {Bitmap(1, 1, 1, true, "305419896") + Pixel32(1, 0, 0) + "trace", {"305747313"}},
               // Opaque bitmaps drop alpha: 0xFF345678 = -13347208. Outside reads 0.
               {Bitmap(1, 1, 1, false, "0") + "push 305419896, 0, 0;" + CallOn(1, "setPixel32", 3) +
                    "pop;" + Pixel32(1, 0, 0) + "trace;" + Pixel32(1, 1, 0) + "trace",
                {"-13347208", "0"}},
           });
}

TEST(BitmapData, DisposedBitmapAnswersMinusOne) {
    RunCases(8, {{Bitmap(1, 2, 2, true, "0") + "push 0;" + CallOn(1, "dispose", 0) +
                      "pop; push r:1, \"width\"; getMember; trace;" + Pixel32(1, 0, 0) +
                      "trace; push 0;" + CallOn(1, "clone", 0) + "trace",
                  {"-1", "-1", "undefined"}}});
}

TEST(BitmapData, CompareGivesCodesOrADifferenceBitmap) {
    const std::string pair = Bitmap(1, 1, 1, true, "4279246896") +  // 0xFF102030
                             Bitmap(2, 1, 1, true, "4280299536");   // 0xFF203010
    RunCases(
        8, {
               // Channel by channel, first minus second, modulo 256: 0xFFF0F020.
               {pair + "push r:2;" + CallOn(1, "compare", 1) + "storeRegister 3; pop;" +
                    Pixel32(3, 0, 0) + "trace",
                {"-987104"}},
               {pair + "push r:1;" + CallOn(1, "compare", 1) + "trace", {"0"}},
               {pair + "push null;" + CallOn(1, "compare", 1) + "trace", {"-2"}},
               {pair + Bitmap(3, 2, 1, true, "0") + "push r:3;" + CallOn(1, "compare", 1) + "trace",
                {"-3"}},
               // Only alpha differs: (0xFF - 0xFE) << 24 | 0xFFFFFF = 0x01FFFFFF.
               {Bitmap(1, 1, 1, true, "4294967295") + Bitmap(2, 1, 1, true, "4278190079") +
                    "push r:2;" + CallOn(1, "compare", 1) + "storeRegister 3; pop;" +
                    Pixel32(3, 0, 0) + "trace",
                {"33554431"}},
           });
}

TEST(BitmapData, PixelOperations) {
    const std::string rect = "push 1, 1, 0, 0, 4;" + NewFlash("geom", "Rectangle");
    const std::string point = "push 0, 0, 2;" + NewFlash("geom", "Point");
    RunCases(
        8, {
               // threshold: 0xFF102030 & 0xFF0000 == 0x100000 on the 1x1 area: one pixel
               // becomes 0xFF00FF00 (-16711936).
               {Bitmap(1, 2, 1, false, "4279246896") +
                    "push false, 16711680, 4278255360, "
                    "1048576, \"==\";" +
                    point + rect + "push r:1;" + CallOn(1, "threshold", 8) + "trace;" +
                    Pixel32(1, 0, 0) + "trace;" + Pixel32(1, 1, 0) + "trace",
                {"1", "-16711936", "-15720400"}},
               // threshold writes the premultiplied colour as it is, alpha kept even in an
               // opaque bitmap: 0x80FF0000 -> 0x80800000 (-2139095040). Operations it does
               // not know compare as "<": 0xFF000000 < 0xFF000001 passes.
               {Bitmap(1, 1, 1, false, "0") +
                    "push false, 4294967295, 2164195328, "
                    "4278190081, \"?\";" +
                    point + rect + "push r:1;" + CallOn(1, "threshold", 8) + "trace;" +
                    Pixel32(1, 0, 0) + "trace",
                {"1", "-2139095040"}},
               // A rectangle two billion pixels wide copies just the overlap, at once.
               {Bitmap(1, 2, 1, false, "4294901760") + Bitmap(2, 2, 1, false, "0") +
                    "push 0, -1000000000, 2;" + NewFlash("geom", "Point") +
                    "push 1, 2000000000, 0, -1000000000, 4;" + NewFlash("geom", "Rectangle") +
                    "push r:1;" + CallOn(2, "copyPixels", 3) + "pop;" + Pixel32(2, 1, 0) + "trace",
                {"-65536"}},
               // fillRect as wide as an integer goes fills up to the edge.
               {Bitmap(1, 2, 1, false, "0") + "push 4278190335, 1, 2147483647, 0, 1, 4;" +
                    NewFlash("geom", "Rectangle") + CallOn(1, "fillRect", 2) + "pop;" +
                    Pixel32(1, 0, 0) + "trace;" + Pixel32(1, 1, 0) + "trace",
                {"-16777216", "-16776961"}},
               // copyChannel: green (0x20) of the source into the red of the target.
               {Bitmap(1, 1, 1, false, "4279246896") + Bitmap(2, 1, 1, false, "4278190080") +
                    "push 1, 2;" + point + rect + "push r:1;" + CallOn(2, "copyChannel", 5) +
                    "trace;" + Pixel32(2, 0, 0) + "trace",
                {"-1", "-14680064"}},
               // colorTransform: halve red, add 16 to blue: 0xFF102030 -> 0xFF082040.
               {Bitmap(1, 1, 1, false, "4279246896") + "push 0, 16, 0, 0, 1, 1, 1, 0.5, 8;" +
                    NewFlash("geom", "ColorTransform") + rect + CallOn(1, "colorTransform", 2) +
                    "trace;" + Pixel32(1, 0, 0) + "trace;" + "push null;" + rect +
                    CallOn(1, "colorTransform", 2) + "trace",
                {"-1", "-16244672", "-3"}},
               // fillRect clips to the bitmap; draw with a clip rectangle only paints
               // inside it.
               {Bitmap(1, 2, 1, false, "0") + Bitmap(2, 2, 1, false, "4294901760") +
                    "push 4278190335, 5, 5, 0, 1, 4;" + NewFlash("geom", "Rectangle") +
                    CallOn(1, "fillRect", 2) + "pop;" + Pixel32(1, 1, 0) + "trace;" +
                    "push 1, 1, 0, 0, 4;" + NewFlash("geom", "Rectangle") +
                    "push null, null, null, r:2;" + CallOn(1, "draw", 5) + "pop;" +
                    Pixel32(1, 0, 0) + "trace;" + Pixel32(1, 1, 0) + "trace",
                {"-16776961", "-65536", "-16776961"}},
           });
}

TEST(BitmapData, HitTestAgainstPointsRectanglesAndBitmaps) {
    // A 2x1 bitmap: left pixel alpha 0x80, right transparent; placed at (10, 10).
    const std::string setup = Bitmap(1, 2, 1, true, "0") + "push 2147483648, 0, 0;" +
                              CallOn(1, "setPixel32", 3) + "pop; push 10, 10, 2;" +
                              NewFlash("geom", "Point") + "storeRegister 2; pop;";
    const std::string at = "push 10, 10, 2;" + NewFlash("geom", "Point");
    RunCases(8, {
                    {setup + at + "push 128, r:2;" + CallOn(1, "hitTest", 3) + "trace", {"true"}},
                    {setup + at + "push 129, r:2;" + CallOn(1, "hitTest", 3) + "trace", {"false"}},
                    {setup + "push 10, 11, 2;" + NewFlash("geom", "Point") + "push 1, r:2;" +
                         CallOn(1, "hitTest", 3) + "trace",
                     {"false"}},
                    {setup + "push 5, 5, 8, 8, 4;" + NewFlash("geom", "Rectangle") +
                         "push 1, r:2;" + CallOn(1, "hitTest", 3) + "trace",
                     {"true"}},
                    {setup + "push null, 1, null;" + CallOn(1, "hitTest", 3) + "trace", {"-2"}},
                    // Neither bitmap, rectangle nor point: -3.
                    {setup + "push 0; initObject; push 1, r:2;" + CallOn(1, "hitTest", 3) + "trace",
                     {"-3"}},
                });
}

TEST(FilterClasses, DisplacementMapPointKeepsWhatConvertedAndRethrows) {
    // The point is read field by field; a failed conversion stores the invalid integer and the
    // first exception goes on after the point is stored.
    const std::string filter = "push 0;" + NewFlash("filters", "DisplacementMapFilter") +
                               "storeRegister 1; pop;"
                               "function bad() { push \"bad\"; throw }"
                               "push 0; initObject; storeRegister 2; pop;"
                               "push r:2, \"valueOf\", \"bad\"; getVariable; setMember;";
    const std::string show = "push r:1, \"mapPoint\"; getMember; trace";
    RunCases(8, {
                    {filter +
                         "try r:3 { push r:1, \"mapPoint\", \"x\", r:2, \"y\", 8, 2; initObject;"
                         "setMember } catch { push r:3; trace };" +
                         show,
                     {"bad", "(x=-2147483648, y=8)"}},
                    // A point without y counts as (0, 0).
                    {filter + "push r:1, \"mapPoint\", \"x\", 3, 1; initObject; setMember;" + show,
                     {"(x=0, y=0)"}},
                    {filter + "push r:1, \"mapPoint\", \"x\", 3, \"y\", 4, 2; initObject;"
                              "setMember; push 0; push r:1, \"clone\"; callMethod;"
                              "push \"mapPoint\"; getMember; trace",
                     {"(x=3, y=4)"}},
                });
}

}  // namespace
