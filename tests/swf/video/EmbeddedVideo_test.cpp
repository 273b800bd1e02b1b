// Embedded video in whole movies: clips encoded by the FFmpeg command, carried in SWF tags by
// the test writer, read by the movie reader and drawn by the renderer, compared with FFmpeg's
// own decoding of the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/SwfBuilder.h"
#include "support/SwfVideoBuilder.h"
#include "support/TempFolder.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"
#include "swf/render/Renderer.h"
#include "swf/video/VideoPlayback.h"

namespace tesmarin::test {
namespace {

constexpr std::uint16_t kStream = 1;
constexpr std::uint8_t kSorenson = 2, kScreenVideo = 3;
constexpr int kWidth = 64, kHeight = 48;
constexpr int kClipFrames = 12, kKeyInterval = 5;  // key frames 0, 5 and 10

using Picture = std::vector<std::uint8_t>;  // B, G, R, A rows, top-down

struct MovieSpec {
    std::uint8_t codec = kSorenson;
    // FFmpeg's encoder marks its frames for deblocking, which its decoder does not do: the
    // stream turns the filter off to compare with FFmpeg's pictures.
    std::uint8_t deblocking = 1;
    std::vector<Bytes> frames;          // VideoFrame i carries frame number i
    std::vector<std::uint16_t> ratios;  // the placement's ratio in each movie frame
    bool framesInSprite = false;        // the frames come in a sprite's timeline
};

// Frame 0 defines the stream and places it at ratios[0]; each later frame moves it to its
// ratio. The frames come in frame 0, or in a sprite placed there.
std::shared_ptr<const swf::Movie> BuildMovie(const MovieSpec& spec) {
    SwfBuilder swf(10, {0, kWidth * 20, 0, kHeight * 20}, 10,
                   static_cast<std::uint16_t>(spec.ratios.size()));
    swf.SetBackgroundColor({255, 0, 255});
    swf.Tag(kDefineVideoStreamTag,
            DefineVideoStreamBody(kStream, static_cast<std::uint16_t>(spec.frames.size()), kWidth,
                                  kHeight, spec.deblocking, false, spec.codec));
    auto addFrames = [&](TagList& tags) {
        for (std::size_t i = 0; i < spec.frames.size(); ++i) {
            tags.Tag(kVideoFrameTag,
                     VideoFrameBody(kStream, static_cast<std::uint16_t>(i), spec.frames[i]), true);
        }
    };
    if (spec.framesInSprite) {
        TagList sprite;
        addFrames(sprite);
        sprite.ShowFrame();
        sprite.End();
        swf.DefineSprite(9, 1, sprite);
        swf.PlaceObject2(Placement::New(5, 9));
    } else {
        addFrames(swf);
    }
    for (std::size_t f = 0; f < spec.ratios.size(); ++f) {
        swf.PlaceObject2(
            (f == 0 ? Placement::New(1, kStream) : Placement::Modify(1)).WithRatio(spec.ratios[f]));
        swf.ShowFrame();
    }
    swf.End();
    const Bytes file = swf.Build();
    return swf::LoadMovie(file);
}

// Draws movie frames one pixel per stage pixel, without smoothing.
class MovieView {
  public:
    explicit MovieView(std::shared_ptr<const swf::Movie> movie) : movie_(movie), player_(movie) {}

    Picture Frame(std::uint32_t frame) {
        player_.GotoFrame(frame);
        Picture pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        const swf::RenderTarget target{pixels.data(), kWidth, kHeight, kWidth * 4,
                                       swf::PixelLayout::Bgra32};
        renderer_.Render(player_.Stage(), movie_->header.stage, movie_->background, target,
                         swf::ScaleMode::ExactFit, swf::RenderQuality::Low);
        return pixels;
    }

