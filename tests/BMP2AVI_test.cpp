// The direct writer's files, byte for byte, and its behaviour at the edges: refused sizes,
// "JUNK" spacing, empty and zero-frame-time recordings, restarts and unreadable bitmaps.
#include "BMP2AVI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/WinServices.h"
#include "support/RiffWalk.h"
#include "support/TempFolder.h"

namespace {

using tesmarin::test::CodeAt;
using tesmarin::test::ReadWholeFile;
using tesmarin::test::TempFolder;
using tesmarin::test::U32At;
using Bytes = std::vector<std::uint8_t>;

// Fills every byte of the image, row padding included, with i*7 + seed*31 + 1 cut to a byte.
// Frames with different seeds therefore differ, and PixelsOf can compare them with the file.
std::unique_ptr<TBitmap> MakeFrame(int width, int height, TPixelFormat format, int seed) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    for (std::size_t i = 0; i < bitmap->ImageSize(); ++i)
        bitmap->Bits()[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + 1);
    return bitmap;
}

// Copies the raw image bytes, row padding included, which is what a frame chunk is expected to
// hold after its 8-byte header.
Bytes PixelsOf(const TBitmap& bitmap) {
    return Bytes(bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize());
}

// Assembles expected file bytes in the order they are appended, with numbers written little-endian
// as the RIFF layout stores them.
class ByteBuilder {
  public:
    // The array reference accepts only four-character literals, and the terminating zero is not
    // copied.
    ByteBuilder& Code(const char (&text)[5]) {
        bytes_.insert(bytes_.end(), text, text + 4);
        return *this;
    }
    ByteBuilder& U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    ByteBuilder& U16(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    ByteBuilder& Append(const Bytes& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    const Bytes& Get() const { return bytes_; }

  private:
    Bytes bytes_;
};

// Values the writer fills in once frames are known. All zero is what the no-frame and
// zero-frame-time cases expect.
struct HeaderCounts {
    std::uint32_t riffSize = 0;
    std::uint32_t hdrlSize = 0;
    std::uint32_t maxBytesPerSec = 0;
    std::uint32_t totalFrames = 0;
};

// File bytes 0..219 of a recording of 24-bit frames, built from the published layout.
Bytes HeadersOf24Bit(int width, int height, std::uint32_t frameTime, const HeaderCounts& counts) {
    // Rows are padded to four bytes. A width of 4 gives 12-byte rows, so 24 bytes at height 2. A
    // width of 1646 gives 4938, padded to 4940.
    std::uint32_t imageSize = ((width * 3 + 3) / 4 * 4) * height;
    ByteBuilder b;
    b.Code("RIFF").U32(counts.riffSize).Code("AVI ");
    b.Code("LIST").U32(counts.hdrlSize).Code("hdrl");
    // The period in microseconds is frameTime * 1000, so frameTime counts milliseconds: 40 gives
    // 40000.
    b.Code("avih").U32(56).U32(frameTime * 1000).U32(counts.maxBytesPerSec).U32(0).U32(0x10010);
    b.U32(counts.totalFrames).U32(0).U32(1).U32(0).U32(width).U32(height);
    b.U32(0).U32(0).U32(0).U32(0);
    // The strl list is fixed at 124 bytes: 4 for "strl", 72 for the strh chunk and 48 for the strf
    // chunk with its 40-byte bitmap header.
    b.Code("LIST").U32(124).Code("strl");
    b.Code("strh").U32(64).Code("vids").U32(0).U32(0).U16(0).U16(0).U32(0);
    // Scale frameTime over rate 1000 gives 1000 / 40 = 25 frames per second for the 40 used
    // throughout. The 10000 matches the value every test passes to BeginFile.
    b.U32(frameTime).U32(1000).U32(0).U32(counts.totalFrames).U32(0).U32(10000).U32(0);
    b.U32(0).U32(0).U32(0).U32(0);
    b.Code("strf").U32(40);
    b.U32(40).U32(width).U32(height).U16(1).U16(24).U32(0).U32(imageSize);
    b.U32(0).U32(0).U32(0).U32(0);
    return b.Get();
}

class DirectWriterTest : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string path = folder.File("out.avi");
};

// The headers end at 220 and the movi list header fills 220..231. Two 32-byte chunks sit at 232
// and 264, then idx1 follows with two 16-byte entries. So movi is 4 + 2*32 = 68, RIFF is 336 - 8 =
// 328, and bytes per second are 32 * 25 = 800.
TEST_F(DirectWriterTest, TwoSmallFramesGiveThePublishedFileByteForByte) {
    auto first = MakeFrame(4, 2, pf24bit, 1);
    auto second = MakeFrame(4, 2, pf24bit, 2);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, first.get()));
    ASSERT_TRUE(writer.AddBitmap(first.get()));
    ASSERT_TRUE(writer.AddBitmap(second.get()));
    ASSERT_TRUE(writer.EndFile(false));

    ByteBuilder expected;
    expected.Append(HeadersOf24Bit(4, 2, 40, {328, 200, 800, 2}));
    expected.Code("LIST").U32(68).Code("movi");
    expected.Code("00db").U32(24).Append(PixelsOf(*first));
    expected.Code("00db").U32(24).Append(PixelsOf(*second));
    expected.Code("idx1").U32(32);
    // Index offsets are absolute file positions of each chunk header, and every entry carries
    // 0x10.
    expected.Code("00db").U32(0x10).U32(232).U32(24);
    expected.Code("00db").U32(0x10).U32(264).U32(24);
    EXPECT_EQ(ReadWholeFile(path), expected.Get());
}

