// The direct writer's files as a real player sees them: FFmpeg must find every frame, the right
// size and rate, and decode each frame to exactly the pixels given, also for recordings that go
// on past the first RIFF (its limits are lowered here so that no test writes 2 GiB).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BMP2AVI.h"
#include "platform/Graphics.h"
#include "support/AviReadBack.h"
#include "support/RiffWalk.h"
#include "support/TempFolder.h"

namespace {

using tesmarin::test::CodeAt;
using tesmarin::test::ReadWholeFile;
using tesmarin::test::RiffChunk;
using tesmarin::test::RiffFile;
using tesmarin::test::TempFolder;
using tesmarin::test::U16At;
using tesmarin::test::U32At;
using tesmarin::test::U64At;
using tesmarin::test::WalkRiff;
using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<TBitmap> MakeFrame(int width, int height, TPixelFormat format, int seed) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    if (format == pf8bit) {
        std::vector<RGBQUAD> colors(256);
        for (int i = 0; i < 256; ++i)
            colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 5),
                         0};
        bitmap->SetColorTable(colors);
    }
    for (std::size_t i = 0; i < bitmap->ImageSize(); ++i)
        bitmap->Bits()[i] = static_cast<std::uint8_t>(i * 13 + seed * 29 + 5);
    return bitmap;
}

// What a player shows: top-down rows of blue, green, red.
Bytes ShownPixels(const TBitmap& bitmap) {
    Bytes bgr;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            std::uint32_t rgb = bitmap.PixelRGB(x, y);
            bgr.push_back(static_cast<std::uint8_t>(rgb));
            bgr.push_back(static_cast<std::uint8_t>(rgb >> 8));
            bgr.push_back(static_cast<std::uint8_t>(rgb >> 16));
        }
    }
    return bgr;
}

struct Recording {
    std::vector<std::unique_ptr<TBitmap>> frames;
};

Recording Record(const std::string& path, int width, int height, TPixelFormat format, int count,
                 const TAVILimits& limits = {}, std::uint32_t announced = 0) {
    Recording recording;
    for (int i = 0; i < count; ++i) recording.frames.push_back(MakeFrame(width, height, format, i));
    TAVICreator writer(limits);
    EXPECT_TRUE(writer.BeginFile(path, 40, 10000, recording.frames[0].get(), announced));
    for (auto& frame : recording.frames) EXPECT_TRUE(writer.AddBitmap(frame.get()));
    EXPECT_TRUE(writer.EndFile(false));
    return recording;
}

void ExpectPlayerSeesEveryFrame(const std::string& path, const Recording& recording) {
    const TBitmap& first = *recording.frames[0];
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value()) << "FFmpeg cannot open " << path;
    EXPECT_EQ(facts->codec, "rawvideo");
    EXPECT_EQ(facts->width, first.Width());
    EXPECT_EQ(facts->height, first.Height());
    EXPECT_EQ(facts->frames, static_cast<int>(recording.frames.size()));
    EXPECT_DOUBLE_EQ(facts->fps, 25.0);
    auto decoded = DecodeAviFramesBgr(path, first.Width(), first.Height());
    ASSERT_EQ(decoded.size(), recording.frames.size());
    for (std::size_t i = 0; i < decoded.size(); ++i)
        EXPECT_EQ(decoded[i], ShownPixels(*recording.frames[i])) << "frame " << i;
}

struct FormatCase {
    const char* name;
    int width, height;
    TPixelFormat format;
};

class PlayerReadsTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PlayerReadsTest, EveryFrameDecodesToTheGivenPixels) {
    const FormatCase& c = GetParam();
    TempFolder folder;
    std::string path = folder.File("movie.avi");
    Recording recording = Record(path, c.width, c.height, c.format, 12);
    ExpectPlayerSeesEveryFrame(path, recording);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayerReadsTest,
                         ::testing::Values(FormatCase{"TrueColourWithPaddedRows", 6, 4, pf24bit},
                                           FormatCase{"TrueColourWithJunk", 120, 90, pf24bit},
                                           FormatCase{"Paletted", 10, 6, pf8bit},
                                           FormatCase{"ThirtyTwoBit", 8, 6, pf32bit}),
                         [](const auto& param) { return std::string(param.param.name); });