  private:
    std::shared_ptr<const swf::Movie> movie_;
    swf::TimelinePlayer player_;
    swf::Renderer renderer_;
};

// FFmpeg's YUV read as limited-range BT.601 with each chroma sample over 2 x 2 pixels.
Picture FromYuv(const Bytes& yuv) {
    const std::size_t lumaBytes = static_cast<std::size_t>(kWidth) * kHeight;
    Picture out(lumaBytes * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t chroma = static_cast<std::size_t>(y / 2) * (kWidth / 2) + x / 2;
            const double l = 1.164383 * (yuv[static_cast<std::size_t>(y) * kWidth + x] - 16);
            const double u = yuv[lumaBytes + chroma] - 128.0;
            const double v = yuv[lumaBytes + lumaBytes / 4 + chroma] - 128.0;
            auto byte = [](double c) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(c), 0L, 255L));
            };
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            p[0] = byte(l + 2.017232 * u);
            p[1] = byte(l - 0.391762 * u - 0.812968 * v);
            p[2] = byte(l + 1.596027 * v);
            p[3] = 255;
        }
    }
    return out;
}

Picture FromBgr(const Bytes& bgr) {
    Picture out;
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
        out.insert(out.end(), {bgr[i], bgr[i + 1], bgr[i + 2], 255});
    }
    return out;
}

int MaxDifference(const Picture& a, const Picture& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    return worst;
}

// Where two pictures first differ, or "" when they are equal.
std::string FirstDifference(const Picture& a, const Picture& b) {
    if (a.size() != b.size()) return "sizes differ";
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    if (at.first == a.end()) return "";
    const auto i = static_cast<std::size_t>(at.first - a.begin());
    return "pixel " + std::to_string(i / 4 % kWidth) + "," + std::to_string(i / 4 / kWidth) +
           " byte " + std::to_string(i % 4) + ": " + std::to_string(*at.first) + " vs " +
           std::to_string(*at.second);
}

bool AllBackground(const Picture& p) {
    for (std::size_t i = 0; i < p.size(); i += 4) {
        if (p[i] != 255 || p[i + 1] != 0 || p[i + 2] != 255) return false;
    }
    return true;
}

std::vector<std::uint16_t> Sequence(int n) {
    std::vector<std::uint16_t> ratios;
    for (int i = 0; i < n; ++i) ratios.push_back(static_cast<std::uint16_t>(i));
    return ratios;
}

// One Sorenson clip and FFmpeg's pictures of it, made once for the whole suite.
class EmbeddedVideo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        clip_ = new VideoClip(
            EncodeTestClip(folder_->Path(), "flv", kWidth, kHeight, kClipFrames, kKeyInterval));
        expected_ = new std::vector<Picture>;
        for (const Bytes& yuv : DecodeWithFfmpeg(*clip_, "yuv420p")) {
            expected_->push_back(FromYuv(yuv));
        }
    }
    static void TearDownTestSuite() {
        delete expected_;
        delete clip_;
        delete folder_;
    }

    static MovieSpec Clip() {
        MovieSpec spec;
        spec.frames = clip_->frames;
        spec.ratios = Sequence(kClipFrames);
        return spec;
    }

    static std::vector<Picture> PlayThrough(const MovieSpec& spec) {
        MovieView view(BuildMovie(spec));
        std::vector<Picture> pictures;
        for (std::size_t f = 0; f < spec.ratios.size(); ++f) {
            pictures.push_back(view.Frame(static_cast<std::uint32_t>(f)));
        }
        return pictures;
    }

    static TempFolder* folder_;
    static VideoClip* clip_;
    static std::vector<Picture>* expected_;
};

TempFolder* EmbeddedVideo::folder_ = nullptr;
VideoClip* EmbeddedVideo::clip_ = nullptr;
std::vector<Picture>* EmbeddedVideo::expected_ = nullptr;

// The expected colours are rounded from exact arithmetic, ours in the reference player's fixed
// point.
constexpr int kTolerance = 1;