// An exact rate changes only the frame period (rounded to whole microseconds), the rate and
// scale, and the bytes per second it gives: 29.97 frames per second as 959/32.
TEST_F(DirectWriterTest, ExactRateIsWrittenAsRateAndScale) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFileAtRate(path, TStreamRate{959, 32}, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    Bytes expected = HeadersOf24Bit(4, 2, 40, {328, 200, 0, 2});
    // Overwrites little-endian values in place. Offset 32 is the avih period, 36 its bytes per
    // second, and 128 and 132 the strh scale and rate.
    auto put = [&expected](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(32, 33368);  // 1e6 * 32 / 959 = 33368.09
    put(36, 959);    // 32 bytes a frame, its chunk header included, * 959 / 32
    put(128, 32);
    put(132, 959);
    Bytes file = ReadWholeFile(path);
    // Only the headers are compared, since the frame and index layout is the same as at 40 ms.
    ASSERT_GE(file.size(), expected.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // A zero rate is refused before anything is created on disk.
    EXPECT_FALSE(
        TAVICreator().BeginFileAtRate(folder.File("zero.avi"), TStreamRate{0, 1}, 0, frame.get()));
    EXPECT_FALSE(std::filesystem::exists(folder.File("zero.avi")));
}

// At 100x100 and 24 bits, rows are 300 bytes and the image 30000, so each chunk is 30008 bytes
// plus a 10-byte JUNK chunk. The chunks land at 232, 232 + 30018 = 30250 and 60268.
TEST_F(DirectWriterTest, LargeFramesAreEachFollowedByJunkAndIndexedAbsolutely) {
    TAVICreator writer;
    std::vector<std::unique_ptr<TBitmap>> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(MakeFrame(100, 100, pf24bit, i));
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frames[0].get()));
    for (auto& frame : frames) ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    Bytes file = ReadWholeFile(path);
    // The third junk ends at 60268 + 30018 = 90286, where idx1 starts. That gives 90286 + 8 + 48 =
    // 90342 bytes, a RIFF size of 90334 and a movi size of 90286 - 228 = 90058.
    ASSERT_EQ(file.size(), 90342u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 220),
              HeadersOf24Bit(100, 100, 40, {90334, 200, 750200, 3}));
    EXPECT_EQ(U32At(file, 224), 90058u);
    const std::uint32_t chunks[] = {232, 30250, 60268};
    for (int i = 0; i < 3; ++i) {
        std::uint32_t at = chunks[i];
        EXPECT_EQ(CodeAt(file, at), "00db");
        EXPECT_EQ(U32At(file, at + 4), 30000u);
        EXPECT_EQ(Bytes(file.begin() + at + 8, file.begin() + at + 30008), PixelsOf(*frames[i]));
        std::uint32_t junk = at + 30008;
        EXPECT_EQ(CodeAt(file, junk), "JUNK");
        // Size 1, with a zero data byte and a zero pad byte, keeps the next chunk on an even
        // offset.
        EXPECT_EQ(U32At(file, junk + 4), 1u);
        EXPECT_EQ(file[junk + 8], 0);
        EXPECT_EQ(file[junk + 9], 0);
        // Entries begin after the 8-byte idx1 header at 90286 and take 16 bytes each. Their
        // offsets point at the frame chunks, never at the junk.
        std::uint32_t entry = 90286 + 8 + 16 * i;
        EXPECT_EQ(CodeAt(file, entry), "00db");
        EXPECT_EQ(U32At(file, entry + 4), 0x10u);
        EXPECT_EQ(U32At(file, entry + 8), at);
        EXPECT_EQ(U32At(file, entry + 12), 30000u);
    }
    EXPECT_EQ(CodeAt(file, 90286), "idx1");
    EXPECT_EQ(U32At(file, 90290), 48u);
}

