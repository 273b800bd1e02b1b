// The SWF header reader: decoding of the stage rectangle, frame rate and frame count, which files
// it accepts, compressed and plain bodies alike, and the errors it raises.
#include "SwfFileInfo.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/PlatformFile.h"
#include "support/TempFolder.h"

// The error the next fstat calls fail with, as a failing disk or network mount reports it; 0 lets
// them through to the system.
int injectedStatError = 0;

// Replaces the C library's fstat for the whole test binary, so the reader's own size query can be
// made to fail. The real function is looked up once through RTLD_NEXT and cached in a
// function-local static, so later calls skip the lookup.
extern "C" int fstat(int fd, struct stat* info) {
    // While an error is injected, every fstat call fails with that errno, including calls made by
    // code other than the reader, so tests clear it right after the call under test.
    if (injectedStatError != 0) {
        errno = injectedStatError;
        return -1;
    }
    static auto* system = reinterpret_cast<int (*)(int, struct stat*)>(dlsym(RTLD_NEXT, "fstat"));
    return system(fd, info);
}

namespace {

using tesmarin::test::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// Builds an 8-byte header and then the body. The header is the 3 signature bytes, the version
// byte, and the file length as 4 bytes, low byte first. For example, a fileLength of 777 (0x309)
// is written as 09 03 00 00.
Bytes Movie(const char* signature, std::uint8_t version, const Bytes& body,
            std::uint32_t fileLength = 1234) {
    Bytes bytes(signature, signature + 3);
    bytes.push_back(version);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(fileLength >> (8 * i)));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Uses compressBound so that compress never runs short of room. The EXPECT flags a zlib failure,
// and the buffer is then cut to the size compress reports.
Bytes Deflated(const Bytes& body) {
    uLongf size = compressBound(body.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, body.data(), body.size()), Z_OK);
    out.resize(size);
    return out;
}

// A compressed movie; bytes after the zlib stream make it at least as long as the smallest
// accepted file.
Bytes CompressedMovie(std::uint8_t version, const Bytes& body) {
    Bytes bytes = Movie("CWS", version, Deflated(body));
    // 23 bytes is the shortest file AcceptTest accepts. A tiny body can deflate to fewer bytes
    // than that, so zeros are appended after the stream. They sit outside what the inflater reads.
    bytes.resize(std::max<std::size_t>(bytes.size(), 23), 0);
    return bytes;
}

// A body long enough for any rectangle: the head bytes given, then zeros.
Bytes Body(Bytes head) {
    // A rectangle of field width n takes 5 + 4n bits, rounded up to whole bytes, which is 17 bytes
    // at the largest width, n = 31. It is followed by the rate fraction, the rate and a two-byte
    // count. 25 bytes leave room for all of them, and the zeros fill fields the head does not
    // give.
    head.resize(std::max<std::size_t>(head.size(), 25), 0);
    return head;
}

// The values a test case expects after decoding, in the order ExpectDecoded compares them.
struct Decoded {
    std::int32_t xMin, xMax, yMin, yMax;
    std::uint8_t rate, fraction;
    std::int32_t frames;
};

struct DecodeCase {
    const char* name;
    Bytes body;
    Decoded expected;
};