TEST_F(EmbeddedVideo, SorensonFramesMatchFfmpegsDecoding) {
    ASSERT_EQ(expected_->size(), static_cast<std::size_t>(kClipFrames));
    for (const bool inSprite : {false, true}) {
        MovieSpec spec = Clip();
        spec.framesInSprite = inSprite;
        const auto pictures = PlayThrough(spec);
        for (int f = 0; f < kClipFrames; ++f) {
            EXPECT_LE(MaxDifference(pictures[static_cast<std::size_t>(f)],
                                    (*expected_)[static_cast<std::size_t>(f)]),
                      kTolerance)
                << "frame " << f << (inSprite ? " (frames in a sprite)" : "");
        }
    }
}

TEST_F(EmbeddedVideo, KeyFramesAreFoundInTheFrames) {
    const auto movie = BuildMovie(Clip());
    const auto* stream =
        dynamic_cast<const swf::VideoStreamCharacter*>(movie->dictionary.at(kStream).get());
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->Frames().size(), clip_->keyFrames.size());
    for (std::size_t i = 0; i < clip_->keyFrames.size(); ++i) {
        EXPECT_EQ(stream->Frames()[i].key, clip_->keyFrames[i]) << "frame " << i;
    }
}

TEST_F(EmbeddedVideo, TheRatioPicksTheFrame) {
    // Frame numbers 0..11; a ratio past the last shows the last, and a gap the frame before it.
    MovieSpec spec = Clip();
    spec.ratios = {7, 2, 300, 0};
    const auto pictures = PlayThrough(spec);
    const int shown[] = {7, 2, 11, 0};
    for (std::size_t f = 0; f < pictures.size(); ++f) {
        EXPECT_LE(MaxDifference(pictures[f], (*expected_)[static_cast<std::size_t>(shown[f])]),
                  kTolerance)
            << "movie frame " << f;
    }
    MovieSpec gaps = Clip();
    gaps.frames.resize(4);  // frame numbers 0..3 only
    gaps.ratios = {3, 9};
    const auto later = PlayThrough(gaps);
    EXPECT_LE(MaxDifference(later[1], (*expected_)[3]), kTolerance);
}

TEST_F(EmbeddedVideo, SeekingGivesThePicturesOfPlayingThrough) {
    const MovieSpec spec = Clip();
    const auto played = PlayThrough(spec);
    MovieView view(BuildMovie(spec));
    for (const std::uint32_t f : {9u, 3u, 11u, 4u, 0u, 7u, 6u, 10u, 2u, 9u}) {
        EXPECT_EQ(FirstDifference(view.Frame(f), played[f]), "") << "after seeking to frame " << f;
    }
}

TEST_F(EmbeddedVideo, PicturesAreKeptWithinTheMemoryBound) {
    const auto movie = BuildMovie(Clip());
    const auto stream =
        std::dynamic_pointer_cast<const swf::VideoStreamCharacter>(movie->dictionary.at(kStream));
    ASSERT_NE(stream, nullptr);
    struct Case {
        std::size_t cacheBytes;
        std::size_t decodesForFrame8Again;  // after playing 0..11
    };
    // Kept: no work. Not kept: decoding starts again at key frame 5.
    for (const Case c : {Case{swf::VideoPlayback::kDefaultCacheBytes, 0}, Case{1, 4}}) {
        swf::VideoPlayback playback(c.cacheBytes);
        for (std::uint16_t r = 0; r < kClipFrames; ++r)
            ASSERT_NE(playback.PictureAt(stream, r), nullptr);
        EXPECT_EQ(playback.FramesDecoded(), static_cast<std::size_t>(kClipFrames));
        ASSERT_NE(playback.PictureAt(stream, 8), nullptr);
        EXPECT_EQ(playback.FramesDecoded() - kClipFrames, c.decodesForFrame8Again)
            << "cache of " << c.cacheBytes << " bytes";
    }
}