// With no frames, EndFile writes no idx1. The header sizes and counts stay at the zeros written
// when the file was begun, and only the movi size, 4, is filled in.
TEST_F(DirectWriterTest, RecordingWithoutFramesKeepsTheBeginValues) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    ByteBuilder expected;
    expected.Append(HeadersOf24Bit(4, 2, 40, {}));
    expected.Code("LIST").U32(4).Code("movi");
    EXPECT_EQ(ReadWholeFile(path), expected.Get());
}

TEST_F(DirectWriterTest, ZeroFrameTimeWritesFramesButLeavesTheHeadersAsBegun) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 0, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    Bytes file = ReadWholeFile(path);
    // 232 bytes of headers, one 32-byte frame chunk and a 24-byte idx1 holding one entry.
    ASSERT_EQ(file.size(), 232u + 32 + 24);
    // A frame time of 0 leaves period, scale and counts at zero. The movi size 36 = 4 + 32 and the
    // index are still written.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 220), HeadersOf24Bit(4, 2, 0, {}));
    EXPECT_EQ(U32At(file, 224), 36u);
    EXPECT_EQ(CodeAt(file, 264), "idx1");
    EXPECT_EQ(U32At(file, 264 + 16), 232u);
}

// Frame images are multiples of 8 bytes here (rows of 4n bytes, even heights), so the growth
// that follows 20000 is 20008.
struct JunkCase {
    // Used as the suffix of each instantiated test's name by the generator lambda below.
    const char* name;
    int width, height, frames;
    std::vector<std::uint32_t> junkAfterFrame;  // 1 where a "JUNK" chunk follows that frame
};

class JunkSpacingTest : public DirectWriterTest, public ::testing::WithParamInterface<JunkCase> {};

// Walks chunk by chunk from 232, stepping over each frame by its stored size and over a JUNK chunk
// by 10 bytes. Junk in the wrong place therefore shows up as a wrong code.
TEST_P(JunkSpacingTest, JunkFollowsAFrameOnlyPastTwentyThousandBytes) {
    const JunkCase& c = GetParam();
    auto frame = MakeFrame(c.width, c.height, pf24bit, 3);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    for (int i = 0; i < c.frames; ++i) ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    Bytes file = ReadWholeFile(path);
    std::uint64_t at = 232;
    for (int i = 0; i < c.frames; ++i) {
        ASSERT_EQ(CodeAt(file, at), "00db") << "frame " << i;
        at += 8 + U32At(file, at + 4);
        bool junk = CodeAt(file, at) == "JUNK";
        EXPECT_EQ(junk, c.junkAfterFrame[i] == 1) << "after frame " << i << " at " << at;
        if (junk) at += 10;
    }
    EXPECT_EQ(CodeAt(file, at), "idx1");
}

