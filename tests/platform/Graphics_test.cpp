/*
 * Checks the bitmap layer against Windows-style bitmap queries and drawing. Each pixel format's
 * sizes, header and DIBSECTION must agree with the TBitmap's own stride and bits. Rows are stored
 * bottom-up in blue-green-red order, stale handles are refused, and pooled pixel memory comes back
 * zeroed. Colours round-trip within a tolerance, and Canvas copy, draw and stretch map pixels to
 * the expected places.
 */
#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/WinServices.h"

namespace {

std::unique_ptr<TBitmap> MakeBitmap(TPixelFormat format, int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    return bitmap;
}

// Each column x of each row y gets a colour that tells both back.
std::uint32_t Marker(int x, int y) {
    return (static_cast<std::uint32_t>(x) << 8) | (y & 0xFF);
}

struct FormatCase {
    TPixelFormat format;
    int width;
    DWORD headerSize;  // header plus colour table or masks
    // Each row is padded to a multiple of 4 bytes. For example, 33 one-bit pixels need 5 bytes,
    // padded to 8, and 3 24-bit pixels need 9 bytes, padded to 12.
    DWORD stride;
};

class DibQueryTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DibQueryTest, SizesHeaderAndSectionAgree) {
    const FormatCase& c = GetParam();
    auto bitmap = MakeBitmap(c.format, c.width, 3);
    DWORD headerSize = 0, imageSize = 0;
    GetDIBSizes(bitmap->Handle(), headerSize, imageSize);
    EXPECT_EQ(headerSize, c.headerSize);
    EXPECT_EQ(imageSize, c.stride * 3);