// Each call to Write overwrites the same file in the fixture's folder.
class DecodeTest : public ::testing::TestWithParam<DecodeCase> {
  protected:
    TempFolder folder;
    std::string Write(const Bytes& bytes) {
        std::string path = folder.File("movie.swf");
        // The ofstream is a temporary, so it is destroyed and the file is flushed and closed at
        // the end of this statement, before the reader opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
};

// The record is packed, so its 32-bit fields are copied out (unary +) before the checks take
// references to them.
void ExpectDecoded(const TSwfHeader& header, const Decoded& expected) {
    EXPECT_EQ(+header.XMin, expected.xMin);
    EXPECT_EQ(+header.XMax, expected.xMax);
    EXPECT_EQ(+header.YMin, expected.yMin);
    EXPECT_EQ(+header.YMax, expected.yMax);
    EXPECT_EQ(header.FrameRate, expected.rate);
    EXPECT_EQ(header.FrameRateFraction, expected.fraction);
    EXPECT_EQ(+header.FrameCount, expected.frames);
}

TEST_P(DecodeTest, PlainAndCompressedBodiesDecodeAlike) {
    const DecodeCase& c = GetParam();
    TSwfHeader plain{};
    // Version 8 and length 777 are set only for the plain movie. Its header fields are read back
    // from the file as stored.
    ASSERT_TRUE(ReadSwfHeader(Write(Movie("FWS", 8, c.body, 777)), plain));
    EXPECT_EQ(std::string(plain.Signature, 3), "FWS");
    EXPECT_EQ(plain.Version, 8);
    EXPECT_EQ(+plain.FileLength, 777);
    ExpectDecoded(plain, c.expected);

    TSwfHeader compressed{};
    // The compressed movie keeps Movie's default length and version 6, so only the signature and
    // the decoded body are compared for it.
    ASSERT_TRUE(ReadSwfHeader(Write(CompressedMovie(6, c.body)), compressed));
    EXPECT_EQ(std::string(compressed.Signature, 3), "CWS");
    // The same expected values are used for both routes. This shows that the inflated body is
    // handed to the same rectangle decoder as the plain one.
    ExpectDecoded(compressed, c.expected);
}

// The last argument names each instance after its case, so a failure reports which body broke.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DecodeTest,
    ::testing::Values(
        DecodeCase{
            "Stage550x400At12Fps",
            Body({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00}),
            {0, 11000, 0, 8000, 12, 0, 1}},
        DecodeCase{
            "NegativeOriginAndFraction",
            Body({0x87, 0xF9, 0xC1, 0x51, 0x87, 0xFF, 0xC0, 0xF9, 0xC0, 0x80, 0x18, 0x2C, 0x01}),
            {-200, 10800, -8, 7992, 24, 128, 300}},
        // n = 0: the frame rate follows in byte 1.
        DecodeCase{
            "EmptyRectangle", Body({0x00, 0x40, 0x1E, 0xFF, 0xFF}), {0, 0, 0, 0, 30, 64, 65535}},
        // n = 31: 129 bits, the frame rate in bytes 17 and 18, the count in 19 and 20.
        DecodeCase{"WidestFields",
                   Body({0xF8, 0,    0,    0,    0,    0,    0,    0,    0,    0,   0,
                         0,    0x3F, 0xFF, 0xFF, 0xFF, 0x80, 0x03, 0x19, 0x34, 0x12}),
                   {0, 0, 0, -1, 25, 3, 0x1234}},
        // Nothing is checked for plausibility: XMax below XMin, rate and count 0.
        DecodeCase{
            "ImplausibleValuesAsStored", Body({0x2F, 0xC0, 0x00, 0x00}), {-1, 0, 0, 0, 0, 0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

// The arguments are a bit offset and a bit count, with bit 0 being the top bit of byte 0. For
// example, offset 4 and count 8 take the low nibble 5 of 0xA5 and the high nibble 3 of 0x3C,
// giving 0x53. A count of 0 gives 0.
TEST(ReadBitsTest, ReadsMostSignificantBitFirstAcrossBytes) {
    const std::uint8_t bytes[] = {0xA5, 0x3C, 0xFF, 0x01};
    EXPECT_EQ(ReadBits(bytes, 0, 0), 0);
    EXPECT_EQ(ReadBits(bytes, 0, 1), 1);
    EXPECT_EQ(ReadBits(bytes, 1, 1), 0);
    EXPECT_EQ(ReadBits(bytes, 0, 8), 0xA5);
    EXPECT_EQ(ReadBits(bytes, 4, 8), 0x53);
    EXPECT_EQ(ReadBits(bytes, 6, 13), 0b0100111100111);
    // 31 bits from offset 1 span all four bytes and drop only the top bit of 0xA53CFF01, which
    // leaves 0x253CFF01.
    EXPECT_EQ(ReadBits(bytes, 1, 31), 0x253CFF01);
}

struct AcceptCase {
    const char* name;
    Bytes bytes;
    bool accepted;
};

TEST(AcceptTest, SignatureVersionAndSizeDecide) {
    Bytes body = Body({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x01});
    // Each case is run both from a file and from memory. The two routes must agree on which files
    // are movies.
    const AcceptCase cases[] = {
        {"Fws", Movie("FWS", 1, body), true},
        {"LowerCaseFws", Movie("fws", 8, body), false},
        {"FwsOtherCase", Movie("FwS", 8, body), false},
        {"OtherSignature", Movie("ZWS", 13, body), false},
        {"CwsVersion5", CompressedMovie(5, body), false},
        {"CwsVersion6", CompressedMovie(6, body), true},
        {"CwsVersion255", CompressedMovie(255, body), true},
        {"TwentyTwoBytes", Movie("FWS", 8, Bytes(14, 0)), false},
        {"TwentyThreeBytes", Movie("FWS", 8, Bytes(15, 0)), true},
        {"Empty", {}, false},
    };
    TempFolder folder;
    for (const AcceptCase& c : cases) {
        std::string path = folder.File(std::string(c.name) + ".swf");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
        TSwfHeader header{};
        EXPECT_EQ(ReadSwfHeader(path, header), c.accepted) << c.name;
        TSwfHeader fromMemory{};
        EXPECT_EQ(ReadSwfHeader(c.bytes.data(), c.bytes.size(), fromMemory), c.accepted) << c.name;
    }
}

TEST(AcceptTest, MissingFilesAndFoldersAreNotMovies) {
    TempFolder folder;
    TSwfHeader header{};
    EXPECT_FALSE(ReadSwfHeader(folder.File("absent.swf"), header));
    // A folder path is refused with false, like a missing file, rather than raising.
    EXPECT_FALSE(ReadSwfHeader(folder.Path(), header));
}

// What lies past the end of a short file reads as zeros, every time.
TEST(AcceptTest, ShortBodiesDecodeFromZeros) {
    // 15 body bytes and a rectangle of n = 31: frame rate and count lie past the file's end.
    Bytes body(15, 0xFF);
    // The top five bits of this byte give the field width. The other body bytes stay 0xFF, so any
    // byte the reader did take from inside the file would show up as non-zero.
    body[0] = 0xF8;
    Bytes fws = Movie("FWS", 8, body);
    TSwfHeader header{};
    // The 99 is set beforehand to show that the reader writes zero over it, rather than leaving
    // the old value in place.
    header.FrameCount = 99;
    ASSERT_TRUE(ReadSwfHeader(fws.data(), fws.size(), header));
    EXPECT_EQ(header.FrameRateFraction, 0);
    EXPECT_EQ(header.FrameRate, 0);
    EXPECT_EQ(+header.FrameCount, 0);

    // A compressed body of 3 bytes: n = 0, fraction 7, rate 25, count from zeros.
    Bytes cws = CompressedMovie(10, {0x00, 0x07, 0x19});
    header.FrameCount = 99;
    ASSERT_TRUE(ReadSwfHeader(cws.data(), cws.size(), header));
    EXPECT_EQ(header.FrameRateFraction, 7);
    EXPECT_EQ(header.FrameRate, 25);
    EXPECT_EQ(+header.FrameCount, 0);
}

TEST(ErrorTest, CorruptCompressedBodyRaisesErrorAndReleasesTheFile) {
    TempFolder folder;
    std::string path = folder.File("broken.swf");
    // 40 bytes of 0x55 do not form a zlib stream, so inflating fails as soon as it starts.
    Bytes bytes = Movie("CWS", 9, Bytes(40, 0x55));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TSwfHeader header{};
    try {
        ReadSwfHeader(path, header);
        FAIL() << "no exception";
    } catch (const EZDecompressionError& error) {
        EXPECT_STREQ(error.what(), "Error");
    }
    // This open succeeds only if the reader closed its own handle on the way out through the
    // exception.
    PlatformFile again = PlatformFile::OpenRead(path, true);
    EXPECT_TRUE(again.IsOpen()) << PlatformFile::ReasonText(again.LastError());

    Bytes badChecksum = CompressedMovie(9, Body({0x78, 0x00, 0x05}));
    // Byte 9 is the second byte of the zlib stream, after the 8 header bytes. Under the zlib
    // format the first two stream bytes, read as a 16-bit number, must be a multiple of 31, so
    // flipping its low bit makes the stream header invalid.
    badChecksum[9] ^= 0x01;
    EXPECT_THROW(ReadSwfHeader(badChecksum.data(), badChecksum.size(), header),
                 EZDecompressionError);
}

TEST(ErrorTest, FileHeldByAnotherHandleRaisesTheOpenErrorWithPathAndReason) {
    TempFolder folder;
    std::string path = folder.File("held.swf");
    Bytes bytes = Movie("FWS", 8, Body({0x00}));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The file is held open here while the reader tries to open it. The message must then quote
    // the path and give the reason.
    PlatformFile holder = PlatformFile::OpenRead(path, true);
    ASSERT_TRUE(holder.IsOpen());
    TSwfHeader header{};
    try {
        ReadSwfHeader(path, header);
        FAIL() << "no exception";
    } catch (const EFOpenError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find("being used by another program"), std::string::npos) << message;
    }
    // Once the holder is closed, the same call succeeds. This shows the failure came only from the
    // other handle.
    holder.Close();
    EXPECT_TRUE(ReadSwfHeader(path, header));
}

TEST(ErrorTest, FileWhoseSizeCannotBeTakenRaisesTheReadErrorWithPathAndReason) {
    TempFolder folder;
    std::string path = folder.File("unstatable.swf");
    Bytes bytes = Movie("FWS", 8, Body({0x00}));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TSwfHeader header{};
    std::string message;
    // From here on, the reader's fstat fails as on a failing disk, with EIO.
    injectedStatError = EIO;
    // If no exception is raised, message stays empty and both searches below fail.
    try {
        ReadSwfHeader(path, header);
    } catch (const EReadError& error) {
        message = error.what();
    }
    // The error is cleared before any check, so a failed expectation cannot leave fstat failing
    // for the later reads and tests.
    injectedStatError = 0;
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EIO)), std::string::npos) << message;
    // This read succeeds only if the handle opened before the size query was released when that
    // query failed.
    EXPECT_TRUE(ReadSwfHeader(path, header)) << "the file is not left held";
}

}  // namespace
