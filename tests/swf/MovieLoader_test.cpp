/*
 * Tests loading a whole movie. They check header fields and the timeline for uncompressed, zlib
 * and LZMA files, and how the loader handles wrong stored lengths, every truncation, overlong
 * tags, duplicate ids and unknown filters. Inputs that are not movies must raise FormatError. The
 * Decompress tests check that inflation stops at an output limit, using zero-filled streams that
 * pack small but inflate large, and that LZMA data without an end marker still decodes. Most cases
 * build a movie with SwfBuilder and read it back through LoadMovie.
 */
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include "support/SwfBuilder.h"
#include "swf/BitReader.h"
#include "swf/BitmapCharacter.h"
#include "swf/Decompress.h"
#include "swf/Movie.h"
#include "swf/TimelinePlayer.h"

namespace swf {
namespace {

using namespace tesmarin::test;

SwfBuilder TwoFrameMovie() {
    // Version 10, an 11000 x 8000 twip stage, 24.5 fps and two frames. The first frame places
    // shape 1 at depth 1 and the second removes it.
    SwfBuilder b(10, {0, 11000, 0, 8000}, 24.5, 2);
    b.SetBackgroundColor({10, 20, 30});
    b.DefineShape(ShapeDef::Rectangle(1, {0, 2000, 0, 2000}, FillStyle::Solid({255, 0, 0})));
    b.PlaceObject2(Placement::New(1, 1).At(100, 200));
    b.ShowFrame();
    b.RemoveObject2(1);
    b.ShowFrame();
    b.End();
    return b;
}

class EveryCompression : public ::testing::TestWithParam<SwfCompression> {};

TEST_P(EveryCompression, ReadsHeaderAndTimeline) {
    const SwfBuilder b = TwoFrameMovie();
    const Bytes file = b.Build(GetParam());

    const auto movie = LoadMovie(file);
    EXPECT_EQ(movie->header.version, 10);
    EXPECT_EQ(movie->header.stage, (Rect{0, 11000, 0, 8000}));
    EXPECT_DOUBLE_EQ(movie->header.frameRate, 24.5);
    EXPECT_EQ(movie->header.frameCount, 2);
    EXPECT_EQ(movie->background, (Rgba{10, 20, 30, 255}));
    ASSERT_EQ(movie->root.frames.size(), 2u);
    ASSERT_EQ(movie->root.frames[0].commands.size(), 1u);
    const auto& place = movie->root.frames[0].commands[0];
    EXPECT_EQ(place.type, DisplayCommand::Type::Place);
    EXPECT_EQ(place.depth, 1);
    // At(100, 200) becomes a pure translation.
    EXPECT_EQ(place.matrix, (Matrix{1, 0, 0, 1, 100, 200}));
    EXPECT_EQ(movie->root.frames[1].commands[0].type, DisplayCommand::Type::Remove);

    // Reading only the header must agree with the full load.
    const auto header = ReadMovieHeader(file);
    EXPECT_EQ(header.stage, movie->header.stage);
    EXPECT_EQ(header.frameCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryCompression,
                         ::testing::Values(SwfCompression::None, SwfCompression::Zlib,
                                           SwfCompression::Lzma));

// Tools write 0 or some other wrong number into the stored length; the data that is there is
// the movie, whatever the length says.
TEST_P(EveryCompression, StoredLengthThatIsWrongStillReadsTheWholeMovie) {
    const SwfBuilder b = TwoFrameMovie();
    const std::uint32_t real = static_cast<std::uint32_t>(b.Build().size());
    // The values cover zero, sizes too small for a header, off by one in each direction and the
    // maximum. Each must come back unchanged in fileLength while the whole body is still read.
    for (std::uint32_t stored : {0u, 8u, 12u, real - 1, real + 1, 0xFFFFFFFFu}) {
        const Bytes file = b.Build(GetParam(), stored);
        const auto movie = LoadMovie(file);
        EXPECT_EQ(movie->header.fileLength, stored);
        EXPECT_EQ(movie->header.frameCount, 2) << stored;
        EXPECT_EQ(movie->background, (Rgba{10, 20, 30, 255})) << stored;
        ASSERT_EQ(movie->root.frames.size(), 2u) << stored;
        EXPECT_EQ(movie->root.frames[1].commands.size(), 1u) << stored;
        EXPECT_EQ(ReadMovieHeader(file).stage, (Rect{0, 11000, 0, 8000})) << stored;
    }
}

TEST(MovieLoader, RejectsWhatIsNotAMovie) {
    // Each case must throw FormatError from both entry points. The first byte chooses the
    // compression ('F', 'C', 'Z'), and 'X' is not one of them.
    const std::vector<Bytes> cases{
        {},
        {'F', 'W', 'S'},
        {'X', 'W', 'S', 10, 30, 0, 0, 0, 0, 0, 0, 0},
        {'F', 'W', 'S', 10, 9, 0, 0, 0, 0x78},                // header cut inside the stage
        {'C', 'W', 'S', 10, 100, 0, 0, 0, 1, 2, 3, 4, 5, 6},  // not zlib data
        {'Z', 'W', 'S', 13, 100, 0, 0, 0, 5, 0, 0, 0},        // no LZMA properties
    };
    for (const auto& file : cases) {
        EXPECT_THROW(LoadMovie(file), FormatError) << file.size();
        EXPECT_THROW(ReadMovieHeader(file), FormatError) << file.size();
    }
}

// Every prefix of a valid file must either load with at least one frame or throw FormatError. Any
// other exception ends the test with a failure.
TEST(MovieLoader, EveryTruncationLoadsOrFailsCleanly) {
    const Bytes file = TwoFrameMovie().Build();
    for (std::size_t n = 0; n < file.size(); ++n) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            const auto movie = LoadMovie(cut);
            EXPECT_GE(movie->root.frames.size(), 1u);
        } catch (const FormatError&) {
        }
    }
}

TEST(MovieLoader, TagRunningPastItsSpriteIsClamped) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 100, 0, 100}, FillStyle::Solid({0, 0, 255})));
    // Sprite body: a PlaceObject2 and ShowFrame, then a tag claiming 1000 bytes it does not have.
    BitWriter sprite;
    // Sprite header: id 2 and one frame.
    sprite.U16(2);
    sprite.U16(1);
    // Place character 1 at depth 1, then ShowFrame.
    sprite.Append(TagBytes(26, PlaceObject2Body(Placement::New(1, 1))));
    sprite.Append(TagBytes(1, {}));
    // A long tag header: code 26 sits above the 6-bit length, and the length 0x3F means a 32-bit
    // length follows. That length is 1000, while only one byte remains.
    sprite.U16(static_cast<std::uint16_t>(26 << 6 | 0x3F));
    sprite.U32(1000);
    sprite.U8(0x02);
    // Tag 39 carries the sprite body built above.
    b.Tag(39, sprite.Take(), true);
    b.PlaceObject2(Placement::New(1, 2));
    b.Tag(777, {1, 2, 3});  // unknown tag, skipped
    b.ShowFrame();
    b.End();
    const auto movie = LoadMovie(b.Build());
    const auto it = movie->dictionary.find(2);
    ASSERT_NE(it, movie->dictionary.end());
    const auto& timeline = static_cast<const SpriteCharacter&>(*it->second).Frames();
    ASSERT_EQ(timeline.frames.size(), 1u);
    // Only the placement before the overlong tag survives, and the clamped tag adds nothing.
    EXPECT_EQ(timeline.frames[0].commands.size(), 1u);
    // The parent's tags after the sprite are still read.
    ASSERT_EQ(movie->root.frames.size(), 1u);
    EXPECT_EQ(movie->root.frames[0].commands.size(), 1u);
}

