/*
 * Tests the SWF bit reader against hand-built byte arrays and against bytes written by the test
 * BitWriter. The tests cover little-endian integers and fixed point, bit fields read most
 * significant bit first, round trips of records, and failure behaviour. A read past the end gives
 * zero or empty and sets a Failed flag that stays set. Sub views are clamped to the bytes that are
 * left.
 */
#include "swf/BitReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/SwfBuilder.h"

namespace swf {
namespace {

using tesmarin::test::BitWriter;

TEST(BitReader, ReadsLittleEndianIntegersAndFixedPoint) {
    // Trace: 34 12 gives 0x1234, 78 56 34 12 gives 0x12345678 and FE FF gives -2. Fixed8 reads 80
    // 01 as 0x0180 / 256 = 1.5. Fixed16 reads 00 80 FF FF as 0xFFFF8000, which is -32768 / 65536 =
    // -0.5.
    const std::vector<std::uint8_t> bytes{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE,
                                          0xFF, 0x80, 0x01, 0x00, 0x80, 0xFF, 0xFF};
    BitReader r(bytes);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0x12345678u);
    EXPECT_EQ(r.S16(), -2);
    EXPECT_DOUBLE_EQ(r.Fixed8(), 1.5);
    EXPECT_DOUBLE_EQ(r.Fixed16(), -0.5);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Failed());
}

struct BitCase {
    std::vector<std::uint8_t> bytes;
    unsigned bits;
    bool isSigned;
    std::int64_t expected;
};

class BitFields : public ::testing::TestWithParam<BitCase> {};

TEST_P(BitFields, ReadMostSignificantBitFirst) {
    const auto& c = GetParam();
    BitReader r(c.bytes);
    // Widening both kinds of read to int64 lets one expected column hold both the unsigned
    // 0xFFFFFFFF and negative values.
    const std::int64_t value = c.isSigned ? std::int64_t{r.SB(c.bits)} : std::int64_t{r.UB(c.bits)};
    EXPECT_EQ(value, c.expected);
    EXPECT_FALSE(r.Failed());
}

// Unsigned 0b101 is 5, and as 3 signed bits it is -3. Zero bits read 0. Thirty-two bits cover the
// full range either way. Bytes 01 80 read as 9 bits are 000000011 = 3, which crosses a byte
// boundary. 0x7F is 127 because its top bit is clear.
INSTANTIATE_TEST_SUITE_P(Table, BitFields,
                         ::testing::Values(BitCase{{0b10100000}, 3, false, 5},
                                           BitCase{{0b10100000}, 3, true, -3},
                                           BitCase{{0x00}, 0, true, 0},
                                           BitCase{{0xFF, 0xFF, 0xFF, 0xFF}, 32, false, 0xFFFFFFFF},
                                           BitCase{{0xFF, 0xFF, 0xFF, 0xFF}, 32, true, -1},
                                           BitCase{{0x80, 0x00, 0x00, 0x00}, 32, true, INT32_MIN},
                                           BitCase{{0x01, 0x80}, 9, false, 3},
                                           BitCase{{0x7F}, 8, true, 127}));

// Each record is written with the test writer and must be read back identical and in order, and
// the reader must end exactly at the last byte.
TEST(BitReader, RecordsRoundTripThroughTheTestWriter) {
    BitWriter w;
    w.Rect({-20, 11000, 0, 8000});
    w.Matrix({1.5, -0.25, 0.25, 2.0, -300, 77});
    w.Cxform({128, 256, 256, 64, -10, 0, 20, 255}, true);
    w.Cxform({256, 100, 256, 256, 0, 0, 5, 0}, false);
    w.Rgba({1, 2, 3, 4});
    w.String("label");
    const auto bytes = w.Take();

    BitReader r(bytes);
    EXPECT_EQ(r.ReadRect(), (Rect{-20, 11000, 0, 8000}));
    EXPECT_EQ(r.ReadMatrix(), (Matrix{1.5, -0.25, 0.25, 2.0, -300, 77}));
    EXPECT_EQ(r.ReadCxform(true), (ColorTransform{128, 256, 256, 64, -10, 0, 20, 255}));
    EXPECT_EQ(r.ReadCxform(false), (ColorTransform{256, 100, 256, 256, 0, 0, 5, 0}));
    EXPECT_EQ(r.ReadRgba(), (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(r.ReadString(), "label");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Failed());
}

// Once a read fails, every later read of any kind gives zero or empty.
TEST(BitReader, ReadsPastTheEndGiveZeroAndSetTheFlag) {
    const std::vector<std::uint8_t> bytes{0xAB, 0xCD, 0xEF};
    // The span ends one byte early: the last byte must never be read.
    BitReader r(std::span<const std::uint8_t>(bytes).first(2));
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U16(), 0);  // one byte left: the whole read fails
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.UB(7), 0u);
    EXPECT_EQ(r.ReadRect(), Rect{});
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.Bytes(10).empty());
}

// A string with no terminating zero uses up the rest of the data, fails and gives an empty result.
TEST(BitReader, UnterminatedStringFails) {
    const std::vector<std::uint8_t> bytes{'a', 'b'};
    BitReader r(bytes);
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.Failed());
    EXPECT_TRUE(r.AtEnd());
}

// After one byte, Sub(2) covers bytes 2 and 3, so U16 gives 0x0302. With two bytes left, Sub(100)
// gives a two-byte view and marks the parent failed. A 4-byte read from that view then fails the
// view as well.
TEST(BitReader, SubIsClampedToWhatIsLeft) {
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
    BitReader r(bytes);
    r.U8();
    BitReader inner = r.Sub(2);
    EXPECT_EQ(inner.Size(), 2u);
    EXPECT_EQ(inner.U16(), 0x0302);
    EXPECT_TRUE(inner.AtEnd());
    EXPECT_FALSE(r.Failed());
    BitReader tooLong = r.Sub(100);
    EXPECT_EQ(tooLong.Size(), 2u);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(tooLong.U32(), 0u);
    EXPECT_TRUE(tooLong.Failed());
}

// A byte read after 4 bits skips the rest of the first byte instead of reading across it, so the
// result is 0x42 and not 0x04.
TEST(BitReader, ByteReadsDropAPartlyReadByte) {
    const std::vector<std::uint8_t> bytes{0xF0, 0x42};
    BitReader r(bytes);
    EXPECT_EQ(r.UB(4), 0xFu);
    EXPECT_EQ(r.U8(), 0x42);
}

// Each byte carries 7 value bits, low group first, and a set top bit means another byte follows:
// 81 01 gives 1 + 1 * 128 = 129. FF FF FF FF 0F gives 28 one-bits plus 0xF << 28, which is
// 0xFFFFFFFF, and the 07 after it is left for U8.
TEST(BitReader, EncodedU32StopsAfterFiveBytes) {
    const std::vector<std::uint8_t> bytes{0x81, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x07};
    BitReader r(bytes);
    EXPECT_EQ(r.EncodedU32(), 129u);
    EXPECT_EQ(r.EncodedU32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U8(), 7);
}

}  // namespace
}  // namespace swf
