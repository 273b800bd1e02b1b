/*
 * Checks TimelinePlayer against movies built in memory with SwfBuilder and loaded through
 * LoadMovie, reading the Stage display tree after GotoFrame and Tick. The helper builders make a
 * five-frame root that holds a three-frame sprite, sprites whose frame carries actions, and towers
 * of nested sprites. Describe flattens a tree into text, so that stages reached by different paths
 * can be compared as strings. The tests cover sprite playheads starting when placed and looping on
 * their own, seeking in any order, the root loop flag, removal and character swaps, button up
 * states, and the caps on nesting and object count.
 */
#include "swf/TimelinePlayer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/ActionAssembler.h"
#include "support/SwfBuilder.h"

namespace swf {
namespace {

using namespace tesmarin::test;

// The whole tree as text: depth, character, translation and playhead of every object.
std::string Describe(const DisplayList& list) {
    std::ostringstream out;
    // Recurses through children and wraps them in braces, so two stages give equal text only when
    // every level matches in depth, character, position and playhead.
    for (const auto& [depth, object] : list) {
        out << depth << ":" << object.character->Id() << "@" << object.matrix.tx << ","
            << object.matrix.ty << "#" << object.currentFrame;
        if (!object.children.empty()) out << "{" << Describe(object.children) << "}";
        out << " ";
    }
    return out.str();
}

const DisplayObject& At(const DisplayList& list, std::uint16_t depth) {
    // at() throws when no object sits at that depth, so an absent object fails the test with an
    // exception rather than reading past the list.
    return list.at(depth);
}

void DefineBox(TagList& tags, std::uint16_t id) {
    tags.DefineShape(ShapeDef::Rectangle(id, {0, 200, 0, 200}, FillStyle::Solid({0, 128, 0})));
}

// Sprite 2: three frames moving shape 1 to x = 0, 100, 200.
void DefineMovingSprite(TagList& tags) {
    TagList sprite;
    sprite.PlaceObject2(Placement::New(1, 1).At(0, 0));
    sprite.ShowFrame();
    sprite.PlaceObject2(Placement::Modify(1).At(100, 0));
    sprite.ShowFrame();
    sprite.PlaceObject2(Placement::Modify(1).At(200, 0));
    sprite.ShowFrame();
    sprite.End();
    // Sprite id 2 declares three frames, which matches the three ShowFrame calls above.
    tags.DefineSprite(2, 3, sprite);
}

// Root: five frames; the sprite is placed on frame 1 and shape 1 moves along the root.
std::shared_ptr<const Movie> NestedMovie() {
    // Version 8, 12 frames a second, five root frames.
    SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 5);
    DefineBox(b, 1);
    DefineMovingSprite(b);
    b.PlaceObject2(Placement::New(1, 1));
    b.ShowFrame();
    // The sprite arrives on root frame 1 at depth 2, 500 down, so its playhead starts there and
    // not on frame 0.
    b.PlaceObject2(Placement::New(2, 2).At(0, 500));
    b.ShowFrame();
    // Root frames 2 to 4 move the shape at depth 1 to x 10, 20 and 30.
    for (int x : {10, 20, 30}) {
        b.PlaceObject2(Placement::Modify(1).At(x, 0));
        b.ShowFrame();
    }
    b.End();
    return LoadMovie(b.Build());
}

TEST(TimelinePlayer, SpritePlayheadStartsWhenPlacedAndLoopsOnItsOwn) {
    TimelinePlayer player(NestedMovie());
    EXPECT_EQ(player.FrameCount(), 5u);
    EXPECT_FALSE(player.Stage().count(2));
    for (std::uint32_t k = 1; k < 5; ++k) {
        player.GotoFrame(k);  // k -> k + 1: one tick
        ASSERT_EQ(player.CurrentFrame(), k);
        const DisplayObject& sprite = At(player.Stage(), 2);
        // The sprite shows frame 0 when placed on root frame 1 and then advances once per tick: k
        // = 1, 2, 3, 4 give 0, 1, 2, 0, because frame 2 wraps to 0.
        const std::uint32_t spriteFrame = (k - 1) % 3;
        EXPECT_EQ(sprite.currentFrame, spriteFrame) << k;
        EXPECT_EQ(At(sprite.children, 1).matrix.tx, 100.0 * spriteFrame) << k;
    }
    // Root frame 4 last moved the shape to x = 30.
    EXPECT_EQ(At(player.Stage(), 1).matrix.tx, 30);
}

TEST(TimelinePlayer, EveryWayOfReachingAFrameLooksTheSame) {
    const auto movie = NestedMovie();
    std::vector<std::string> sequential;
    TimelinePlayer straight(movie);
    for (std::uint32_t k = 0; k < 5; ++k) {
        straight.GotoFrame(k);
        sequential.push_back(Describe(straight.Stage()));
    }
    TimelinePlayer seeker(movie);
    // The jumps go backwards, forwards, and onto the current frame's neighbours, and each result
    // must equal the stage that plain stepping produced.
    for (std::uint32_t k : {4u, 2u, 3u, 0u, 1u, 4u, 3u, 1u, 2u}) {
        seeker.GotoFrame(k);
        EXPECT_EQ(seeker.CurrentFrame(), k);
        EXPECT_EQ(Describe(seeker.Stage()), sequential[k]) << k;
    }
    // After looping round, stepping to the next frame may not reuse the looped state.
    TimelinePlayer looped(movie);
    // From frame 0, six ticks visit 1, 2, 3, 4, 0 and 1, so the sprite has been removed and placed
    // again.
    for (int i = 0; i < 6; ++i) looped.Tick();
    ASSERT_EQ(looped.CurrentFrame(), 1u);
    looped.GotoFrame(2);
    EXPECT_EQ(Describe(looped.Stage()), sequential[2]);
}

TEST(TimelinePlayer, RootLoopsOnlyWithLoopSet) {
    const auto movie = NestedMovie();
    TimelinePlayer looping(movie);
    TimelinePlayer holding(movie);
    holding.loop = false;
    // Five ticks take the looping player through 1, 2, 3, 4, 0, while the holding player stays on
    // 4 for the fifth tick.
    for (int i = 0; i < 5; ++i) {
        looping.Tick();
        holding.Tick();
    }
    EXPECT_EQ(looping.CurrentFrame(), 0u);
    EXPECT_FALSE(looping.Stage().count(2));  // placed on frame 1, gone on frame 0
    EXPECT_EQ(At(looping.Stage(), 1).matrix.tx, 0);
    EXPECT_EQ(holding.CurrentFrame(), 4u);
    // The held root's sprite keeps playing: frame 4 showed sprite frame 0; one tick more -> 1.
    EXPECT_EQ(At(holding.Stage(), 2).currentFrame, 1u);
}

TEST(TimelinePlayer, LoopingSingleFrameRootKeepsItsSpritesPlaying) {
    SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 1);
    DefineBox(b, 1);
    DefineMovingSprite(b);
    b.PlaceObject2(Placement::New(1, 2));
    b.ShowFrame();
    b.End();
    TimelinePlayer player(LoadMovie(b.Build()));
    for (std::uint32_t tick = 1; tick <= 7; ++tick) {
        player.Tick();
        EXPECT_EQ(player.CurrentFrame(), 0u);
        // The root never leaves frame 0, yet the sprite advances each tick: tick 1 gives 1, tick 3
        // gives 0 and tick 7 gives 1.
        EXPECT_EQ(At(player.Stage(), 1).currentFrame, tick % 3) << tick;
    }
}