// Frames of 4 x 2 pixels are 32-byte chunks; five of them with their index make a 480-byte
// file, and the writer keeps room for one "JUNK" chunk (10 bytes) after the last frame and for
// the standard index (32 + 8 per frame) the first RIFF needs should the recording go on.
TEST(LongRecordingTest, FirstRiffHoldsExactlyWhatFitsAndThenContinues) {
    TempFolder folder;
    std::string plain = folder.File("plain.avi");
    Record(plain, 4, 2, pf24bit, 5);
    Bytes plainBytes = ReadWholeFile(plain);
    ASSERT_EQ(plainBytes.size(), 480u);

    std::string fits = folder.File("fits.avi");
    TAVILimits limits;
    limits.FirstRiffBytes = 562;
    Record(fits, 4, 2, pf24bit, 5, limits);
    EXPECT_EQ(ReadWholeFile(fits), plainBytes);
    Record(fits, 4, 2, pf24bit, 5, limits, 5);
    EXPECT_EQ(ReadWholeFile(fits), plainBytes) << "announced as what it is, nothing changes";

    std::string continued = folder.File("continued.avi");
    limits.FirstRiffBytes = 561;
    Recording recording = Record(continued, 4, 2, pf24bit, 5, limits);
    Bytes bytes = ReadWholeFile(continued);
    RiffFile riff = WalkRiff(bytes);
    ASSERT_TRUE(riff.wellFormed) << riff.problem;
    ASSERT_EQ(riff.parts.size(), 2u);
    EXPECT_EQ(riff.parts[1].listType, "AVIX");
    // Up to the fifth frame the first RIFF is the plain file, byte for byte; its movi list
    // ends after the fourth and its standard index (32 + 4 x 8 bytes).
    EXPECT_TRUE(std::equal(bytes.begin() + 228, bytes.begin() + 360, plainBytes.begin() + 228));
    EXPECT_EQ(CodeAt(bytes, 360), "ix00");
    EXPECT_EQ(U32At(bytes, 224), 424u - 228);
    EXPECT_EQ(U32At(bytes, 48), 4u) << "main header counts the first RIFF's frames";
    EXPECT_EQ(U32At(bytes, 140), 5u) << "stream header counts every frame";
    ExpectPlayerSeesEveryFrame(continued, recording);
}

TEST(LongRecordingTest, ContinuationPartsStayWithinTheirLimitsAndIndexEveryFrame) {
    TempFolder folder;
    std::string path = folder.File("long.avi");
    TAVILimits limits;
    limits.FirstRiffBytes = 20000;
    limits.ExtensionRiffBytes = 10000;
    const int frameCount = 120;
    Recording recording = Record(path, 16, 8, pf24bit, frameCount, limits);
    Bytes bytes = ReadWholeFile(path);
    RiffFile riff = WalkRiff(bytes);
    ASSERT_TRUE(riff.wellFormed) << riff.problem;
    ASSERT_GE(riff.parts.size(), 4u);

    const RiffChunk& first = riff.parts[0];
    EXPECT_EQ(first.listType, "AVI ");
    EXPECT_LE(first.End(), 20000u);
    const RiffChunk* idx1 = first.Child("idx1");
    ASSERT_NE(idx1, nullptr);
    std::uint32_t firstFrames = idx1->size / 16;
    EXPECT_EQ(U32At(bytes, 48), firstFrames);
    EXPECT_EQ(U32At(bytes, 140), static_cast<std::uint32_t>(frameCount));

    std::uint32_t indexed = firstFrames;
    for (std::size_t p = 1; p < riff.parts.size(); ++p) {
        const RiffChunk& part = riff.parts[p];
        EXPECT_EQ(part.code, "RIFF");
        EXPECT_EQ(part.listType, "AVIX");
        EXPECT_LE(part.End() - part.offset, 10000u);
        const RiffChunk* movi = part.Child("movi");
        ASSERT_NE(movi, nullptr);
        const RiffChunk* ix = movi->Child("ix00");
        ASSERT_NE(ix, nullptr) << "part " << p;
        std::uint64_t at = ix->DataOffset();
        EXPECT_EQ(U16At(bytes, at), 2u);
        EXPECT_EQ(bytes[at + 3], 1u);
        std::uint32_t entries = U32At(bytes, at + 4);
        EXPECT_EQ(CodeAt(bytes, at + 8), "00db");
        std::uint64_t base = U64At(bytes, at + 12);
        EXPECT_EQ(base, part.offset);
        for (std::uint32_t e = 0; e < entries; ++e) {
            std::uint64_t data = base + U32At(bytes, at + 24 + 8 * e);
            std::uint32_t size = U32At(bytes, at + 28 + 8 * e);
            ASSERT_EQ(CodeAt(bytes, data - 8), "00db");
            ASSERT_EQ(size, 384u);
            const TBitmap& frame = *recording.frames[indexed + e];
            EXPECT_TRUE(std::equal(frame.Bits(), frame.Bits() + size, bytes.begin() + data));
        }
        indexed += entries;
    }
    EXPECT_EQ(indexed, static_cast<std::uint32_t>(frameCount));
    ExpectPlayerSeesEveryFrame(path, recording);
}