    std::vector<std::uint8_t> info(headerSize), bits(imageSize);
    ASSERT_TRUE(GetDIB(bitmap->Handle(), bitmap->Palette(), info.data(), bits.data()));
    BITMAPINFOHEADER header;
    std::memcpy(&header, info.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, c.width);
    EXPECT_EQ(header.biHeight, 3);  // positive: bottom-up rows
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, BitsPerPixelOf(c.format));
    EXPECT_EQ(header.biSizeImage, imageSize);

    DIBSECTION section{};
    ASSERT_EQ(GetObjectA(bitmap->Handle(), sizeof section, &section), int(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, bitmap->Bits());
    EXPECT_EQ(section.dsBm.bmWidthBytes, LONG(c.stride));
    EXPECT_EQ(std::memcmp(&section.dsBmih, &header, sizeof header), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, DibQueryTest,
    ::testing::Values(FormatCase{pf1bit, 33, 48, 8}, FormatCase{pf4bit, 9, 104, 8},
                      FormatCase{pf8bit, 5, 1064, 8}, FormatCase{pf15bit, 3, 40, 8},
                      FormatCase{pf16bit, 3, 52, 8}, FormatCase{pf24bit, 3, 40, 12},
                      FormatCase{pf24bit, 4, 40, 12}, FormatCase{pf32bit, 3, 40, 12}));

TEST(BitmapTest, RowsAreStoredBottomUp) {
    auto bitmap = MakeBitmap(pf24bit, 2, 3);
    bitmap->SetPixelRGB(0, 0, 0x112233);  // top-left
    const std::uint8_t* bottomRowFirst = bitmap->Bits();
    // With 3 rows, the top row starts two strides past Bits(), which points at the bottom row.
    const std::uint8_t* topRow = bottomRowFirst + 2 * bitmap->Stride();
    EXPECT_EQ(topRow, bitmap->ScanLine(0));
    EXPECT_EQ(topRow[0], 0x33);  // blue first
    EXPECT_EQ(topRow[2], 0x11);
}

TEST(BitmapTest, QueriesRefuseEmptyAndUnknownHandles) {
    TBitmap empty;
    EXPECT_EQ(empty.Handle(), nullptr);
    DIBSECTION section{};
    EXPECT_EQ(GetObjectA(empty.Handle(), sizeof section, &section), 0);
    HBITMAP stale;
    {
        auto gone = MakeBitmap(pf24bit, 4, 4);
        stale = gone->Handle();
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetObjectA(stale, sizeof section, &section), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Both outputs start at 1 so the test can see that GetDIBSizes zeroes them for a stale handle.
    DWORD headerSize = 1, imageSize = 1;
    GetDIBSizes(stale, headerSize, imageSize);
    EXPECT_EQ(headerSize, 0u);
    EXPECT_EQ(imageSize, 0u);
}

TEST(BitmapTest, DeviceBitmapHasNoSection) {
    auto bitmap = MakeBitmap(pfDevice, 4, 4);
    DIBSECTION section{};
    // A device bitmap fills only the BITMAP part, so the returned size is sizeof(BITMAP) and there
    // are no bits to point at.
    EXPECT_EQ(GetObjectA(bitmap->Handle(), sizeof section, &section), int(sizeof(BITMAP)));
    EXPECT_EQ(section.dsBm.bmBits, nullptr);
    EXPECT_EQ(section.dsBmih.biSizeImage, 0u);
}

TEST(BitmapTest, RecycledPixelMemoryStartsBlack) {
    std::uint8_t* first;
    {
        auto bitmap = MakeBitmap(pf24bit, 64, 64);
        first = bitmap->Bits();
        std::memset(first, 0xAB, bitmap->ImageSize());
    }
    auto again = MakeBitmap(pf24bit, 64, 64);
    // Pixel memory is pooled, so a bitmap of the same size gets the block that was just released.
    // That block must be zeroed even though it was filled with 0xAB.
    EXPECT_EQ(again->Bits(), first);  // same block, handed back by the pool
    for (std::size_t i = 0; i < again->ImageSize(); ++i) ASSERT_EQ(again->Bits()[i], 0) << i;
}

TEST(BitmapTest, PixelsRoundTripThroughEveryFormat) {
    const std::uint32_t colors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    for (TPixelFormat format : {pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        auto bitmap = MakeBitmap(format, 6, 1);
        for (int x = 0; x < 6; ++x) bitmap->SetPixelRGB(x, 0, colors[x]);
        for (int x = 0; x < 6; ++x) {
            std::uint32_t got = bitmap->PixelRGB(x, 0);
            for (int shift : {0, 8, 16}) {
                int want = (colors[x] >> shift) & 0xFF, have = (got >> shift) & 0xFF;
                // A tolerance of 8 per channel allows for 5-bit channels, which drop the low three
                // bits, and for colour-table formats matching the nearest entry.
                EXPECT_NEAR(have, want, 8) << "format " << int(format) << " x " << x;
            }
        }
    }
}

TEST(CanvasTest, CentringWiderSourceCutsBothSides) {
    auto source = MakeBitmap(pf24bit, 550, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 550; ++x) source->SetPixelRGB(x, y, Marker(x, y));
    auto frame = MakeBitmap(pf24bit, 544, 4);
    // A negative offset of -3 puts source column 3 at frame column 0, and column 546 at frame
    // column 543.
    int dx = (544 - 550) / 2;  // truncates toward zero: -3
    frame->Canvas().FillRect(frame->Canvas().ClipRect());
    frame->Canvas().CopyRect(Rect(dx, 0, dx + 550, 4), source->Canvas(), Rect(0, 0, 550, 4));
    EXPECT_EQ(frame->PixelRGB(0, 0), Marker(3, 0));
    EXPECT_EQ(frame->PixelRGB(543, 3), Marker(546, 3));
}

TEST(CanvasTest, CentringNarrowerSourceLeavesBlackMargins) {
    auto source = MakeBitmap(pf32bit, 540, 2);
    source->Canvas().BrushColor = clWhite;
    source->Canvas().FillRect(source->Canvas().ClipRect());
    auto frame = MakeBitmap(pf24bit, 544, 2);
    frame->Canvas().BrushColor = clBlack;
    frame->Canvas().FillRect(frame->Canvas().ClipRect());
    // The 540-pixel source drawn at x = 2 covers columns 2..541, leaving two black columns on each
    // side.
    frame->Canvas().Draw(2, 0, *source);
    for (int x : {0, 1, 542, 543}) EXPECT_EQ(frame->PixelRGB(x, 1), 0u) << x;
    for (int x : {2, 300, 541}) EXPECT_EQ(frame->PixelRGB(x, 1), 0xFFFFFFu) << x;
}

TEST(CanvasTest, StretchFillsTheWholeRectangle) {
    auto source = MakeBitmap(pf24bit, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source->SetPixelRGB(x, y, 0x080808 * (1 + x + 3 * y));
    auto frame = MakeBitmap(pf15bit, 6, 4);
    // The stretch is exactly 2x in each direction, so every source pixel becomes a 2x2 block. Only
    // the low byte is compared, with a small tolerance, because the frame is 15-bit.
    frame->Canvas().StretchDraw(Rect(0, 0, 6, 4), *source);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_NEAR(int(frame->PixelRGB(x, y) & 0xFF),
                        int(source->PixelRGB(x / 2, y / 2) & 0xFF), 2)
                << x << "," << y;
}

}  // namespace
