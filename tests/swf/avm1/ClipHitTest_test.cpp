// hitTest as scripts call it: a point against a clip's bounds or against the shapes it draws,
// one clip's bounds against another's, in the root's coordinates; masks, of layers and of
// scripts, cutting the shapes; static text by its glyphs; and the shapes a morph hits.
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"
#include "support/SwfVectorBuilder.h"
#include "swf/DisplayBounds.h"
#include "swf/vector/MorphShapeCharacter.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

std::string Call(const std::string& clip, const std::string& method, const std::string& args,
                 int count) {
    return "push " + args + (args.empty() ? "" : ", ") + std::to_string(count) + ", \"" + clip +
           "\"; getVariable; push \"" + method + "\"; callMethod;";
}

// Clip `name` at `depth` with a 100 x 100 pixel square from (0, 0) filled around a hole
// from (25, 25) to (75, 75): one fill whose contours cancel where they overlap.
std::string Ring(const std::string& name, int depth) {
    std::string s = "push \"" + name + "\", " + std::to_string(depth) + ", \"" + name +
                    "\", 2, \"createEmptyMovieClip\"; callFunction; defineLocal;" +
                    Call(name, "beginFill", "255", 1) + "pop;";
    // Arguments go on the stack last first: "y, x".
    for (const char* yx : {"0, 100", "100, 100", "100, 0", "0, 0"})
        s += Call(name, "lineTo", yx, 2) + "pop;";
    s += Call(name, "moveTo", "25, 25", 2) + "pop;";
    for (const char* yx : {"25, 75", "75, 75", "75, 25", "25, 25"})
        s += Call(name, "lineTo", yx, 2) + "pop;";
    return s + Call(name, "endFill", "", 0) + "pop;";
}

std::string HitPoint(double x, double y, bool shape) {
    char args[64];
    std::snprintf(args, sizeof args, "%s, %g, %g", shape ? "true" : "false", y, x);
    return Call("c", "hitTest", args, 3) + "trace;";
}

TEST(ClipHitTest, PointsAgainstBoundsAndShape) {
    struct Case {
        double x, y;
        const char* bounds;  // without the shape flag
        const char* shape;   // with it
    };
    const Case cases[] = {
        {10, 10, "true", "true"},     // on the fill
        {50, 50, "true", "false"},    // in the hole: inside the bounds only
        {99, 99, "true", "true"},     // near the far corner
        {150, 50, "false", "false"},  // beside the clip
        {-1, 50, "false", "false"},
    };
    std::string listing = Ring("c", 1);
    Lines expected;
    for (const Case& c : cases) {
        listing += HitPoint(c.x, c.y, false) + HitPoint(c.x, c.y, true);
        expected.insert(expected.end(), {c.bounds, c.shape});
    }
    // A point that is not a number hits nothing; so does a call without arguments.
    listing += "push true, 0, 0; divide; push 0, 0; divide;" + Call("c", "hitTest", "", 3) +
               "trace;" + Call("c", "hitTest", "", 0) + "trace;";
    expected.insert(expected.end(), {"false", "false"});
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), expected);
}

TEST(ClipHitTest, StrokesHitAsWideAsTheyAreDrawn) {
    // A line 10 pixels wide along y = 50, with no fill.
    const std::string listing =
        "push \"c\", 1, \"c\", 2, \"createEmptyMovieClip\"; callFunction; defineLocal;" +
        Call("c", "lineStyle", "0, 10", 2) + "pop;" + Call("c", "moveTo", "50, 0", 2) + "pop;" +
        Call("c", "lineTo", "50, 100", 2) + "pop;" + HitPoint(50, 54, true) +
        HitPoint(50, 57, true) + HitPoint(103, 50, true) + HitPoint(108, 50, true);
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), (Lines{"true", "false", "true", "false"}));
}

TEST(ClipHitTest, ClipsOverlapByBoundsNamedByClipOrPath) {
    // d sits over c's hole: their bounds overlap though no fill touches; e is far away.
    const std::string setD =
        "push \"d\"; getVariable; push \"_x\", 40; setMember;"
        "push \"d\"; getVariable; push \"_xscale\", 10; setMember;"
        "push \"d\"; getVariable; push \"_yscale\", 10; setMember;"
        "push \"d\"; getVariable; push \"_y\", 40; setMember;"
        "push \"e\"; getVariable; push \"_x\", 300; setMember;";
    std::string listing = Ring("c", 1) + Ring("d", 2) + Ring("e", 3) + setD;
    for (const char* target : {"\"d\"; getVariable", "\"e\"; getVariable", "\"_root.d\"",
                               "\"../d\"", "\"/\"", "\"\"", "\"nothing\""})
        listing += "push " + std::string(target) +
                   "; push 1, \"c\"; getVariable;"
                   "push \"hitTest\"; callMethod; trace;";
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})),
              (Lines{"true", "false", "true", "true", "true", "false", "false"}));
}