TEST(TimelinePlayer, RemoveAndReplace) {
    SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 3);
    DefineBox(b, 1);
    DefineBox(b, 3);
    b.PlaceObject2(Placement::New(4, 1).WithName("a"));
    b.ShowFrame();
    // Modify with a new character keeps the object at depth 4 and its name "a" while its character
    // changes from 1 to 3.
    b.PlaceObject2(Placement::Modify(4).WithCharacter(3));  // swaps the character
    b.ShowFrame();
    b.RemoveObject(3, 4);
    b.ShowFrame();
    b.End();
    TimelinePlayer player(LoadMovie(b.Build()));
    EXPECT_EQ(At(player.Stage(), 4).character->Id(), 1);
    player.Tick();
    EXPECT_EQ(At(player.Stage(), 4).character->Id(), 3);
    EXPECT_EQ(At(player.Stage(), 4).name, "a");
    player.Tick();
    // After the removal on the third frame, no object is left at any depth.
    EXPECT_TRUE(player.Stage().empty());
}

// Sprite 2 of three frames whose frame 1 carries the given actions; the root places it.
std::shared_ptr<const Movie> SpriteWithActionsOnFrame1(const Bytes& actions) {
    SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 1);
    DefineBox(b, 1);
    TagList sprite;
    for (int f = 0; f < 3; ++f) {
        // Frame 0 places the shape, and frames 1 and 2 move it to x 100 and 200; the actions
        // follow the move on frame 1.
        sprite.PlaceObject2(f == 0 ? Placement::New(1, 1) : Placement::Modify(1).At(f * 100, 0));
        if (f == 1) sprite.DoAction(actions);
        sprite.ShowFrame();
    }
    sprite.End();
    b.DefineSprite(2, 3, sprite);
    // Depth 1 on the root holds sprite 2, which the tests read as At(Stage(), 1).
    b.PlaceObject2(Placement::New(1, 2));
    b.ShowFrame();
    b.End();
    return LoadMovie(b.Build());
}