TEST_F(EmbeddedVideo, DamagedFramesAreSkipped) {
    MovieSpec spec = Clip();
    spec.frames[7] = Bytes(200, 0x5A);  // not a picture at all
    spec.frames[8].resize(12);          // cut short
    spec.frames[3].clear();             // empty
    const auto pictures = PlayThrough(spec);
    // A frame that does not decode leaves the picture before it on show.
    EXPECT_EQ(FirstDifference(pictures[3], pictures[2]), "");
    EXPECT_EQ(FirstDifference(pictures[7], pictures[6]), "");
    for (const int f : {0, 1, 2, 5, 6, 10, 11}) {
        EXPECT_LE(MaxDifference(pictures[static_cast<std::size_t>(f)],
                                (*expected_)[static_cast<std::size_t>(f)]),
                  kTolerance)
            << "frame " << f;
    }
    // Seeking straight to a damaged frame shows what playing through showed.
    MovieView view(BuildMovie(spec));
    EXPECT_EQ(FirstDifference(view.Frame(7), pictures[7]), "");
}

TEST_F(EmbeddedVideo, StreamsWithNothingToShowDrawNothing) {
    MovieSpec empty = Clip();
    empty.frames.clear();
    MovieSpec unknownCodec = Clip();
    unknownCodec.codec = 9;
    MovieSpec wrongCodec = Clip();
    wrongCodec.codec = kScreenVideo;  // Sorenson frames read as screen video
    for (const MovieSpec* spec : {&empty, &unknownCodec, &wrongCodec}) {
        for (const auto& picture : PlayThrough(*spec)) EXPECT_TRUE(AllBackground(picture));
    }
}

TEST_F(EmbeddedVideo, DeblockingFollowsTheStream) {
    // The frames ask for the filter: the stream's "from the frames" and "on" both smooth across
    // the 8-pixel block edges, and nowhere else.
    const Picture plain = PlayThrough(Clip())[0];
    MovieSpec fromFrames = Clip();
    fromFrames.deblocking = 0;
    MovieSpec on = Clip();
    on.deblocking = 2;
    const Picture smoothed = PlayThrough(fromFrames)[0];
    EXPECT_EQ(FirstDifference(PlayThrough(on)[0], smoothed), "");
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            if (std::equal(&plain[at], &plain[at] + 4, &smoothed[at])) continue;
            ++changed;
            // Two pixels either side of a luma edge, or of a chroma edge (16 pixels apart).
            const bool nearEdge =
                (x + 2) % 8 < 4 || (y + 2) % 8 < 4 || (x + 4) % 16 < 8 || (y + 4) % 16 < 8;
            EXPECT_TRUE(nearEdge) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(EmbeddedScreenVideo, PicturesEqualFfmpegsDecodingExactly) {
    TempFolder folder;
    for (const char* encoder : {"flashsv", "flashsv2"}) {
        const VideoClip clip = EncodeTestClip(folder.Path(), encoder, kWidth, kHeight, 6, 3);
        const auto expected = DecodeWithFfmpeg(clip, "bgr24");
        ASSERT_EQ(expected.size(), 6u) << encoder;
        MovieSpec spec;
        spec.codec = std::string(encoder) == "flashsv" ? kScreenVideo : 6;
        spec.frames = clip.frames;
        spec.ratios = {5, 0, 1, 2, 3, 4, 5, 2};  // in order, and seeking about
        const auto movie = BuildMovie(spec);
        const auto* stream =
            dynamic_cast<const swf::VideoStreamCharacter*>(movie->dictionary.at(kStream).get());
        ASSERT_NE(stream, nullptr);
        for (std::size_t i = 0; i < clip.keyFrames.size(); ++i) {
            EXPECT_EQ(stream->Frames()[i].key, clip.keyFrames[i]) << encoder << " frame " << i;
        }
        MovieView view(movie);
        for (std::uint32_t f = 0; f < spec.ratios.size(); ++f) {
            EXPECT_EQ(FirstDifference(view.Frame(f), FromBgr(expected[spec.ratios[f]])), "")
                << encoder << " movie frame " << f;
        }
    }
}

}  // namespace
}  // namespace tesmarin::test