TEST(MovieLoader, FirstDefinitionOfAnIdWins) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    b.DefineBitsLossless(5, 1, 1, {0xFFFF0000}, false);
    // Id 5 is defined again at 2 x 2, and the first definition, 1 x 1, must be the one kept.
    b.DefineBitsLossless(5, 2, 2, {0, 0, 0, 0}, false);
    b.End();
    const auto movie = LoadMovie(b.Build());
    const auto& bitmap = static_cast<const BitmapCharacter&>(*movie->dictionary.at(5));
    EXPECT_EQ(bitmap.Data().width, 1);
}

TEST(MovieLoader, PlaceObject3KeepsEveryField) {
    // A blur filter (type 1, 9 bytes) and a colour matrix (type 6, 80 bytes).
    Bytes filters{2, 1};
    filters.resize(filters.size() + 9, 0x11);
    filters.push_back(6);
    filters.resize(filters.size() + 80, 0x22);
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 100, 0, 100}, FillStyle::Solid({0, 0, 255})));
    b.PlaceObject3(Placement::New(7, 1)
                       .WithMatrix({2, 0, 0, 2, 40, 60})
                       .WithColor({256, 256, 256, 128, 0, 0, 0, 0})
                       .WithRatio(300)
                       .WithName("clip")
                       .WithClipDepth(9)
                       .WithBlendMode(3)
                       .WithFilters(filters)
                       .WithVisible(false));
    b.ShowFrame();
    b.End();
    const auto movie = LoadMovie(b.Build());
    const auto& cmd = movie->root.frames.at(0).commands.at(0);
    EXPECT_EQ(cmd.depth, 7);
    EXPECT_EQ(cmd.character->Id(), 1);
    EXPECT_EQ(cmd.matrix, (Matrix{2, 0, 0, 2, 40, 60}));
    // Only the alpha multiplier is checked, against the 128 passed to WithColor.
    EXPECT_EQ(cmd.colorTransform->aMult, 128);
    EXPECT_EQ(cmd.ratio, 300);
    EXPECT_EQ(cmd.name, "clip");
    EXPECT_EQ(cmd.clipDepth, 9);
    EXPECT_EQ(cmd.blendMode, 3);
    EXPECT_EQ(cmd.visible, false);
    ASSERT_EQ(cmd.filters->size(), 2u);
    EXPECT_EQ((*cmd.filters)[0]->type, 1);
    EXPECT_EQ((*cmd.filters)[0]->data.size(), 9u);
    EXPECT_EQ((*cmd.filters)[1]->data.size(), 80u);
}