TEST(TimelinePlayer, FrameActionsSteerASprite) {
    struct Case {
        const char* listing;
        std::vector<std::uint32_t> frames;  // the sprite's frame after each of four ticks
    };
    // A plain sprite ticks 1, 2, 0, 1, as the "play" row shows; each other row shows how frame 1's
    // script changes that path.
    const Case cases[] = {
        {"stop", {1, 1, 1, 1}},
        {"gotoFrame 5", {2, 2, 2, 2}},                      // past the end: the last frame, stopped
        {"gotoFrame 0; play", {0, 0, 0, 0}},                // frame 1 sends it back each time
        {"push true; if skip; stop; skip:", {1, 2, 0, 1}},  // stop() behind a branch
        {"play", {1, 2, 0, 1}},
        {"constantPool \"ab\"; stop", {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        TimelinePlayer player(SpriteWithActionsOnFrame1(Assemble(c.listing)));
        std::vector<std::uint32_t> frames;
        for (int i = 0; i < 4; ++i) {
            player.Tick();
            frames.push_back(At(player.Stage(), 1).currentFrame);
        }
        EXPECT_EQ(frames, c.frames) << c.listing;
    }
}

TEST(TimelinePlayer, CutActionRecordsEndTheScript) {
    TimelinePlayer player(SpriteWithActionsOnFrame1({0x96, 200, 0, 1}));
    for (int i = 0; i < 3; ++i) player.Tick();
    // Three ticks take a sprite through 1, 2 and back to 0, so the script on frame 1 left its
    // playback as it was.
    EXPECT_EQ(At(player.Stage(), 1).currentFrame, 0u);
}

TEST(TimelinePlayer, ButtonsShowTheirUpState) {
    SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 1);
    DefineBox(b, 1);
    DefineBox(b, 2);
    b.DefineButton2(3, {{0x01, 1, 1, Transform::Translate(50, 60), {}},
                        {0x0E, 2, 2, {}, {}}});  // over, down and hit states only
    b.PlaceObject2(Placement::New(1, 3));
    b.ShowFrame();
    b.End();
    TimelinePlayer player(LoadMovie(b.Build()));
    const DisplayObject& button = At(player.Stage(), 1);
    ASSERT_EQ(button.children.size(), 1u);
    EXPECT_EQ(At(button.children, 1).character->Id(), 1);
    EXPECT_EQ(At(button.children, 1).matrix.tx, 50);
    player.Tick();
    // Ticking does not add the other record's character, so the button still has one child.
    EXPECT_EQ(At(player.Stage(), 1).children.size(), 1u);
}

TEST(TimelinePlayer, GotoPastTheLastFrameShowsTheLastFrame) {
    TimelinePlayer player(NestedMovie());
    player.GotoFrame(1000);
    // Frame 1000 is clamped to the last frame, index 4 of 5.
    EXPECT_EQ(player.CurrentFrame(), 4u);
}

// Sprite n places sprite n - 1 `fanOut` times; sprite 1 places the shape.
std::shared_ptr<const Movie> SpriteTower(int levels, int fanOut) {
    SwfBuilder b(8, {0, 4000, 0, 4000}, 12, 1);
    DefineBox(b, 1);
    // Sprite level + 1 places character level at depths 1 to fanOut, so sprite 2 places the shape
    // and the root places sprite levels + 1.
    for (int level = 1; level <= levels; ++level) {
        TagList sprite;
        for (int d = 1; d <= fanOut; ++d)
            sprite.PlaceObject2(
                Placement::New(static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(level)));
        sprite.ShowFrame();
        sprite.ShowFrame();
        sprite.End();
        b.DefineSprite(static_cast<std::uint16_t>(level + 1), 2, sprite);
    }
    b.PlaceObject2(Placement::New(1, static_cast<std::uint16_t>(levels + 1)));
    b.ShowFrame();
    b.End();
    return LoadMovie(b.Build());
}

int TreeDepth(const DisplayList& list) {
    // An empty list gives 0, and each level of children adds 1: a stage that holds one sprite with
    // one shape inside it gives 2.
    int deepest = 0;
    for (const auto& [d, object] : list)
        deepest = std::max(deepest, 1 + TreeDepth(object.children));
    return deepest;
}

TEST(TimelinePlayer, NestingIsBounded) {
    TimelinePlayer player(SpriteTower(100, 1));
    // Left uncapped, a chain of 100 sprites with one shape at the bottom would be 101 levels deep.
    EXPECT_LE(TreeDepth(player.Stage()), TimelinePlayer::kMaxNesting + 1);
    player.Tick();
    // Two ticks run both sprite frames and loop back to frame 0, so the cap must also hold once
    // the tree has been rebuilt.
    player.Tick();
    EXPECT_LE(TreeDepth(player.Stage()), TimelinePlayer::kMaxNesting + 1);
}

TEST(TimelinePlayer, ExponentialTreesAreCappedAndMemoryStaysFlat) {
    TimelinePlayer player(SpriteTower(6, 20));  // 20^6 objects if nothing stopped it
    EXPECT_LE(player.ObjectCount(), TimelinePlayer::kMaxObjects);
    const std::size_t first = player.ObjectCount();
    for (int i = 0; i < 20; ++i) player.Tick();
    // Ticking must neither grow the capped tree nor let it shrink.
    EXPECT_EQ(player.ObjectCount(), first);
}

TEST(TimelinePlayer, LongPlaybackKeepsTheObjectCountFlat) {
    TimelinePlayer player(NestedMovie());
    // Ten ticks take the root round its five frames twice, so the sprite has already been removed
    // and placed again before the count is taken.
    for (int i = 0; i < 10; ++i) player.Tick();
    const std::size_t settled = player.ObjectCount();
    for (int i = 0; i < 10000; ++i) player.Tick();
    EXPECT_EQ(player.ObjectCount(), settled);
}

}  // namespace
}  // namespace swf
