// The converter's sound track: movies with stream and event sounds of known samples are
// converted by the real binary, and the video's audio is read back with FFmpeg and compared with
// the samples the movie holds; the file's layout is checked with a RIFF walk of our own and with
// the players' own probes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "cli/ConvertTestSupport.h"
#include "support/RiffWalk.h"
#include "support/SwfSoundBuilder.h"
#include "support/TempFolder.h"

namespace {

using namespace convert_test;
using namespace tesmarin::test;

constexpr int kSampleRate = 44100;

// Two tones of unrelated frequencies, so that a shifted copy does not correlate.
std::vector<std::int16_t> SourceTrack(std::size_t count) {
    std::vector<std::int16_t> s(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        s[i] = static_cast<std::int16_t>(
            std::lround(6000 * std::sin(2 * std::numbers::pi * 331 * t) +
                        4000 * std::sin(2 * std::numbers::pi * 1297 * t)));
    }
    return s;
}

struct SoundMovie {
    Bytes file;
    std::vector<std::int16_t> stream;  // the stream's samples, 44.1 kHz mono
};

// A 64x48 movie of `frames` frames at the header rate fixed88 / 256 with a moving square; with
// sound, its stream sound (16-bit mono at 44.1 kHz) cut into one block per frame as authoring
// tools cut it, and `extra` adding event sounds to the frames.
SoundMovie MakeSoundMovie(std::uint16_t fixed88, int frames, bool withSound,
                          const std::function<void(SwfBuilder&, int)>& extra = {}) {
    SwfBuilder movie(8, {0, 64 * 20, 0, 48 * 20}, fixed88 / 256.0,
                     static_cast<std::uint16_t>(frames));
    movie.SetBackgroundColor({40, 40, 40});
    const double rate = fixed88 / 256.0;
    const auto blockStart = [&](int k) {
        return static_cast<std::size_t>(std::floor(k * kSampleRate / rate));
    };
    SoundMovie made;
    made.stream = SourceTrack(blockStart(frames));
    SoundSpec spec;  // 16-bit mono at 44.1 kHz
    if (withSound)
        movie.Tag(sound_tag::SoundStreamHead,
                  SoundStreamHeadBody(spec, static_cast<std::uint16_t>(blockStart(1))));
    for (int k = 0; k < frames; ++k) {
        if (k == 0)
            movie.DefineShape(
                ShapeDef::Rectangle(1, {0, 320, 0, 320}, FillStyle::Solid({200, 60, 60})));
        Placement place;
        place.depth = 1;
        place.character = k == 0 ? 1 : 0;
        place.move = k > 0;
        place.matrix = Transform::Translate(k * 20 % 1000, 100);
        movie.PlaceObject2(place);
        if (withSound) {
            const std::vector<std::int16_t> block(made.stream.begin() + blockStart(k),
                                                  made.stream.begin() + blockStart(k + 1));
            movie.Tag(sound_tag::SoundStreamBlock, SoundStreamBlockBody(Pcm16(block)));
            if (extra) extra(movie, k);
        }
        movie.ShowFrame();
    }
    movie.End();
    made.file = movie.Build();
    return made;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The first audio stream decoded by FFmpeg to 44.1 kHz stereo 16-bit samples.
std::vector<std::int16_t> DecodedAudio(const std::string& avi, const std::string& scratch) {
    const std::string raw = scratch + ".raw";
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -i " + Quoted(avi) +
                                " -map 0:a:0 -f s16le -ac 2 -ar 44100 " + Quoted(raw);
    if (std::system(command.c_str()) != 0) return {};
    const auto bytes = ReadWholeFile(raw);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

// Normalised correlation of the left channel with `source`, at the best shift up to maxShift
// samples (encoders delay their output); the shift found goes to *shiftFound.
double Correlation(const std::vector<std::int16_t>& stereo, const std::vector<std::int16_t>& source,
                   std::size_t maxShift = 0, std::size_t* shiftFound = nullptr) {
    double best = 0;
    for (std::size_t shift = 0; shift <= maxShift; ++shift) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i < source.size() && 2 * (i + shift) < stereo.size(); ++i) {
            const double x = stereo[2 * (i + shift)], y = source[i];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        const double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (c > best) {
            best = c;
            if (shiftFound) *shiftFound = shift;
        }
    }
    return best;
}

std::string Probe(const std::string& avi, const std::string& stream, const std::string& entry) {
    std::string out =
        Output("ffprobe -v error -select_streams " + stream + " -show_entries stream=" + entry +
               " -of default=nw=1:nk=1 " + Quoted(avi));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Codes of the chunks in the movi list, in file order.
std::vector<std::string> MoviChunks(const std::string& avi) {
    const RiffFile riff = WalkRiff(ReadWholeFile(avi));
    std::vector<std::string> codes;
    for (const RiffChunk& part : riff.parts)
        if (const RiffChunk* movi = part.Child("movi"))
            for (const RiffChunk& chunk : movi->children) codes.push_back(chunk.code);
    return codes;
}

struct RateCase {
    const char* name;
    std::uint16_t fixed88;
    int frames;
};

class ConvertSoundAtRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(ConvertSoundAtRate, TrackHoldsTheMoviesSamplesForTheVideosLength) {
    const RateCase& c = GetParam();
    TempFolder folder;
    const SoundMovie movie = MakeSoundMovie(c.fixed88, c.frames, true);
    WriteBytes(folder.File("m.swf"), movie.file);
    const std::string avi = folder.File("m.avi");
    const CliRun run = RunCli({"convert", folder.File("m.swf"), "-o", avi, "--quiet"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    EXPECT_EQ(Probe(avi, "a:0", "codec_name"), "pcm_s16le");
    EXPECT_EQ(Probe(avi, "a:0", "sample_rate"), "44100");
    EXPECT_EQ(Probe(avi, "a:0", "channels"), "2");
    const auto video = ProbeAviVideo(avi);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->frames, c.frames);

    const auto audio = DecodedAudio(avi, folder.File("a"));
    const double videoSeconds = c.frames * 256.0 / c.fixed88;
    const double frameSamples = kSampleRate * 256.0 / c.fixed88;
    EXPECT_LE(std::abs(static_cast<double>(audio.size() / 2) - videoSeconds * kSampleRate),
              frameSamples);
    // Uncompressed at the mixing rate: the samples come back as stored, on both channels.
    ASSERT_GE(audio.size() / 2, movie.stream.size() - static_cast<std::size_t>(frameSamples));
    int worst = 0;
    for (std::size_t i = 0; i < movie.stream.size() && 2 * i + 1 < audio.size(); ++i) {
        worst = std::max(worst, std::abs(audio[2 * i] - movie.stream[i]));
        worst = std::max(worst, std::abs(audio[2 * i + 1] - movie.stream[i]));
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(Correlation(audio, movie.stream), 0.999);

    // One audio chunk after each frame's, as players read them.
    const auto chunks = MoviChunks(avi);
    int videoChunks = 0, audioChunks = 0, streak = 0, longestRun = 0;
    std::string last;
    for (const std::string& code : chunks) {
        videoChunks += code.ends_with("db") || code.ends_with("dc");
        audioChunks += code.ends_with("wb");
        streak = code.substr(2) == last ? streak + 1 : 1;
        last = code.substr(2);
        longestRun = std::max(longestRun, streak);
    }
    EXPECT_EQ(videoChunks, c.frames);
    EXPECT_EQ(audioChunks, c.frames);
    EXPECT_LE(longestRun, 2);

    // The players' own readers see the whole of both.
    const auto discovered = DiscoveredDurationSeconds(avi);
    ASSERT_TRUE(discovered);
    EXPECT_NEAR(*discovered, videoSeconds, 256.0 / c.fixed88);
    EXPECT_EQ(MediaInfoFrameCount(avi), c.frames);
    const std::string mediaAudio = Output("mediainfo --Inform='Audio;%Duration%' " + Quoted(avi));
    EXPECT_NEAR(std::atof(mediaAudio.c_str()) / 1000, videoSeconds, 256.0 / c.fixed88);
}

INSTANTIATE_TEST_SUITE_P(Rates, ConvertSoundAtRate,
                         ::testing::Values(RateCase{"fps25", 25 * 256, 30},
                                           RateCase{"fps12", 12 * 256, 18},
                                           RateCase{"fps29_97", 7672, 45}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConvertSound, ResampledVideoRatesKeepTheSoundInMovieTime) {
    TempFolder folder;
    const SoundMovie movie = MakeSoundMovie(12 * 256, 24, true);
    WriteBytes(folder.File("m.swf"), movie.file);
    struct Case {
        std::vector<std::string> options;
        double seconds;  // the video's length
    } cases[] = {
        {{"--fps", "25"}, 2.0},          // 50 frames, each showing the movie at i / 25 s
        {{"--fps", "30000/1001"}, 2.0},  // 60 frames
        {{"--frame-time", "40"}, 0.96},  // the window's pace: 24 frames of 40 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        const std::string avi = folder.File("m.avi");
        std::vector<std::string> args = {"convert", folder.File("m.swf"), "-o",
                                         avi,       "--overwrite",        "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const auto audio = DecodedAudio(avi, folder.File("a"));
        EXPECT_NEAR(static_cast<double>(audio.size() / 2), c.seconds * kSampleRate,
                    kSampleRate / 25.0);
        if (c.options[0] == "--fps") {
            // Movie time: the stream plays through at its own speed, whatever the video rate.
            EXPECT_GT(Correlation(audio, movie.stream), 0.999);
        }
    }
}

TEST(ConvertSound, EventSoundsOverlapAndLoopInTheTrack) {
    TempFolder folder;
    // Sound 5: 3000 samples of 1000. Frame 0 starts it twice over (two loops), frame 1 once.
    const SoundMovie movie = MakeSoundMovie(25 * 256, 8, true, [](SwfBuilder& m, int frame) {
        if (frame == 0)
            m.Tag(sound_tag::DefineSound,
                  DefineSoundBody(5, {}, 3000, Pcm16(std::vector<std::int16_t>(3000, 1000))));
        SoundInfoSpec twice;
        twice.loops = 2;
        if (frame == 0) m.Tag(sound_tag::StartSound, StartSoundBody(5, twice));
        if (frame == 1) m.Tag(sound_tag::StartSound, StartSoundBody(5, {}));
    });
    WriteBytes(folder.File("m.swf"), movie.file);
    const std::string avi = folder.File("m.avi");
    const CliRun run = RunCli({"convert", folder.File("m.swf"), "-o", avi, "--quiet"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto audio = DecodedAudio(avi, folder.File("a"));
    ASSERT_EQ(audio.size(), 2u * 8 * 1764);
    for (std::size_t i = 0; i < 8 * 1764; ++i) {
        const int events = (i < 6000 ? 1000 : 0) + (i >= 1764 && i < 1764 + 3000 ? 1000 : 0);
        ASSERT_NEAR(audio[2 * i] - movie.stream[i], events, 1) << i;
    }
}

TEST(ConvertSound, AudioOffGivesTheBytesOfTheMovieWithoutItsSound) {
    TempFolder folder;
    WriteBytes(folder.File("with.swf"), MakeSoundMovie(25 * 256, 10, true).file);
    WriteBytes(folder.File("without.swf"), MakeSoundMovie(25 * 256, 10, false).file);
    for (const std::vector<std::string>& codec :
         {std::vector<std::string>{}, std::vector<std::string>{"--codec", "MPNG"}}) {
        SCOPED_TRACE(codec.empty() ? "uncompressed" : "MPNG");
        std::vector<std::string> off = {
            "convert",    folder.File("with.swf"), "-o", folder.File("off.avi"), "--audio", "off",
            "--overwrite"};
        std::vector<std::string> plain = {"convert", folder.File("without.swf"), "-o",
                                          folder.File("plain.avi"), "--overwrite"};
        off.insert(off.end(), codec.begin(), codec.end());
        plain.insert(plain.end(), codec.begin(), codec.end());
        ASSERT_EQ(RunCli(off).ExitCode, 0);
        ASSERT_EQ(RunCli(plain).ExitCode, 0);
        EXPECT_EQ(ReadWholeFile(folder.File("off.avi")), ReadWholeFile(folder.File("plain.avi")));
        EXPECT_EQ(Probe(folder.File("off.avi"), "a", "codec_name"), "");
    }
}

TEST(ConvertSound, Mp3TrackAndWavFileCarryTheSameSound) {
    TempFolder folder;
    const SoundMovie movie = MakeSoundMovie(25 * 256, 40, true);
    WriteBytes(folder.File("m.swf"), movie.file);
    const std::string avi = folder.File("m.avi");
    const CliRun run = RunCli({"convert", folder.File("m.swf"), "-o", avi, "--audio-codec", "mp3",
                               "--audio", "wav", "--codec", "MPNG", "--quiet"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Probe(avi, "a:0", "codec_name"), "mp3");
    EXPECT_EQ(Probe(avi, "a:0", "bit_rate"), "192000");
    const auto audio = DecodedAudio(avi, folder.File("a"));
    std::size_t delay = 0;
    EXPECT_GT(Correlation(audio, movie.stream, 2400, &delay), 0.98);
    // The encoder's start-up delay, which AVI cannot state, stays under a frame.
    EXPECT_LT(delay, 1764u);
    // Its length is the video's, up to a frame.
    EXPECT_NEAR(static_cast<double>(audio.size() / 2), 40 * 1764.0, 1764.0);
    EXPECT_EQ(ProbeAviVideo(avi)->frames, 40);

    // The WAV file is the PCM track: the movie's samples on both channels.
    const auto wav = DecodedAudio(folder.File("m.wav"), folder.File("w"));
    ASSERT_EQ(wav.size(), 2u * 40 * 1764);
    for (std::size_t i = 0; i < movie.stream.size(); ++i) ASSERT_EQ(wav[2 * i], movie.stream[i]);
    EXPECT_EQ(ReadWholeFile(folder.File("m.wav")).size(), 44u + 4 * 40 * 1764);
}

TEST(ConvertSound, AnEncoderThatCannotStartFailsTheMovieAndLeavesNoFile) {
    TempFolder folder;
    WriteBytes(folder.File("m.swf"), MakeSoundMovie(25 * 256, 5, true).file);
    const CliRun run = RunCli({"convert", folder.File("m.swf"), "-o", folder.File("m.avi"),
                               "--audio-codec", "mp3", "--audio-bitrate", "100", "--audio", "wav"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("100 kbit/s"), std::string::npos) << run.Err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename() != "m.swf") left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