// Where a reader that follows the stream's super index finds each frame's data: "indx" in the
// stream list points at one "ix00" chunk per RIFF part, whose entries give each frame's data
// relative to the part's base offset. Empty when the file has no super index.
struct IndexedFrame {
    std::uint64_t data;
    std::uint32_t size;
};
std::vector<IndexedFrame> FramesThroughSuperIndex(const Bytes& bytes, const RiffFile& riff,
                                                  std::uint32_t& partsListed) {
    std::vector<IndexedFrame> frames;
    const RiffChunk* hdrl = riff.parts[0].Child("hdrl");
    const RiffChunk* strl = hdrl ? hdrl->Child("strl") : nullptr;
    const RiffChunk* indx = strl ? strl->Child("indx") : nullptr;
    partsListed = 0;
    if (indx == nullptr) return frames;
    std::uint64_t at = indx->DataOffset();
    EXPECT_EQ(U16At(bytes, at), 4u) << "longs per entry";
    EXPECT_EQ(bytes[at + 3], 0u) << "an index of indexes";
    EXPECT_EQ(CodeAt(bytes, at + 8), "00db");
    partsListed = U32At(bytes, at + 4);
    EXPECT_LE(24 + 16 * std::uint64_t{partsListed}, indx->size);
    for (std::uint32_t p = 0; p < partsListed; ++p) {
        std::uint64_t entry = at + 24 + 16 * p;
        std::uint64_t ix = U64At(bytes, entry);
        EXPECT_EQ(CodeAt(bytes, ix), "ix00") << "part " << p;
        EXPECT_EQ(U32At(bytes, entry + 8), U32At(bytes, ix + 4) + 8) << "part " << p;
        std::uint32_t count = U32At(bytes, ix + 12);
        EXPECT_EQ(U32At(bytes, entry + 12), count) << "part " << p;
        std::uint64_t base = U64At(bytes, ix + 20);
        for (std::uint32_t e = 0; e < count; ++e)
            frames.push_back({base + U32At(bytes, ix + 32 + 8 * e), U32At(bytes, ix + 36 + 8 * e)});
    }
    return frames;
}

// Frames of 96 x 72 pixels are 20744-byte chunks, each followed by a "JUNK" chunk. With the
// first RIFF cut at 1.5 MB and the further parts at 200 kB, 150 frames make ten RIFF parts;
// every reader must find all of them, whether the recording was announced (room kept in the
// headers), not announced, or announced too short (room made at the end).
struct AnnouncedCase {
    const char* name;
    int frames;
    std::uint32_t announced;
};

class OpenDmlRecordingTest : public ::testing::TestWithParam<AnnouncedCase> {};