// Growth is counted from the start of the file, and after a JUNK chunk from its end. 1646x4 ends
// at 232 + 8 + 19760 = 20000, so no junk; 3294x2 ends at 20008, so junk. 3332x2 chunks of 20000
// bytes end at 20232 (junk, to 20242), 40242 (growth 20000, none) and 60242 (junk). 50x50 chunks
// of 7608 bytes end at 7840, 15448 and 23056 (junk).
INSTANTIATE_TEST_SUITE_P(
    Boundaries, JunkSpacingTest,
    ::testing::Values(JunkCase{"FirstFrameEndsAt20000", 1646, 4, 1, {0}},
                      JunkCase{"FirstFrameEndsAt20008", 3294, 2, 1, {1}},
                      JunkCase{"GrowthOfExactly20000AfterJunk", 3332, 2, 3, {1, 0, 1}},
                      JunkCase{"SmallFramesAddUpPast20000", 50, 50, 4, {0, 0, 1, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

struct RefusedCase {
    const char* name;
    int width, height;
};

class RefusedSizeTest : public DirectWriterTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

// Each size is refused by BeginFile and leaves the writer idle, so AddBitmap and EndFile fail too.
// An existing file of the same name is kept, and no new file is created.
TEST_P(RefusedSizeTest, NothingIsCreatedAndAnOlderFileStays) {
    const RefusedCase& c = GetParam();
    { std::ofstream(path) << "older file"; }
    std::unique_ptr<TBitmap> frame;
    // A negative width marks the case that passes a null bitmap.
    if (c.width >= 0) frame = MakeFrame(c.width, c.height, pf24bit, 1);
    TAVICreator writer;
    EXPECT_FALSE(writer.BeginFile(path, 40, 10000, frame.get()));
    EXPECT_FALSE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.EndFile(false));
    Bytes kept = ReadWholeFile(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "older file");

    std::string fresh = folder.File("fresh.avi");
    EXPECT_FALSE(writer.BeginFile(fresh, 40, 10000, frame.get()));
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RefusedSizeTest,
                         ::testing::Values(RefusedCase{"OddWidth", 101, 100},
                                           RefusedCase{"OddHeight", 100, 101},
                                           RefusedCase{"Empty", 0, 0},
                                           RefusedCase{"NoBitmap", -1, -1}),
                         [](const auto& param) { return std::string(param.param.name); });

// The second BeginFile finishes the first file as EndFile would. It is 336 bytes with RIFF size
// 328, a frame count of 2 at avih offset 48, and idx1 at 296.
TEST_F(DirectWriterTest, BeginningAnotherFileFinishesTheEarlierOne) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    std::string second = folder.File("second.avi");
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.BeginFile(second, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    Bytes earlier = ReadWholeFile(path);
    ASSERT_EQ(earlier.size(), 336u);
    EXPECT_EQ(U32At(earlier, 4), 328u);
    EXPECT_EQ(U32At(earlier, 48), 2u);
    EXPECT_EQ(CodeAt(earlier, 296), "idx1");
    Bytes later = ReadWholeFile(second);
    // The later file holds only the one frame added after the restart.
    ASSERT_EQ(later.size(), 232u + 32 + 24);
    EXPECT_EQ(U32At(later, 48), 1u);
}

// EndFile(true) returns false and removes the file. The idle writer afterwards must leave a new
// file of that name unchanged.
TEST_F(DirectWriterTest, DiscardDeletesAndAnIdleWriterTouchesNothing) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.EndFile(true));
    EXPECT_FALSE(std::filesystem::exists(path));

    { std::ofstream(path) << "not ours"; }
    EXPECT_FALSE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.EndFile(false));
    EXPECT_FALSE(writer.EndFile(true));
    Bytes kept = ReadWholeFile(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "not ours");
}

TEST_F(DirectWriterTest, SecondEndFileLeavesTheFinishedFileAlone) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));
    Bytes finished = ReadWholeFile(path);
    // A second EndFile reports false and does not rewrite the finished file.
    EXPECT_FALSE(writer.EndFile(false));
    EXPECT_EQ(ReadWholeFile(path), finished);
}

// An empty bitmap and a null pointer each return false without ending the recording, so the file
// still holds the two good frames in 336 bytes.
TEST_F(DirectWriterTest, UnreadableBitmapIsSkippedAndLaterFramesAreWritten) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TBitmap empty;
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.AddBitmap(&empty));
    EXPECT_FALSE(writer.AddBitmap(nullptr));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));
    Bytes file = ReadWholeFile(path);
    EXPECT_EQ(file.size(), 336u);
    EXPECT_EQ(U32At(file, 48), 2u);
}

