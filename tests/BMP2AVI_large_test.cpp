// A real uncompressed recording past 2 GiB, read by the players users have. It writes 2.2 GB,
// so it runs only when TESMARIN_LARGE_TESTS=1 is set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "AviWriter_2.h"
#include "platform/Graphics.h"
#include "support/AviReadBack.h"
#include "support/TempFolder.h"

namespace {

using tesmarin::test::TempFolder;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// 1280 x 720 x 3 is 2,764,800 bytes, and rows of 3840 bytes need no padding to a multiple of four.
constexpr std::uint32_t kFrameBytes = kWidth * kHeight * 3;
// 800 frames give 2,211,840,000 bytes of pixels, past 2^31 = 2,147,483,648.
constexpr int kFrames = 800;  // 2.21 GB

// Little-endian reads from a file too large to hold in memory.
class FileReader {
  public:
    explicit FileReader(const std::string& path) : in_(path, std::ios::binary) {}
    // Reads `bytes` bytes at the offset and builds the value from the highest byte down, so 01 02
    // 00 00 gives 0x0201 = 513.
    std::uint64_t Le(std::uint64_t offset, int bytes) {
        unsigned char data[8] = {};
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(data), bytes);
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | data[i];
        return value;
    }
    std::uint32_t U32(std::uint64_t offset) { return static_cast<std::uint32_t>(Le(offset, 4)); }
    std::uint64_t U64(std::uint64_t offset) { return Le(offset, 8); }
    std::string Code(std::uint64_t offset) {
        char code[4] = {};
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(code, 4);
        return std::string(code, 4);
    }
    // The first child chunk with this code (or list type) in the list at offset.
    std::optional<std::uint64_t> Child(std::uint64_t list, const std::string& code) {
        // A list's size at offset 4 counts from offset 8, and its children start after the
        // four-byte list type at offset 12.
        std::uint64_t end = list + 8 + U32(list + 4);
        for (std::uint64_t at = list + 12; at + 8 <= end;) {
            std::uint32_t size = U32(at + 4);
            // A plain chunk matches by its code, such as "indx", and a LIST matches by its type,
            // such as "hdrl".
            if (Code(at) == code || (Code(at) == "LIST" && Code(at + 8) == code)) return at;
            // Chunks are padded to even length: a 5-byte chunk takes 8 + 5 + 1 = 14 bytes.
            at += 8 + std::uint64_t{size} + (size & 1);
        }
        return std::nullopt;
    }

  private:
    std::ifstream in_;
};

// The parameter says whether the frame count is announced before recording.
class LargeRecordingTest : public ::testing::TestWithParam<bool> {};

TEST_P(LargeRecordingTest, EveryPlayerReadsAllOfIt) {
    const char* enabled = std::getenv("TESMARIN_LARGE_TESTS");
    if (enabled == nullptr || std::string(enabled) != "1")
        GTEST_SKIP() << "writes 2.2 GB; set TESMARIN_LARGE_TESTS=1 to run it";
    const bool announced = GetParam();
    TempFolder folder;
    std::string path = folder.File("large.avi");
    {
        TBitmap frame;
        frame.SetPixelFormat(pf24bit);
        frame.SetSize(kWidth, kHeight);
        // Each byte takes i * 7 cut to eight bits, so frames are not blank.
        for (std::uint32_t i = 0; i < kFrameBytes; ++i)
            frame.Bits()[i] = static_cast<std::uint8_t>(i * 7);
        TAviWriter_2 writer;
        writer.filename = path;
        writer.FrameTime = 40;
        if (announced) writer.ExpectedFrames = kFrames;
        writer.BeginVideo(&frame);
        for (std::uint32_t k = 0; k < kFrames; ++k) {
            // Each frame carries its number in its first pixels, to check the order read back.
            std::memcpy(frame.Bits(), &k, sizeof k);
            writer.AddVideoFrame(frame);
        }
        writer.EndFrames();
        writer.FinishVideo();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::uint64_t fileSize = std::filesystem::file_size(path);
    EXPECT_GT(fileSize, 2200000000u);

    FileReader file(path);
    // RIFF parts one after another, to the end of the file.
    int parts = 0;
    // Each top-level part gives its size at offset 4 and its type at offset 8; the first is "AVI
    // ", the rest "AVIX", and each must end within the file.
    for (std::uint64_t at = 0; at < fileSize; ++parts) {
        ASSERT_EQ(file.Code(at), "RIFF") << "at " << at;
        EXPECT_EQ(file.Code(at + 8), parts == 0 ? "AVI " : "AVIX");
        at += 8 + std::uint64_t{file.U32(at + 4)};
        ASSERT_LE(at, fileSize);
    }
    EXPECT_EQ(parts, 2);

    // The stream's super index leads to every frame, in order.
    auto hdrl = file.Child(0, "hdrl");
    ASSERT_TRUE(hdrl);
    auto strl = file.Child(*hdrl, "strl");
    ASSERT_TRUE(strl);
    auto indx = file.Child(*strl, "indx");
    ASSERT_TRUE(indx);
    auto odml = file.Child(*hdrl, "odml");
    ASSERT_TRUE(odml);
    // The odml list header takes 12 bytes and the dmlh chunk header 8, so the total frame count
    // sits at offset 20.
    EXPECT_EQ(file.U32(*odml + 20), static_cast<std::uint32_t>(kFrames)) << "dmlh total";
    // The indx chunk header takes 8 bytes, and the entry count follows the data's first four
    // bytes, at offset 12.
    std::uint32_t listed = file.U32(*indx + 12);
    EXPECT_EQ(listed, static_cast<std::uint32_t>(parts));
    std::uint32_t next = 0;
    for (std::uint32_t p = 0; p < listed; ++p) {
        // Super index entries start 24 bytes into the data, 32 from the chunk, 16 bytes each, led
        // by the 64-bit offset of one part's ix00.
        std::uint64_t ix = file.U64(*indx + 32 + 16 * p);
        ASSERT_EQ(file.Code(ix), "ix00");
        // In ix00 the entry count is at offset 12, the 64-bit base at 20, and the 8-byte entries
        // from 32, each giving a data offset relative to the base.
        std::uint32_t count = file.U32(ix + 12);
        std::uint64_t base = file.U64(ix + 20);
        for (std::uint32_t e = 0; e < count; ++e, ++next) {
            std::uint64_t data = base + file.U32(ix + 32 + 8 * e);
            // An entry points past the chunk header, so the "00db" code lies 8 bytes before the
            // data and the size 4 bytes before.
            ASSERT_EQ(file.Code(data - 8), "00db");
            ASSERT_EQ(file.U32(data - 4), kFrameBytes);
            ASSERT_EQ(file.U32(data), next) << "frame " << next;
        }
    }
    EXPECT_EQ(next, static_cast<std::uint32_t>(kFrames));

    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, kFrames);
    EXPECT_EQ(facts->width, kWidth);
    EXPECT_EQ(MediaInfoFrameCount(path), std::optional<long>(kFrames));
    std::optional<double> seconds = DiscoveredDurationSeconds(path);
    ASSERT_TRUE(seconds.has_value());
    // 800 frames at 40 ms each last 32 seconds, that is 800 / 25.
    EXPECT_NEAR(*seconds, kFrames / 25.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Announcement, LargeRecordingTest, ::testing::Bool(),
                         [](const auto& param) {
                             return std::string(param.param ? "Announced" : "NotAnnounced");
                         });

}  // namespace
