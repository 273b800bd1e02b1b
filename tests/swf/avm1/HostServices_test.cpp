// The host objects of the script runtime. Sound: exported sounds started from scripts reach the
// movie's mixed sound track, with their volume, channel mix and stops, and are timed on the
// movie's clock (duration, position, onSoundComplete).
#include <gtest/gtest.h>

#include "ScriptTestMovie.h"
#include "support/SwfSoundBuilder.h"
#include "swf/sound/MovieSound.h"

namespace {

using namespace tesmarin::test;
using Lines = std::vector<std::string>;

// At 10 frames per second each frame owns exactly 4410 samples of the mixed track.
constexpr double kRate = 10;
constexpr std::size_t kFrame = 4410;

// "Sound ... tone": a mono 44.1 kHz sound of two frames' length, 1000 in its first half and
// 2000 in its second, exported as "tone".
Bytes ToneMovie(const std::vector<std::string>& frames) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, kRate, static_cast<std::uint16_t>(frames.size()));
    std::vector<std::int16_t> samples(2 * kFrame, 1000);
    std::fill(samples.begin() + kFrame, samples.end(), 2000);
    b.Tag(sound_tag::DefineSound, DefineSoundBody(1, {}, 2 * kFrame, Pcm16(samples)), true);
    b.Tag(56, {1, 0, 1, 0, 't', 'o', 'n', 'e', 0});  // ExportAssets: sound 1 as "tone"
    for (const std::string& listing : frames) {
        b.DoAction(Assemble(listing));
        b.ShowFrame();
    }
    b.End();
    return b.Build();
}

// Calls method `name` of the variable `object` with `args` (a push list, last argument first).
std::string Call(const std::string& object, const std::string& name, const std::string& args = "",
                 int count = 0) {
    return (args.empty() ? "" : "push " + args + "; ") + "push " + std::to_string(count) + ", \"" +
           object + "\"; getVariable; push \"" + name + "\"; callMethod; ";
}

// `var` = new Sound(target), where `target` is statements pushing the target (none: global),
// with "tone" attached.
std::string NewSound(const std::string& var, const std::string& target = "") {
    const std::string make = "push \"" + var + "\"; " +
                             (target.empty() ? "push 0" : target + "; push 1") +
                             ", \"Sound\"; newObject; setVariable; ";
    return make + Call(var, "attachSound", "\"tone\"", 1) + "pop; ";
}

// The mixed track's (left, right) level in the middle of each of `count` frames.
std::vector<std::pair<int, int>> Levels(const Bytes& bytes, std::uint32_t count) {
    const auto movie = swf::LoadMovie(bytes);
    swf::TimelinePlayer player(movie);
    player.loop = false;
    swf::MovieSound sound(movie, kRate);
    player.SetObserver(&sound);
    std::vector<std::pair<int, int>> levels;
    std::vector<std::int16_t> mixed;
    for (std::uint32_t frame = 0; frame < count; ++frame) {
        player.GotoFrame(frame);
        sound.MixFrame(mixed);
        EXPECT_EQ(mixed.size(), 2 * kFrame);
        levels.emplace_back(mixed.at(kFrame), mixed.at(kFrame + 1));
    }
    return levels;
}

