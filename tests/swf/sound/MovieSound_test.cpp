/*
 * Checks that MovieSound mixes each frame's stereo 16-bit samples as a TimelinePlayer moves
 * through a movie. It covers event and stream sounds, loops, envelopes, sprites and named sounds.
 * Build turns a tag-writing callback into a loaded Movie. Play attaches a MovieSound as the
 * player's observer, then calls GotoFrame and MixFrame for each visited frame and stores the
 * result by frame index. This lets a run that seeks in any order be compared sample for sample
 * with one played in order. Left and Right read one channel from the interleaved output.
 */
#include "swf/sound/MovieSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/SwfBuilder.h"
#include "support/SwfSoundBuilder.h"

namespace swf {
namespace {

using namespace tesmarin::test;

// At 10 frames per second each frame owns exactly 4410 samples.
constexpr double kRate = 10;
// 44100 samples per second at 10 frames per second, so the frame-interval rounding seen in
// FrameSampleCount never adds or drops a sample here.
constexpr std::size_t kFrame = 4410;

// Stage 2000 x 2000 twips; body writes the frames' tags, then End closes the tag list before the
// bytes are parsed by LoadMovie.
std::shared_ptr<const Movie> Build(std::uint16_t frames,
                                   const std::function<void(TagList&)>& body) {
    SwfBuilder swf(8, {0, 2000, 0, 2000}, kRate, frames);
    body(swf);
    swf.End();
    return LoadMovie(swf.Build());
}

// Interleaved samples of frames 0 .. count - 1, each reached with `visit` order of seeks.
std::vector<std::int16_t> Play(const std::shared_ptr<const Movie>& movie,
                               const std::vector<std::uint32_t>& order) {
    TimelinePlayer player(movie);
    player.loop = false;
    MovieSound sound(movie, kRate);
    // The observer is attached before the first GotoFrame, so the sound sees every frame the
    // player enters.
    player.SetObserver(&sound);
    // One buffer per frame index, filled in visiting order and concatenated in frame order, so
    // order must hold indices below its size; at() throws on any other.
    std::vector<std::vector<std::int16_t>> frames(order.size());
    for (std::uint32_t frame : order) {
        player.GotoFrame(frame);
        sound.MixFrame(frames.at(frame));
        // Every mixed frame holds kFrame left/right pairs, 8820 values.
        EXPECT_EQ(frames[frame].size(), 2 * kFrame);
    }
    std::vector<std::int16_t> all;
    for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
    return all;
}

std::vector<std::int16_t> PlayInOrder(const std::shared_ptr<const Movie>& movie,
                                      std::uint32_t count) {
    // Frames 0, 1, ..., count - 1 visited in sequence, the reference that seek orders are compared
    // with.
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
    return Play(movie, order);
}

// Sample i's left value sits at 2i and its right at 2i + 1; at() throws past the end.
std::int16_t Left(const std::vector<std::int16_t>& s, std::size_t i) {
    return s.at(2 * i);
}
std::int16_t Right(const std::vector<std::int16_t>& s, std::size_t i) {
    return s.at(2 * i + 1);
}

void Frames(TagList& tags, int count) {
    for (int i = 0; i < count; ++i) tags.ShowFrame();
}

// Sprite 2: frame 0 starts sound 1, frame 1 is empty.
void DefineBoxlessSprite(TagList& tags) {
    // A sprite holding its own StartSound, so the sound is started by the sprite's timeline, not
    // the root's.
    TagList sprite;
    sprite.Tag(sound_tag::StartSound, StartSoundBody(1, {}));
    sprite.ShowFrame();
    sprite.ShowFrame();
    sprite.End();
    tags.DefineSprite(2, 2, sprite);
}

TEST(MovieSound, UncompressedSamplesPlayExactlyFromTheirFrame) {
    struct Case {
        const char* name;
        SoundSpec spec;
        Bytes data;
        std::vector<std::pair<std::int16_t, std::int16_t>> expected;
    };
    // Little-endian 16-bit data: 0x34 0x12 is 0x1234 and 0x00 0x80 is -32768. 8-bit data is
    // unsigned around 0x80 and scaled by 256: 0xFF gives 127 * 256 = 32512 and 0x00 gives -32768.
    // Mono samples appear on both channels.
    const std::vector<Case> cases = {
        {"16-bit mono",
         {3, 3, true, false},
         {0x34, 0x12, 0x00, 0x80},
         {{0x1234, 0x1234}, {-32768, -32768}}},
        {"16-bit stereo, native order", {0, 3, true, true}, {0x01, 0x00, 0xFF, 0xFF}, {{1, -1}}},
        {"8-bit mono",
         {3, 3, false, false},
         {0x80, 0xFF, 0x00},
         {{0, 0}, {32512, 32512}, {-32768, -32768}}},
        {"8-bit stereo", {0, 3, false, true}, {0x81, 0x7F}, {{256, -256}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = Build(3, [&](TagList& t) {
            t.Tag(sound_tag::DefineSound, DefineSoundBody(1, c.spec, 0, c.data));
            t.ShowFrame();
            t.Tag(sound_tag::StartSound, StartSoundBody(1, {}));
            Frames(t, 2);
        });
        EXPECT_TRUE(MovieHasSound(*movie));
        const auto out = PlayInOrder(movie, 3);
        // The start is on frame 1, so all of frame 0 is silent; the OR is zero only when both
        // channels are.
        for (std::size_t i = 0; i < kFrame; ++i) ASSERT_EQ(Left(out, i) | Right(out, i), 0) << i;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(Left(out, kFrame + i), c.expected[i].first) << i;
            EXPECT_EQ(Right(out, kFrame + i), c.expected[i].second) << i;
        }
        // The sound ends with its data: the sample after the last expected one is silent.
        EXPECT_EQ(Left(out, kFrame + c.expected.size()), 0);
    }
    // A movie with no sound tags reports no sound.
    EXPECT_FALSE(MovieHasSound(*Build(1, [](TagList& t) { t.ShowFrame(); })));
}

// A 6000-sample sound started on frame 0, and again on frame 1 with the given flags.
TEST(MovieSound, OverlappingStartsSumAndClipOrAreSkippedOrStopped) {
    struct Case {
        const char* name;
        std::int16_t value;
        SoundInfoSpec second;
        // Sample value from each boundary on: {from, value}.
        std::vector<std::pair<std::size_t, std::int16_t>> pieces;
    };
    SoundInfoSpec noMultiple, stop;
    noMultiple.noMultiple = true;
    stop.syncStop = true;
    // The first start covers samples 0..5999 and the second 4410..10409. Where they overlap the
    // values add: 20000 + 20000 clips to 32767. With noMultiple the second start is dropped while
    // the first still plays. syncStop ends the playing instance at 4410.
    const std::vector<Case> cases = {
        {"summed, clipped high", 20000, {}, {{0, 20000}, {4410, 32767}, {6000, 20000}, {10410, 0}}},
        {"summed, clipped low",
         -20000,
         {},
         {{0, -20000}, {4410, -32768}, {6000, -20000}, {10410, 0}}},
        {"summed", 1000, {}, {{0, 1000}, {4410, 2000}, {6000, 1000}, {10410, 0}}},
        {"no multiple", 20000, noMultiple, {{0, 20000}, {6000, 0}}},
        {"sync stop", 20000, stop, {{0, 20000}, {4410, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = Build(4, [&](TagList& t) {
            t.Tag(sound_tag::DefineSound,
                  DefineSoundBody(1, {}, 6000, Pcm16(std::vector<std::int16_t>(6000, c.value))));
            t.Tag(sound_tag::StartSound, StartSoundBody(1, {}));
            t.ShowFrame();
            t.Tag(sound_tag::StartSound, StartSoundBody(1, c.second));
            Frames(t, 3);
        });
        const auto out = PlayInOrder(movie, 4);
        for (std::size_t p = 0; p < c.pieces.size(); ++p) {
            // The last piece runs to the end of the four frames.
            const std::size_t end = p + 1 < c.pieces.size() ? c.pieces[p + 1].first : 4 * kFrame;
            for (std::size_t i = c.pieces[p].first; i < end; ++i) {
                ASSERT_EQ(Left(out, i), c.pieces[p].second) << i;
                ASSERT_EQ(Right(out, i), c.pieces[p].second) << i;
            }
        }
    }
}

TEST(MovieSound, LoopsRepeatTheStretchBetweenInAndOutPoints) {
    std::vector<std::int16_t> ramp(50);
    for (int i = 0; i < 50; ++i)
        ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(100 * i);
    // Samples 10..19 played three times: 30 samples of 100 * (10 + i % 10), then silence.
    SoundInfoSpec info;
    info.inPoint = 10;
    info.outPoint = 20;
    info.loops = 3;
    const auto movie = Build(1, [&](TagList& t) {
        t.Tag(sound_tag::DefineSound, DefineSoundBody(1, {}, 50, Pcm16(ramp)));
        t.Tag(sound_tag::StartSound, StartSoundBody(1, info));
        t.ShowFrame();
    });
    const auto out = PlayInOrder(movie, 1);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(Left(out, i), 100 * (10 + i % 10)) << i;
    EXPECT_EQ(Left(out, 30), 0);
}

TEST(MovieSound, EnvelopeScalesEachChannelBetweenPointsAndHoldsAfterTheLast) {
    SoundInfoSpec info;
    // Points are {position, left level, right level}, with 32768 as full scale. Levels are linear
    // between points: at 25 the left is 16000 * 0.75 = 12000 and the right 4000. The last point's
    // levels hold until the sound ends at sample 200.
    info.envelope = {{0, 32768, 0}, {100, 0, 32768}};
    const auto movie = Build(1, [&](TagList& t) {
        t.Tag(sound_tag::DefineSound,
              DefineSoundBody(1, {}, 200, Pcm16(std::vector<std::int16_t>(200, 16000))));
        t.Tag(sound_tag::StartSound, StartSoundBody(1, info));
        t.ShowFrame();
    });
    const auto out = PlayInOrder(movie, 1);
    const std::vector<std::tuple<std::size_t, int, int>> expected = {
        {0, 16000, 0}, {25, 12000, 4000}, {50, 8000, 8000}, {100, 0, 16000}, {150, 0, 16000}};
    for (const auto& [at, left, right] : expected) {
        EXPECT_EQ(Left(out, at), left) << at;
        EXPECT_EQ(Right(out, at), right) << at;
    }
    EXPECT_EQ(Left(out, 200) | Right(out, 200), 0);
}

// A two-frame sprite starts a sound on its first frame: each time its playhead comes round.
TEST(MovieSound, SpritesStartSoundsEachTimeTheirFrameIsEntered) {
    const auto movie = Build(4, [](TagList& t) {
        t.Tag(sound_tag::DefineSound,
              DefineSoundBody(1, {}, 100, Pcm16(std::vector<std::int16_t>(100, 500))));
        DefineBoxlessSprite(t);
        t.PlaceObject2(Placement::New(1, 2));
        Frames(t, 4);
    });
    const auto out = PlayInOrder(movie, 4);
    for (std::size_t i = 0; i < 4 * kFrame; ++i) {
        // The sprite re-enters its first frame on root frames 0 and 2 (samples 0 and 8820), and
        // each start gives 100 samples of 500.
        const bool sounding = i % (2 * kFrame) < 100;
        ASSERT_EQ(Left(out, i), sounding ? 500 : 0) << i;
    }
}

// Stream blocks on frames 0, 1, 2 and 4 (value 1000 per block index), an event sound from
// frame 2 that runs into frame 3.
std::shared_ptr<const Movie> StreamMovie() {
    // Blocks carry 1000, 2000, 3000 and 4000 on frames 0, 1, 2 and 4, with none on frame 3. The
    // 6000-sample event sound of 50 starts at 8820 and ends at 14820. The expected pieces follow:
    // 3050 on frame 2, 50 then 0 on frame 3, 4000 on frame 4.
    return Build(5, [](TagList& t) {
        t.Tag(sound_tag::SoundStreamHead, SoundStreamHeadBody({}, kFrame));
        t.Tag(sound_tag::DefineSound,
              DefineSoundBody(7, {}, 6000, Pcm16(std::vector<std::int16_t>(6000, 50))));
        for (int frame = 0, block = 1; frame < 5; ++frame) {
            if (frame != 3) {
                const auto value = static_cast<std::int16_t>(1000 * block++);
                t.Tag(sound_tag::SoundStreamBlock,
                      SoundStreamBlockBody(Pcm16(std::vector<std::int16_t>(kFrame, value))));
            }
            if (frame == 2) t.Tag(sound_tag::StartSound, StartSoundBody(7, {}));
            t.ShowFrame();
        }
    });
}

TEST(MovieSound, StreamBlocksPlayInTheirFramesAndSeeksGiveTheSameSamples) {
    const auto movie = StreamMovie();
    EXPECT_TRUE(MovieHasSound(*movie));
    const auto out = PlayInOrder(movie, 5);
    const std::vector<std::pair<std::size_t, int>> pieces = {
        {0, 1000}, {4410, 2000}, {8820, 3050}, {13230, 50}, {14820, 0}, {17640, 4000}};
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const std::size_t end = p + 1 < pieces.size() ? pieces[p + 1].first : 5 * kFrame;
        for (std::size_t i = pieces[p].first; i < end; ++i)
            ASSERT_EQ(Left(out, i), pieces[p].second) << i;
    }
    // Stream blocks and event sounds must come out identical whatever order the frames are reached
    // in.
    EXPECT_EQ(Play(movie, {4, 1, 0, 3, 2}), out);
    EXPECT_EQ(Play(movie, {2, 3, 4, 0, 1}), out);
}

// Each interval is within a sample of 44100 / rate. Over 300 frames the counts sum to the rounded
// total, so rounding errors do not build up: at 12 fps every frame is exactly 3675, while at 7672
// / 256 fps the counts must vary around 1471.53.
TEST(MovieSound, FrameIntervalsFollowTheRoundedTimeline) {
    const auto movie = std::make_shared<Movie>();
    for (const double rate : {12.0, 25.0, 7672 / 256.0}) {
        SCOPED_TRACE(rate);
        MovieSound sound(movie, rate);
        // OnReset starts the interval count; each OnTick moves it on by one frame.
        sound.OnReset();
        std::size_t total = 0;
        for (int k = 0; k < 300; ++k) {
            const std::size_t n = sound.FrameSampleCount();
            EXPECT_LE(std::abs(static_cast<double>(n) - 44100 / rate), 1.0);
            total += n;
            sound.OnTick();
        }
        EXPECT_EQ(total, static_cast<std::size_t>(std::llround(300 * 44100 / rate)));
    }
}

// Sprite 2 streams 100 on its first frame and 200 on its second, and loops; the root places it
// on frame 0 and removes it on frame 3.
TEST(MovieSound, SpriteStreamsPlayWithTheSpritesFramesAndStopWhenItGoes) {
    const auto movie = Build(6, [](TagList& t) {
        TagList sprite;
        sprite.Tag(sound_tag::SoundStreamHead, SoundStreamHeadBody({}, kFrame));
        for (const std::int16_t value : {100, 200}) {
            sprite.Tag(sound_tag::SoundStreamBlock,
                       SoundStreamBlockBody(Pcm16(std::vector<std::int16_t>(kFrame, value))));
            sprite.ShowFrame();
        }
        sprite.End();
        t.DefineSprite(2, 2, sprite);
        t.PlaceObject2(Placement::New(1, 2));
        Frames(t, 3);
        t.Tag(28, {1, 0});  // RemoveObject2 at depth 1
        Frames(t, 3);
    });
    EXPECT_TRUE(MovieHasSound(*movie));
    const auto out = PlayInOrder(movie, 6);
    // The looping sprite's frames play 100, 200, then 100 again on root frames 0..2. Frame 3,
    // where it is removed, is left unchecked.
    const int expected[] = {100, 200, 100};
    for (std::size_t frame = 0; frame < 3; ++frame)
        for (std::size_t i = frame * kFrame; i < (frame + 1) * kFrame; ++i)
            ASSERT_EQ(Left(out, i), expected[frame]) << i;
    // Removed on frame 3: silent from the next frame at the latest.
    for (std::size_t i = 4 * kFrame; i < 6 * kFrame; ++i) ASSERT_EQ(Left(out, i), 0) << i;
    // A seek order landing on the removal frame in the middle must still give the in-order
    // samples.
    EXPECT_EQ(Play(movie, {5, 2, 0, 1, 4, 3}), out);
}

// StartSound2 names its sound by the class name SymbolClass gives it, here only after the tag
// that starts it; ExportAssets names are what scripts attach sounds by.
TEST(MovieSound, NamedSoundsStartByTheirExportedNames) {
    const auto movie = Build(2, [](TagList& t) {
        t.Tag(sound_tag::DefineSound,
              DefineSoundBody(3, {}, 100, Pcm16(std::vector<std::int16_t>(100, 700))));
        Bytes start = {'B', 'e', 'e', 'p', 0, 0};  // name, then SOUNDINFO without options
        t.Tag(89, start);
        t.Tag(76, {1, 0, 3, 0, 'B', 'e', 'e', 'p', 0});  // SymbolClass: 3 is "Beep"
        t.Tag(56, {1, 0, 3, 0, 'b', 'e', 'l', 'l', 0});  // ExportAssets: 3 is "bell"
        t.Tag(89, {'N', 'o', 'n', 'e', 0, 0});           // names nothing: silent
        Frames(t, 2);
    });
    const auto out = PlayInOrder(movie, 2);
    // Only the first tag-89 start sounds: 100 samples of 700 in frame 0. The unnamed one adds
    // nothing.
    for (std::size_t i = 0; i < 2 * kFrame; ++i) ASSERT_EQ(Left(out, i), i < 100 ? 700 : 0) << i;
    const auto bell = ExportedSound(*movie, "bell");
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->Id(), 3);
    EXPECT_EQ(ExportedSound(*movie, "Nothing"), nullptr);

    // What a script's Sound object does: start the attached sound, then stop it.
    TimelinePlayer player(movie);
    MovieSound sound(movie, kRate);
    player.SetObserver(&sound);
    SoundStart start;
    start.sound = bell;
    start.loops = 2;
    // Two loops of the 100-sample sound give 200 samples. Mixing with no GotoFrame still includes
    // the tag's start on frame 0.
    sound.Start(start);
    std::vector<std::int16_t> frame;
    sound.MixFrame(frame);
    EXPECT_EQ(Left(frame, 50), 1400);  // the tag's start and the script's
    EXPECT_EQ(Left(frame, 150), 700);  // the script's second loop
    // Stopping by sound pointer silences the sound, so the next mixed frame starts at 0.
    sound.Stop(bell.get());
    sound.MixFrame(frame);
    EXPECT_EQ(Left(frame, 0), 0);
}

}  // namespace
}  // namespace swf