TEST_P(OpenDmlRecordingTest, EveryReaderFindsEveryFrame) {
    const AnnouncedCase& c = GetParam();
    TempFolder folder;
    std::string path = folder.File("long.avi");
    TAVILimits limits;
    limits.FirstRiffBytes = 1500000;
    limits.ExtensionRiffBytes = 200000;
    Recording recording = Record(path, 96, 72, pf24bit, c.frames, limits, c.announced);
    Bytes bytes = ReadWholeFile(path);
    RiffFile riff = WalkRiff(bytes);
    ASSERT_TRUE(riff.wellFormed) << riff.problem;
    const std::uint32_t frameCount = static_cast<std::uint32_t>(c.frames);
    const std::uint32_t frameBytes = 96 * 72 * 3;
    auto expectFrameAt = [&](std::uint64_t data, std::uint32_t size, std::uint32_t i) {
        ASSERT_EQ(CodeAt(bytes, data - 8), "00db") << "frame " << i;
        ASSERT_EQ(size, frameBytes) << "frame " << i;
        const TBitmap& frame = *recording.frames[i];
        EXPECT_TRUE(std::equal(frame.Bits(), frame.Bits() + size, bytes.begin() + data))
            << "frame " << i;
    };

    // Readers of plain AVI files: the first RIFF's "idx1", with absolute offsets.
    const RiffChunk* idx1 = riff.parts[0].Child("idx1");
    ASSERT_NE(idx1, nullptr);
    std::uint32_t firstFrames = idx1->size / 16;
    EXPECT_EQ(U32At(bytes, 48), firstFrames);
    EXPECT_EQ(U32At(bytes, 140), frameCount);
    for (std::uint32_t i = 0; i < firstFrames; ++i)
        expectFrameAt(U32At(bytes, idx1->DataOffset() + 16 * i + 8) + 8,
                      U32At(bytes, idx1->DataOffset() + 16 * i + 12), i);

    // OpenDML readers: the super index and the extended header's total.
    std::uint32_t partsListed = 0;
    std::vector<IndexedFrame> indexed = FramesThroughSuperIndex(bytes, riff, partsListed);
    if (riff.parts.size() > 1) {
        EXPECT_EQ(partsListed, riff.parts.size());
        ASSERT_EQ(indexed.size(), frameCount);
        for (std::uint32_t i = 0; i < frameCount; ++i)
            expectFrameAt(indexed[i].data, indexed[i].size, i);
        const RiffChunk* odml = riff.parts[0].Child("hdrl")->Child("odml");
        ASSERT_NE(odml, nullptr);
        ASSERT_NE(odml->Child("dmlh"), nullptr);
        EXPECT_EQ(U32At(bytes, odml->Child("dmlh")->DataOffset()), frameCount);
    } else {
        EXPECT_EQ(firstFrames, frameCount);
    }

    // The players' own readers.
    ExpectPlayerSeesEveryFrame(path, recording);
    EXPECT_EQ(MediaInfoFrameCount(path), std::optional<long>(c.frames));
    std::optional<double> seconds = DiscoveredDurationSeconds(path);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_NEAR(*seconds, c.frames / 25.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Announcements, OpenDmlRecordingTest,
                         ::testing::Values(AnnouncedCase{"Announced", 150, 150},
                                           AnnouncedCase{"NotAnnounced", 150, 0},
                                           AnnouncedCase{"AnnouncedTooShort", 150, 90},
                                           AnnouncedCase{"AnnouncedLongButStoppedEarly", 20, 150}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LongRecordingTest, FrameLargerThanAContinuationPartDiscardsTheFile) {
    TempFolder folder;
    std::string path = folder.File("huge.avi");
    TAVILimits limits;
    limits.FirstRiffBytes = 1000;
    limits.ExtensionRiffBytes = 400;
    auto frame = MakeFrame(16, 8, pf24bit, 1);
    TAVICreator writer(limits);
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    EXPECT_TRUE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.EndFile(false));
}

}  // namespace