// Any frame unlike the first fails the whole recording: the file is deleted, and later AddBitmap
// and EndFile calls fail. A width of 10 or height of 6 changes the image size (128 or 144 bytes
// against 96).
TEST_F(DirectWriterTest, FrameUnlikeTheFirstFailsTheRecording) {
    struct Unlike {
        int width, height;
        TPixelFormat format;
    };
    auto first = MakeFrame(8, 4, pf24bit, 1);
    // 6 x 4 pixels of 32 bits take as many bytes as 8 x 4 of 24 bits: only the depth differs.
    for (Unlike other : {Unlike{10, 4, pf24bit}, Unlike{8, 6, pf24bit}, Unlike{6, 4, pf32bit}}) {
        auto frame = MakeFrame(other.width, other.height, other.format, 2);
        TAVICreator writer;
        ASSERT_TRUE(writer.BeginFile(path, 40, 10000, first.get()));
        ASSERT_TRUE(writer.AddBitmap(first.get()));
        EXPECT_FALSE(writer.AddBitmap(frame.get())) << other.width << "x" << other.height;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(writer.AddBitmap(first.get()));
        EXPECT_FALSE(writer.EndFile(false));
    }
}

// Leaving scope finishes the file as EndFile(false) would. Offset 140 is the strh frame count.
TEST_F(DirectWriterTest, DestroyedWriterFinishesItsFile) {
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    {
        TAVICreator writer;
        ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
        ASSERT_TRUE(writer.AddBitmap(frame.get()));
        ASSERT_TRUE(writer.AddBitmap(frame.get()));
    }
    Bytes file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), 336u);
    EXPECT_EQ(U32At(file, 4), 328u);
    EXPECT_EQ(U32At(file, 140), 2u);
}

// Room is reserved for three entries, yet ten frames still give an idx1 of 160 bytes at 232 + 10 *
// 32 = 552. Each entry's offset field, 8 bytes in, points at 232 + 32 * i.
TEST_F(DirectWriterTest, IndexGrowsPastItsReservation) {
    TAVILimits limits;
    limits.IndexReservation = 3;
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TAVICreator writer(limits);
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    Bytes file = ReadWholeFile(path);
    std::uint64_t idx1 = 232 + 10 * 32;
    ASSERT_EQ(CodeAt(file, idx1), "idx1");
    ASSERT_EQ(U32At(file, idx1 + 4), 160u);
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(U32At(file, idx1 + 8 + 16 * i + 8), 232 + 32 * i) << "entry " << i;
    EXPECT_EQ(file.size(), idx1 + 8 + 160);
}

// 2x2 frames have 8-byte padded rows, so every chunk is 24 bytes and the last one must end exactly
// where idx1 begins.
TEST_F(DirectWriterTest, FrameBeyondAMillionIsKeptWithTheDefaultReservation) {
    auto frame = MakeFrame(2, 2, pf24bit, 1);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    const std::uint32_t frames = MaxIndexEntries + 1;
    for (std::uint32_t i = 0; i < frames; ++i) ASSERT_TRUE(writer.AddBitmap(frame.get())) << i;
    ASSERT_TRUE(writer.EndFile(false));

    Bytes file = ReadWholeFile(path);
    EXPECT_EQ(U32At(file, 48), frames);
    // idx1 is located from the end of the file, since it takes 8 + 16 bytes per frame.
    std::uint64_t idx1 = file.size() - 8 - 16 * std::uint64_t{frames};
    ASSERT_EQ(CodeAt(file, idx1), "idx1");
    std::uint64_t last = idx1 + 8 + 16 * std::uint64_t{frames - 1};
    std::uint32_t lastChunk = U32At(file, last + 8);
    EXPECT_EQ(CodeAt(file, lastChunk), "00db");
    EXPECT_EQ(lastChunk + 24, idx1) << "the last frame is the last chunk of the movi list";
}

// The three frames end at 264, 296 and 328. A beep comes from each frame ending at or past 296,
// which makes two.
TEST_F(DirectWriterTest, FramesEndingAtOrPastTheWarningPositionBeep) {
    TAVILimits limits;
    limits.WarningPosition = 296;
    auto frame = MakeFrame(4, 2, pf24bit, 1);
    TAVICreator writer(limits);
    ResetBeepHistory();
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));  // ends at 264
    EXPECT_EQ(BeepHistory().Count, 0u);
    ASSERT_TRUE(writer.AddBitmap(frame.get()));  // ends at 296
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    BeepRecord beeps = BeepHistory();
    EXPECT_EQ(beeps.Count, 2u);
    EXPECT_EQ(beeps.LastFrequency, 1500u);
    EXPECT_EQ(beeps.LastDuration, 5u);
    EXPECT_TRUE(writer.EndFile(false));
}