TEST(MovieLoader, UnknownFilterTypeKeepsThePlacementWithoutLaterFields) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    b.DefineShape(ShapeDef::Rectangle(1, {0, 100, 0, 100}, FillStyle::Solid({0, 0, 255})));
    // The filter list is a count of 1, the unknown type 42, then two bytes. Parsing stops at that
    // filter, so the placement keeps its character but has no filters. The blend mode, which comes
    // later, is dropped.
    b.PlaceObject3(Placement::New(1, 1).WithBlendMode(3).WithFilters({1, 42, 0, 0}));
    b.ShowFrame();
    b.End();
    const auto movie = LoadMovie(b.Build());
    const auto& cmd = movie->root.frames.at(0).commands.at(0);
    EXPECT_EQ(cmd.character->Id(), 1);
    EXPECT_TRUE(cmd.filters->empty());
    EXPECT_FALSE(cmd.blendMode.has_value());
}

// The tag keeps the id, to be looked up when it runs; an id the file never defines places
// nothing.
TEST(MovieLoader, PlacementOfAnUndefinedCharacterPlacesNothing) {
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12, 1);
    b.PlaceObject2(Placement::New(1, 99));
    b.ShowFrame();
    b.End();
    const auto movie = LoadMovie(b.Build());
    const auto& commands = movie->root.frames.at(0).commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_FALSE(commands[0].character);
    EXPECT_EQ(commands[0].laterCharacter, 99);
    // The player finds nothing under id 99, so the stage stays empty.
    EXPECT_TRUE(TimelinePlayer(movie).Stage().empty());
}

