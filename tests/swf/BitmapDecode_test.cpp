// Every bitmap format a movie can hold, built from tiny images encoded here, decoded to
// premultiplied BGRA.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "support/JpegFixture.h"
#include "support/SwfBuilder.h"
#include "swf/BitmapCharacter.h"
#include "swf/Movie.h"

namespace swf {
namespace {

using namespace tesmarin::test;

// B, G, R, A of pixel (x, y).
std::array<int, 4> Pixel(const DecodedImage& image, int x, int y) {
    // Rows are `stride` bytes apart and each pixel takes 4 bytes, so (x, y) starts at y * stride +
    // 4x.
    const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(y) * image.stride + x * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Returns true only when every channel is within `tolerance`, which gives lossy JPEG colours some
// slack.
bool Near(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
}

// The bitmap with id 1 of a movie holding the given definition tags.
std::shared_ptr<const Movie> MovieWith(const std::vector<std::pair<std::uint16_t, Bytes>>& tags) {
    // Version 10, a 200-twip square stage, 12 fps and one frame. Every given tag goes before a
    // single ShowFrame.
    SwfBuilder b(10, {0, 200, 0, 200}, 12, 1);
    for (const auto& [code, body] : tags) b.Tag(code, body, true);
    b.ShowFrame();
    b.End();
    return LoadMovie(b.Build());
}

// Gives null when id 1 is missing or is not a bitmap. Otherwise it gives whatever Image() returns,
// and UndecodableDataGivesNoImage expects that to be null for data that cannot be decoded.
const DecodedImage* ImageOf(const std::shared_ptr<const Movie>& movie) {
    const auto it = movie->dictionary.find(1);
    if (it == movie->dictionary.end() || it->second->Kind() != CharacterKind::Bitmap)
        return nullptr;
    return static_cast<const BitmapCharacter&>(*it->second).Image();
}

// Puts the little-endian character id 1 (bytes 1, 0) first, then any extra bytes, then the data.
Bytes WithId(const Bytes& data, std::initializer_list<std::uint8_t> between = {}) {
    Bytes out{1, 0};
    out.insert(out.end(), between);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A 16 x 8 JPEG: left half red, right half blue.
Bytes TinyJpeg() {
    return RedBlueJpeg(16, 8, 95);
}

// Pixels are premultiplied B, G, R, A. The left red pixel at alpha a is therefore (0, 0, a, a),
// and the right one is opaque blue.
void ExpectRedBlue(const DecodedImage* image, int alphaLeft = 255) {
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 16);
    ASSERT_EQ(image->height, 8);
    EXPECT_TRUE(Near(Pixel(*image, 2, 4), {0, 0, alphaLeft, alphaLeft}, 12));
    EXPECT_TRUE(Near(Pixel(*image, 13, 4), {255, 0, 0, 255}, 12));
}

TEST(BitmapDecode, JpegComplete) {
    ExpectRedBlue(ImageOf(MovieWith({{21, WithId(TinyJpeg())}})));
}

// The data starts with an end-of-image marker and then a start-of-image marker, FF D9 FF D8, ahead
// of the real JPEG, and it must still decode.
TEST(BitmapDecode, JpegWithErroneousHeader) {
    Bytes data{0xFF, 0xD9, 0xFF, 0xD8};
    const Bytes jpeg = TinyJpeg();
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    ExpectRedBlue(ImageOf(MovieWith({{21, WithId(data)}})));
}

// Tag 8 holds the shared tables and tag 6 holds the image without them, split the way
// SplitJpegTables splits them.
TEST(BitmapDecode, JpegWithSeparateTables) {
    const auto [tables, image] = SplitJpegTables(TinyJpeg());
    ExpectRedBlue(ImageOf(MovieWith({{8, tables}, {6, WithId(image)}})));
}

TEST(BitmapDecode, JpegWithAlphaPlaneIsPremultiplied) {
    const Bytes jpeg = TinyJpeg();
    // The left 8 columns get alpha 128 and the right 8 stay at 255.
    Bytes alpha(16 * 8, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) alpha[y * 16 + x] = 128;
    const Bytes packed = Deflate(alpha);
    const auto offset = static_cast<std::uint32_t>(jpeg.size());
    // Id 1, then the JPEG's length as a 32-bit little-endian value, which marks where the zlib
    // alpha plane starts.
    Bytes body{1,
               0,
               static_cast<std::uint8_t>(offset),
               static_cast<std::uint8_t>(offset >> 8),
               static_cast<std::uint8_t>(offset >> 16),
               static_cast<std::uint8_t>(offset >> 24)};
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    body.insert(body.end(), packed.begin(), packed.end());
    // The left pixels are expected as (0, 0, 128, 128): red premultiplied by an alpha of 128.
    ExpectRedBlue(ImageOf(MovieWith({{35, body}})), 128);
}

Bytes TinyPng() {
    // 2 x 1: opaque green, half-transparent white.
    const std::uint8_t rgba[] = {0, 255, 0, 255, 255, 255, 255, 128};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only reports the size needed. The second call writes
    // into a buffer of that size.
    png_image_write_to_memory(&png, nullptr, &size, 0, rgba, 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, rgba, 0, nullptr);
    out.resize(size);
    return out;
}

Bytes TinyGif() {
    // 3 x 1 with a 4-colour palette: red, transparent (index 1), blue.
    Bytes out;
    // EGifOpen stores `out` as UserData, so each block the encoder writes is appended to that
    // vector.
    auto write = [](GifFileType* gif, const GifByteType* data, int n) {
        auto* bytes = static_cast<Bytes*>(gif->UserData);
        bytes->insert(bytes->end(), data, data + n);
        return n;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write, &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // The screen is 3 x 1 with colour resolution 2, background index 0 and the global palette
    // `map`.
    EGifPutScreenDesc(gif, 3, 1, 2, 0, map);
    const GifByteType control[4] = {1, 0, 0, 1};  // transparent colour: index 1
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    // The image covers the whole screen, is not interlaced and uses the global palette.
    EGifPutImageDesc(gif, 0, 0, 3, 1, false, nullptr);
    GifPixelType line[3] = {0, 1, 2};
    EGifPutLine(gif, line, 3);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

TEST(BitmapDecode, PngAndGifInsideJpegTags) {
    const auto pngMovie = MovieWith({{21, WithId(TinyPng())}});
    const DecodedImage* png = ImageOf(pngMovie);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(Pixel(*png, 0, 0), (std::array<int, 4>{0, 255, 0, 255}));
    // White at alpha 128 premultiplies to 128 in each channel, and a tolerance of 1 allows for
    // rounding.
    EXPECT_TRUE(Near(Pixel(*png, 1, 0), {128, 128, 128, 128}, 1));

    const auto gifMovie = MovieWith({{21, WithId(TinyGif())}});
    const DecodedImage* gif = ImageOf(gifMovie);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->width, 3);
    // Palette red is stored as B, G, R = 0, 0, 255, and the transparent index gives all zeros.
    EXPECT_EQ(Pixel(*gif, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(*gif, 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(*gif, 2, 0), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(BitmapDecode, Lossless32BitWithAndWithoutAlpha) {
    // The ARGB words are opaque red, white at alpha 0x80, fully transparent black and green at
    // alpha 0x40.
    const std::vector<std::uint32_t> argb{0xFFFF0000, 0x80FFFFFF, 0x00000000, 0x4000FF00};
    const auto opaqueMovie = MovieWith({{20, DefineBitsLosslessBody(1, 2, 2, argb, false)}});
    const DecodedImage* opaque = ImageOf(opaqueMovie);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(Pixel(*opaque, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(*opaque, 1, 0), (std::array<int, 4>{255, 255, 255, 255}));  // alpha ignored
    const auto alphaMovie = MovieWith({{36, DefineBitsLosslessBody(1, 2, 2, argb, true)}});
    const DecodedImage* alpha = ImageOf(alphaMovie);
    ASSERT_NE(alpha, nullptr);
    // White at alpha 0x80 premultiplies to 128 in every channel, and green at alpha 0x40 gives G =
    // 64 at A = 64.
    EXPECT_EQ(Pixel(*alpha, 1, 0), (std::array<int, 4>{128, 128, 128, 128}));
    EXPECT_EQ(Pixel(*alpha, 0, 1), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(*alpha, 1, 1), (std::array<int, 4>{0, 64, 0, 64}));
}

// DefineBitsLossless(2) with format 3 or 4: id, format, width, height, [table size - 1], zlib.
Bytes LosslessBody(std::uint8_t format, int width, int height, const Bytes& raw,
                   int tableSize = 0) {
    // Only format 3, colour-mapped, has the extra byte holding the palette size minus one. Every
    // other format goes straight to the compressed pixels.
    BitWriter w;
    w.U16(1);
    w.U8(format);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    if (format == 3) w.U8(static_cast<std::uint8_t>(tableSize - 1));
    w.Append(Deflate(raw));
    return w.Take();
}

TEST(BitmapDecode, ColourMappedRowsArePaddedAndBadIndicesAreTransparent) {
    // Palette: red, green (RGB); 3 x 2 image, rows padded to 4 bytes; index 7 is out of range.
    const Bytes raw{255, 0, 0, 0, 255, 0, /*row 0*/ 0, 1, 0, 9, /*row 1*/ 1, 7, 1, 9};
    // With a palette size of 2, only indices 0 and 1 are valid. Each 3-byte row is padded to 4
    // bytes, so the 9s are padding that is never read. Index 7 is out of range and must come out
    // transparent.
    const auto imageMovie = MovieWith({{20, LosslessBody(3, 3, 2, raw, 2)}});
    const DecodedImage* image = ImageOf(imageMovie);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixel(*image, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(*image, 1, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(*image, 0, 1), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(*image, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));

    // With alpha the palette holds premultiplied RGBA.
    const Bytes rawAlpha{100, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto withAlphaMovie = MovieWith({{36, LosslessBody(3, 1, 1, rawAlpha, 2)}});
    const DecodedImage* withAlpha = ImageOf(withAlphaMovie);
    ASSERT_NE(withAlpha, nullptr);
    // The entry 100, 0, 0, 128 is taken as already premultiplied, so R stays 100 instead of being
    // scaled down by the alpha.
    EXPECT_EQ(Pixel(*withAlpha, 0, 0), (std::array<int, 4>{0, 0, 100, 128}));
}

TEST(BitmapDecode, FifteenBitColours) {
    // One pixel per row, rows padded to 4 bytes: pure red (0x7C00) and pure blue (0x001F).
    const Bytes raw{0x7C, 0x00, 0, 0, 0x00, 0x1F, 0, 0};
    const auto imageMovie = MovieWith({{20, LosslessBody(4, 1, 2, raw)}});
    const DecodedImage* image = ImageOf(imageMovie);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixel(*image, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(*image, 0, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(BitmapDecode, ShortPixelDataLeavesTheRestTransparent) {
    const Bytes raw{0, 255, 0, 0};  // one pixel of four
    // In format 5 each pixel is 4 bytes: a first byte this test expects to be ignored, then R, G,
    // B. So 0, 255, 0, 0 is opaque red.
    const auto imageMovie = MovieWith({{20, LosslessBody(5, 2, 2, raw)}});
    const DecodedImage* image = ImageOf(imageMovie);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixel(*image, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    // Pixels beyond the decoded data stay all zero.
    EXPECT_EQ(Pixel(*image, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(BitmapDecode, UndecodableDataGivesNoImage) {
    // One case is a zero-width image. The last case is id 1, format 5, 1 x 1, followed by a zlib
    // header and then bytes that do not inflate.
    const std::vector<std::pair<std::uint16_t, Bytes>> cases{
        {21, WithId({0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1})},                       // cut JPEG
        {21, WithId({0x89, 'P', 'N', 'G', 1, 2, 3})},                          // cut PNG
        {21, WithId({'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF})},  // cut GIF
        {20, LosslessBody(5, 65535, 65535, {1, 2, 3, 4})},  // 4 G pixels: refused unallocated
        {20, LosslessBody(5, 0, 10, {1, 2, 3, 4})},
        {20, LosslessBody(9, 1, 1, {1, 2, 3, 4})},      // no such format
        {20, {1, 0, 5, 1, 0, 1, 0, 0x78, 0x9C, 0xFF}},  // damaged zlib
    };
    for (const auto& [code, body] : cases) {
        const auto movie = MovieWith({{code, body}});
        // On failure, the message names the tag code and the size of the body.
        EXPECT_EQ(ImageOf(movie), nullptr) << code << " " << body.size();
    }
}

TEST(BitmapDecode, HugeJpegIsRefusedBeforeDecoding) {
    Bytes jpeg = TinyJpeg();
    // Patch the frame header to 60000 x 60000.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        // FF C0 is the baseline start-of-frame marker. After the two length bytes and the
        // precision byte, offsets 5..8 hold the height and then the width, both big-endian.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0xEA;
            jpeg[i + 6] = 0x60;
            jpeg[i + 7] = 0xEA;
            jpeg[i + 8] = 0x60;
            break;
        }
    }
    // This size must give no image at all, even though the rest of the JPEG is intact.
    EXPECT_EQ(ImageOf(MovieWith({{21, WithId(jpeg)}})), nullptr);
}

}  // namespace
}  // namespace swf