TEST(HostSound, ScriptStartedSoundsReachTheMixedTrack) {
    using L = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::vector<std::string> frames;
        L expected;
    };
    const std::string start = Call("s", "start") + "pop; ";
    const std::vector<Case> cases = {
        {"start plays from the frame it runs in",
         {"", NewSound("s") + start, "", ""},
         {{0, 0}, {1000, 1000}, {2000, 2000}, {0, 0}}},
        {"an offset skips into the sound and each loop starts there again",
         {NewSound("s") + Call("s", "start", "3, 0.1", 2) + "pop", "", "", ""},
         {{2000, 2000}, {2000, 2000}, {2000, 2000}, {0, 0}}},
        {"stop silences the object's sound from its frame",
         {NewSound("s") + start, Call("s", "stop") + "pop", ""},
         {{1000, 1000}, {0, 0}, {0, 0}}},
        {"stop by an unknown name stops nothing",
         {NewSound("s") + start, Call("s", "stop", "\"nothing\"", 1) + "pop", ""},
         {{1000, 1000}, {2000, 2000}, {0, 0}}},
        {"stopAllSounds",
         {NewSound("s") + start, "stopSounds", ""},
         {{1000, 1000}, {0, 0}, {0, 0}}},
        {"volume scales what follows",
         {NewSound("s") + Call("s", "setVolume", "50", 1) + "pop; " + start,
          Call("s", "setVolume", "25", 1) + "pop"},
         {{500, 500}, {500, 500}}},
        {"pan to the left leaves the right channel silent",
         {NewSound("s") + Call("s", "setPan", "-100", 1) + "pop; " + start},
         {{1000, 0}}},
        {"a transform sends the left input to the right speaker only",
         {"push \"t\", \"ll\", 0, \"rl\", 100, \"lr\", 0, \"rr\", 0, 4; initObject; setVariable;" +
          NewSound("s") +
          "push \"t\"; getVariable; push 1, \"s\"; getVariable; push "
          "\"setTransform\"; callMethod; pop; " +
          start},
         {{0, 1000}}},
        // A clip's Sound object mixes and stops only what it started; the global one everything.
        {"a clip's stop leaves the global sound playing",
         {NewSound("g") + NewSound("c", "push \"_root\"; getVariable") + Call("g", "start") +
              "pop; " + Call("c", "start") + "pop; " + Call("c", "setVolume", "50", 1) + "pop",
          Call("c", "stop") + "pop", ""},
         {{1500, 1500}, {2000, 2000}, {0, 0}}},
        {"a target path no clip answers to plays nothing",
         {NewSound("s", "push \"nowhere\"") + start, ""},
         {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Levels(ToneMovie(c.frames), static_cast<std::uint32_t>(c.expected.size())),
                  c.expected)
            << c.name;
}

TEST(HostSound, DurationPositionAndCompletionFollowTheMovieClock) {
    struct Case {
        const char* name;
        std::vector<std::string> frames;
        Lines expected;
    };
    const std::string report = Call("s", "getPosition") + "trace; ";
    const std::string onComplete =
        "push \"s\"; getVariable; push \"onSoundComplete\"; function () { push \"complete\"; "
        "trace }; setMember; ";
    const std::vector<Case> cases = {
        {"nothing attached reads undefined",
         {"push \"s\", 0, \"Sound\"; newObject; setVariable;" + Call("s", "getDuration") +
          "trace; " + report + "push \"s\"; getVariable; push \"duration\"; getMember; trace"},
         {"undefined", "undefined", "undefined"}},
        {"duration from the file's sample count; position from the start",
         {NewSound("s") + Call("s", "getDuration") + "trace; " + report + onComplete +
              Call("s", "start") + "pop; " + report,
          report, report, report},
         {"200", "0", "0", "100", "200", "complete", "200"}},
        {"loops replay from the offset before completing",
         {NewSound("s") + onComplete + Call("s", "start", "2, 0.1", 2) + "pop; " + report, report,
          report, ""},
         {"100", "100", "200", "complete"}},
        {"a stopped sound keeps its position and never completes",
         {NewSound("s") + onComplete + Call("s", "start") + "pop", Call("s", "stop") + "pop", "",
          report},
         {"100"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(ToneMovie(c.frames), static_cast<int>(c.frames.size()) - 1), c.expected)
            << c.name;
}

}  // namespace

namespace {

// Player objects with fixed answers: nothing is ever printed, and the file is whole from the
// start.
TEST(HostObjects, PrintJobAndWhatClipsKnowOfTheirFile) {
    const Bytes movie = ScriptMovie(
        6, {"push 0, \"PrintJob\"; newObject; trace;"
            "push \"PrintJob\"; getVariable; push \"prototype\"; getMember; trace;"
            "push 0, \"PrintJob\"; newObject; push \"pageWidth\"; getMember; trace;"
            "push 0, \"_root\"; getVariable; push \"getSWFVersion\"; callMethod; trace;"
            "push 0, \"_root\"; getVariable; push \"getBytesTotal\"; callMethod; trace;"
            "push 0, \"_root\"; getVariable; push \"getBytesLoaded\"; callMethod; trace"});
    const std::string length = std::to_string(movie.size());
    EXPECT_EQ(TraceOf(movie), (Lines{"[type Object]", "[type Object]", "0", "6", length, length}));
}

}  // namespace

namespace {

// Messages between LocalConnections of one movie: delivered after the frame's scripts to the
// channel's holder at that time, the sender's onStatus first.
TEST(HostObjects, LocalConnectionWithinTheMovie) {
    const std::string setup =
        "push \"r\", 0, \"LocalConnection\"; newObject; setVariable;"
        "push \"s\", 0, \"LocalConnection\"; newObject; setVariable;"
        "push \"r\"; getVariable; push \"test\"; function (a, b) { push \"test \", \"a\"; "
        "getVariable; add2; push \" \"; add2; push \"b\"; getVariable; add2; trace }; setMember;"
        "push \"s\"; getVariable; push \"onStatus\"; function (info) { push \"info\"; "
        "getVariable; push \"level\"; getMember; trace }; setMember;";
    const std::string t = "trace; ";
    const std::string first =
        setup + Call("r", "connect", "\"Chan\"", 1) + t + Call("s", "connect", "\"chan\"", 1) + t +
        Call("s", "connect", "\"localhost:x\"", 1) + t +
        Call("s", "send", "2, 1, \"test\", \"LOCALHOST:chan\"", 4) + t +
        Call("s", "send", "\"close\", \"chan\"", 2) + t + Call("s", "send", "\"test\", 0", 2) + t +
        Call("s", "send", "\"test\", \"other:chan\"", 2) + t;
    // Sent before the receiver moves to another name in the same frame, and sent to that name
    // before it connects: nobody is there either time.
    const std::string second = Call("s", "send", "\"test\", \"chan\"", 2) + t + Call("r", "close") +
                               "pop; " + Call("s", "send", "\"test\", \"elsewhere\"", 2) + t +
                               Call("r", "connect", "\"elsewhere\"", 1) + t;
    EXPECT_EQ(TraceOf(ScriptMovie(7, {first, second}), 1),
              (Lines{"true", "false", "false", "true", "false", "false", "true", "status",
                     "test 1 2", "error", "true", "true", "true", "error", "error"}));
}

}  // namespace