// Zeros compressed: a few kilobytes that inflate to `size` bytes.
Bytes ZlibBomb(std::size_t size) {
    z_stream z{};
    // Uses level-1 deflate. Feeding 1 MiB of zeros at a time keeps memory use fixed no matter how
    // large `size` is.
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes out;
    Bytes chunk(1 << 16);
    for (std::size_t fed = 0; fed < size;) {
        const std::size_t n = std::min(zeros.size(), size - fed);
        fed += n;
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(n);
        // Z_FINISH goes only with the last chunk, so the stream is closed exactly once.
        const int flush = fed == size ? Z_FINISH : Z_NO_FLUSH;
        // Drains output until deflate leaves room unused, which shows it has nothing more pending
        // for this input.
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

TEST(Decompress, ZlibOutputStopsAtTheLimit) {
    // 64 MiB of zeros pack into less than 1 MiB. Inflating with a 3 MiB cap must stop at exactly 3
    // MiB, and the result must still report complete.
    const Bytes bomb = ZlibBomb(64u << 20);
    ASSERT_LT(bomb.size(), 1u << 20);
    const auto out = InflateZlib(bomb, 3u << 20);
    EXPECT_EQ(out.bytes.size(), 3u << 20);
    EXPECT_TRUE(out.complete);
}

TEST(Decompress, LzmaOutputStopsAtTheLimit) {
    lzma_options_lzma options;
    // Preset 0 with the .lzma encoder, whose header is 5 property bytes followed by an 8-byte
    // size.
    lzma_lzma_preset(&options, 0);
    lzma_stream z = LZMA_STREAM_INIT;
    ASSERT_EQ(lzma_alone_encoder(&z, &options), LZMA_OK);
    const Bytes zeros(8u << 20, 0);
    Bytes packed(1u << 20);
    z.next_in = zeros.data();
    z.avail_in = zeros.size();
    z.next_out = packed.data();
    z.avail_out = packed.size();
    ASSERT_EQ(lzma_code(&z, LZMA_FINISH), LZMA_STREAM_END);
    packed.resize(packed.size() - z.avail_out);
    lzma_end(&z);
    // Without the 8 size bytes of the .lzma container, as movies store it.
    Bytes stored(packed.begin(), packed.begin() + 5);
    stored.insert(stored.end(), packed.begin() + 13, packed.end());
    // The second argument is the uncompressed size. A 1 MiB cap cuts the 8 MiB output short, and a
    // 64 MiB cap lets all of it through.
    const auto out = InflateLzma(stored, zeros.size(), 1u << 20);
    EXPECT_EQ(out.bytes.size(), 1u << 20);
    const auto whole = InflateLzma(stored, zeros.size(), 64u << 20);
    EXPECT_EQ(whole.bytes.size(), zeros.size());
    EXPECT_TRUE(whole.complete);
}

// Streams written for a known size carry no end marker; unknown to us, the size is taken from
// the data.
TEST(Decompress, LzmaWithoutEndMarkerDecodesWhatIsThereWhateverTheSizeGiven) {
    Bytes data(5000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 ^ i >> 5);
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.ext_flags = 0;  // no end marker
    options.ext_size_low = static_cast<std::uint32_t>(data.size());
    options.ext_size_high = 0;
    // A raw encoder writes no header, so the header bytes are built by hand below.
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream z = LZMA_STREAM_INIT;
    ASSERT_EQ(lzma_raw_encoder(&z, filters), LZMA_OK);
    Bytes packed(2 * data.size());
    z.next_in = data.data();
    z.avail_in = data.size();
    z.next_out = packed.data();
    z.avail_out = packed.size();
    ASSERT_EQ(lzma_code(&z, LZMA_FINISH), LZMA_STREAM_END);
    packed.resize(packed.size() - z.avail_out);
    lzma_end(&z);
    // The properties byte packs lc, lp and pb as (pb * 5 + lp) * 9 + lc. With lc 3, lp 0 and pb 2
    // this gives 93.
    const auto properties =
        static_cast<std::uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
    // The properties byte and the 4-byte little-endian dictionary size come before the packed
    // data, the form that InflateLzma reads.
    Bytes stored{properties};
    for (int i = 0; i < 4; ++i)
        stored.push_back(static_cast<std::uint8_t>(options.dict_size >> 8 * i));
    stored.insert(stored.end(), packed.begin(), packed.end());
    // Both an unknown size (UINT64_MAX) and the true size must give back exactly the input.
    EXPECT_EQ(InflateLzma(stored, UINT64_MAX, 1u << 20).bytes, data);
    EXPECT_EQ(InflateLzma(stored, data.size(), 1u << 20).bytes, data);
}

TEST(Decompress, CompressedMovieCannotOutgrowTheBodyCap) {
    // A CWS file claiming 4 GiB whose body inflates to far more than the cap.
    Bytes file{'C', 'W', 'S', 10, 0xFF, 0xFF, 0xFF, 0xFF};
    BitWriter head;
    head.Rect({0, 2000, 0, 2000});
    // A frame rate of 12 in 8.8 fixed point, then a frame count of 1.
    head.U16(12 << 8);
    head.U16(1);
    Bytes plain = head.Take();
    // A tag whose long header claims the rest: the loader walks straight to its end.
    plain.push_back(0xFF);
    plain.push_back(0xFF);
    plain.insert(plain.end(), {0xFF, 0xFF, 0xFF, 0x7F});
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    Bytes packed(1 << 20);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    z.next_in = plain.data();
    z.avail_in = static_cast<uInt>(plain.size());
    deflate(&z, Z_NO_FLUSH);
    const Bytes zeros(1 << 20, 0);
    // 16 MiB of zeros follow the tag head, far beyond the 4 MiB cap set below.
    for (int i = 0; i < 16; ++i) {
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(zeros.size());
        deflate(&z, i == 15 ? Z_FINISH : Z_NO_FLUSH);
    }
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);
    file.insert(file.end(), packed.begin(), packed.end());

    LoadLimits limits;
    // The body is cut at 4 MiB, and the header must still load with its one frame.
    limits.maxBodyBytes = 4u << 20;
    const auto movie = LoadMovie(file, limits);
    EXPECT_EQ(movie->header.frameCount, 1);
}

}  // namespace
}  // namespace swf