TEST(ClipHitTest, PointsAreInTheRootsCoordinates) {
    // Turning the root keeps the shape test where it was, but the clip's bounds on the stage
    // grow around the turned square.
    const std::string listing = Ring("c", 1) +
                                "push \"_root\"; getVariable; push \"_rotation\", 45; setMember;"
                                "push \"_root\"; getVariable; push \"_rotation\"; getMember;"
                                "trace;" +
                                HitPoint(-20, 60, false) + HitPoint(-20, 60, true) +
                                HitPoint(10, 10, true);
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), (Lines{"45", "true", "false", "true"}));
}

TEST(ClipHitTest, PropertyValuesAsTheReferenceKeepsThem) {
    struct Case {
        const char* property;
        const char* value;  // an assembler operand, or code leaving the value on the stack
        const char* read;
    };
    const Case cases[] = {
        {"_x", "1.5", "1.5"},
        {"_x", "\"abc\"", "1.5"},                     // not a number: unchanged
        {"_x", "1; push 0; divide", "-107374182.4"},  // past any position: the lowest
        {"_xscale", "-5", "-5"},                      // read back with its sign
        {"_yscale", "1; push 0; divide", "Infinity"},
        {"_rotation", "370", "10"},
        {"_rotation", "-1; push 0; divide", "NaN"},
        {"_alpha", "2", "1.953125"},  // kept in 1/256 steps
        {"_visible", "0", "false"},
        {"_visible", "\"abc\"", "false"},  // not a number: unchanged
        {"_visible", "\"1\"", "true"},
    };
    std::string listing =
        "push \"c\", 1, \"c\", 2, \"createEmptyMovieClip\"; callFunction;"
        "defineLocal;";
    Lines expected;
    for (const Case& c : cases) {
        listing += "push \"c\"; getVariable; push \"" + std::string(c.property) + "\", " + c.value +
                   "; setMember; push \"c\"; getVariable; push \"" + c.property +
                   "\"; getMember; trace;";
        expected.push_back(c.read);
    }
    // The root keeps its own colour and position.
    listing +=
        "push \"_root\"; getVariable; push \"_alpha\", 50; setMember;"
        "push \"_root\"; getVariable; push \"_alpha\"; getMember; trace;";
    expected.push_back("50");
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), expected);
}

TEST(ClipHitTest, ScaleAndTurnSetByScriptSurviveAMove) {
    // The matrix keeps the turn only to 1/65536: what a script set reads back as it was set,
    // and moving the clip afterwards leaves that so; a later scale builds on the kept turn.
    const std::string listing =
        "push \"c\", 1, \"c\", 2, \"createEmptyMovieClip\"; callFunction; defineLocal;"
        "push \"c\"; getVariable; push \"_rotation\", 5; setMember;"
        "push \"c\"; getVariable; push \"_x\", 5; setMember;"
        "push \"c\"; getVariable; push \"_rotation\"; getMember; trace;"
        "push \"c\"; getVariable; push \"_xscale\", 200; setMember;"
        "push \"c\"; getVariable; push \"_rotation\"; getMember; trace;"
        "push \"c\"; getVariable; push \"_xscale\"; getMember; trace;";
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), (Lines{"5", "5", "200"}));
}

TEST(ClipHitTest, MasksCutTheShapesTheyCover) {
    // Sprite "c": a 50 x 150 pixel mask layer over a 100 x 100 pixel square.
    SwfBuilder b(7, {0, 4000, 0, 4000}, 12, 1);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 1000, 0, 3000}, FillStyle::Solid({0, 0, 255})));
    b.DefineShape(ShapeDef::Rectangle(2, {0, 2000, 0, 2000}, FillStyle::Solid({255, 0, 0})));
    TagList sprite;
    sprite.PlaceObject2(Placement::New(1, 1).WithClipDepth(2));
    sprite.PlaceObject2(Placement::New(2, 2));
    sprite.ShowFrame();
    sprite.End();
    b.DefineSprite(3, 1, sprite);
    b.PlaceObject2(Placement::New(1, 3).WithName("c"));
    // Under the mask and on the square; off the mask; on the mask alone.
    b.DoAction(Assemble(HitPoint(25, 50, true) + HitPoint(75, 50, true) + HitPoint(25, 125, true) +
                        HitPoint(75, 50, false)));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"true", "false", "false", "true"}));
}