TEST_F(DirectWriterTest, ProcessErrorModeIsRestoredAfterEveryOperation) {
    constexpr UINT callerMode = 0x8000;
    UINT original = SetErrorMode(callerMode);
    // Frames of pfDevice format are used here, as they take the device-dependent path.
    auto frame = MakeFrame(100, 100, pfDevice, 1);
    auto other = MakeFrame(100, 100, pfDevice, 2);
    {
        TAVICreator writer;
        ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
        // SetErrorMode returns the previous mode, so getting callerMode back shows the writer left
        // the caller's mode in place after each call.
        EXPECT_EQ(SetErrorMode(callerMode), callerMode);
        ASSERT_TRUE(writer.AddBitmap(frame.get()));
        ASSERT_TRUE(writer.AddBitmap(other.get()));
        EXPECT_EQ(SetErrorMode(callerMode), callerMode);
        ASSERT_TRUE(writer.EndFile(false));
        EXPECT_EQ(SetErrorMode(callerMode), callerMode);
    }
    SetErrorMode(original);
}

// For the bitmap header size, 8-bit adds a 1024-byte colour table to the 40 bytes, 16-bit adds 12
// bytes of masks, and 32-bit is the bare 40. Compression is 0 in every case.
TEST_F(DirectWriterTest, FormatCarriesColourTablesAndMasksButAlwaysPlainRgb) {
    struct FormatCase {
        TPixelFormat format;
        std::uint32_t headerSize;
        std::uint16_t bits;
    };
    for (FormatCase c : {FormatCase{pf8bit, 40 + 1024, 8}, FormatCase{pf16bit, 52, 16},
                         FormatCase{pf32bit, 40, 32}}) {
        auto frame = MakeFrame(6, 4, c.format, 1);
        TAVICreator writer;
        ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
        ASSERT_TRUE(writer.AddBitmap(frame.get()));
        ASSERT_TRUE(writer.EndFile(false));

        Bytes file = ReadWholeFile(path);
        // Offset 92 is the strl list size, 84 + header: 4 for "strl", 72 for strh and 8 for the
        // strf chunk's own header. Offset 176 is the strf size, and 16 the hdrl size, 160 +
        // header.
        EXPECT_EQ(U32At(file, 92), 84 + c.headerSize) << c.bits;
        EXPECT_EQ(U32At(file, 176), c.headerSize);
        EXPECT_EQ(U32At(file, 16), 160 + c.headerSize);
        // Offsets 194 and 196 hold the bit count and compression of the bitmap header, which
        // starts at 180.
        EXPECT_EQ(file[194] | file[195] << 8, c.bits);
        EXPECT_EQ(U32At(file, 196), 0u) << "biCompression of " << c.bits << "-bit frames";
        // The movi list header follows the strf data, so the first chunk sits at 180 + header +
        // 12, which is 232 for 40 bytes.
        std::uint64_t chunk = 192 + c.headerSize;
        EXPECT_EQ(CodeAt(file, chunk), "00db");
        EXPECT_EQ(Bytes(file.begin() + chunk + 8, file.begin() + chunk + 8 + frame->ImageSize()),
                  PixelsOf(*frame));
    }
}

// The chunk must hold exactly the image GetDIB produces, and its header size moves the chunk as in
// the format test.
TEST_F(DirectWriterTest, DeviceDependentBitmapsAreStoredInTheirIndependentForm) {
    auto frame = MakeFrame(4, 2, pfDevice, 1);
    TAVICreator writer;
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));

    DWORD headerSize = 0;
    DWORD imageSize = 0;
    GetDIBSizes(frame->Handle(), headerSize, imageSize);
    Bytes header(headerSize);
    Bytes image(imageSize);
    ASSERT_TRUE(GetDIB(frame->Handle(), frame->Palette(), header.data(), image.data()));
    Bytes file = ReadWholeFile(path);
    std::uint64_t chunk = 192 + headerSize;
    ASSERT_EQ(U32At(file, chunk + 4), imageSize);
    EXPECT_EQ(Bytes(file.begin() + chunk + 8, file.begin() + chunk + 8 + imageSize), image);
}

}  // namespace