TEST(ClipHitTest, ScriptMaskCutsTheClipsShape) {
    // Ring m, moved to (50, 50), masks ring c: (80, 60) is on both fills, (10, 10) on c's only.
    const std::string listing = Ring("c", 1) + Ring("m", 2) +
                                "push \"m\"; getVariable; push \"_x\", 50; setMember;"
                                "push \"m\"; getVariable; push \"_y\", 50; setMember;" +
                                HitPoint(80, 60, true) + HitPoint(10, 10, true) +
                                "push \"m\"; getVariable; push 1, \"c\"; getVariable;"
                                "push \"setMask\"; callMethod; pop;" +
                                HitPoint(80, 60, true) + HitPoint(10, 10, true) +
                                HitPoint(10, 10, false);
    EXPECT_EQ(TraceOf(ScriptMovie(7, {listing})), (Lines{"true", "true", "true", "false", "true"}));
}

TEST(ClipHitTest, StaticTextHitsByGlyphsUnlessTurned) {
    // Two glyphs, each covering the left half of its 1024-twip cell: in sprite "c" as placed,
    // in sprite "d" turned a quarter round about its far corner (to x 1024..2048 twips).
    SwfBuilder b(7, {0, 4000, 0, 4000}, 12, 1);
    b.Tag(48, DefineFont2Body(1, {Polygon({{0, -1024}, {512, -1024}, {512, 0}, {0, 0}}, 1, -1)},
                              {'A'}));
    TextRunDef run;
    run.fontId = 1;
    run.height = 1024;
    run.color = Color{0, 0, 0, 255};
    run.x = 0;
    run.y = 1024;
    run.glyphs = {{0, 1024}, {0, 1024}};
    b.Tag(11, DefineTextBody(2, {0, 1536, 0, 1024}, {1, 0, 0, 1, 0, 0}, {run}, false));
    for (std::uint16_t id : {3, 4}) {
        TagList sprite;
        sprite.PlaceObject2(id == 3 ? Placement::New(1, 2)
                                    : Placement::New(1, 2).WithMatrix({0, 1, -1, 0, 2048, 0}));
        sprite.ShowFrame();
        sprite.End();
        b.DefineSprite(id, 1, sprite);
    }
    b.PlaceObject2(Placement::New(1, 3).WithName("c"));
    b.PlaceObject2(Placement::New(2, 4).WithName("d"));
    // On a glyph; between the glyphs (inside the box); the same point of the turned text.
    b.DoAction(Assemble(HitPoint(10, 25, true) + HitPoint(40, 25, true) + HitPoint(40, 25, false) +
                        "push true, 40, 77.4, 3, \"d\"; getVariable; push \"hitTest\";"
                        "callMethod; trace;"
                        "push true, 40, 150, 3, \"d\"; getVariable; push \"hitTest\";"
                        "callMethod; trace"));
    b.ShowFrame();
    b.End();
    EXPECT_EQ(TraceOf(b.Build()), (Lines{"true", "false", "true", "true", "false"}));
}

TEST(ClipHitTest, MorphHitsAtItsRatioButReportsItsStartBounds) {
    // A square growing from 0..200 to 0..400 twips.
    const auto square = [](std::int32_t s) {
        const std::int32_t xs[5] = {0, s, s, 0, 0}, ys[5] = {0, 0, s, s, 0};
        std::vector<swf::ShapeEdge> edges;
        for (int i = 0; i < 4; ++i) {
            swf::ShapeEdge e;
            e.x0 = xs[i];
            e.y0 = ys[i];
            e.x1 = xs[i + 1];
            e.y1 = ys[i + 1];
            e.cx = (e.x0 + e.x1) / 2;
            e.cy = (e.y0 + e.y1) / 2;
            e.fill1 = 1;
            edges.push_back(e);
        }
        return edges;
    };
    swf::ShapeLayer start;
    start.fills.push_back(swf::FillStyle{});
    start.edges = square(200);
    swf::DisplayObject morph;
    morph.character = std::make_shared<swf::MorphShapeCharacter>(
        1, swf::Rect{0, 200, 0, 200}, swf::Rect{0, 400, 0, 400}, start,
        swf::MorphStyles{start.fills, {}}, square(400));
    struct Case {
        std::uint16_t ratio;
        double x, y;
        bool hit;
    };
    for (const Case& c :
         {Case{0, 100, 100, true}, Case{0, 300, 300, false}, Case{65535, 300, 300, true},
          Case{32768, 250, 250, true}, Case{32768, 350, 350, false}}) {
        morph.ratio = c.ratio;
        EXPECT_EQ(swf::HitsShape(morph, c.x, c.y), c.hit) << c.ratio << " " << c.x;
        const auto box = swf::ContentBounds(morph);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->xMax, 200);
    }
}

}  // namespace
