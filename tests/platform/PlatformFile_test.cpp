// The file layer: creating, positioned writes, exclusive holding, and the error each call reports.
#include "platform/PlatformFile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RiffWalk.h"
#include "support/TempFolder.h"

// The error the next flock calls fail with, as a file system without locks reports it; 0 lets
// them through to the system.
int injectedLockError = 0;

// Replaces flock for this test binary. While injectedLockError is nonzero, every call fails with
// that errno, as on a file system without locks. Otherwise the call goes through to the system's
// flock.
extern "C" int flock(int fd, int operation) {
    if (injectedLockError != 0) {
        errno = injectedLockError;
        return -1;
    }
    // RTLD_NEXT finds the next flock after this definition, so the call does not come back here.
    // The lookup runs only once, on the first call that passes through.
    static auto* system = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    return system(fd, operation);
}

namespace {

using tesmarin::test::ReadWholeFile;
using tesmarin::test::TempFolder;

// Copies the bytes into a string so that file contents can be compared with text.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Create on a path that already holds a longer file starts it empty. Trace of the bytes: Write
// gives "abcdef", WriteAt(1) overwrites bytes 1 and 2 to give "aXYdef", and Seek(4) followed by
// Write overwrites byte 4 to give "aXYdZf". No write passes the end, so the size stays 6.
TEST(PlatformFileTest, CreateReplacesAndWritesAtPositions) {
    TempFolder folder;
    std::string path = folder.File("data.bin");
    { std::ofstream(path) << "an older and longer file"; }

    PlatformFile file = PlatformFile::Create(path);
    ASSERT_TRUE(file.IsOpen()) << PlatformFile::ReasonText(file.LastError());
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(file.Write("abcdef", 6), 6u);
    EXPECT_EQ(file.Position(), 6);
    EXPECT_EQ(file.WriteAt(1, "XY", 2), 2u);
    EXPECT_EQ(file.Position(), 6) << "a positioned write leaves the position alone";
    ASSERT_TRUE(file.Seek(4));
    EXPECT_EQ(file.Write("Z", 1), 1u);
    EXPECT_EQ(file.Size(), 6);
    EXPECT_EQ(file.LastError(), 0);
    ASSERT_TRUE(file.Close());
    // Closing a handle that is already closed still reports success.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Text(ReadWholeFile(path)), "aXYdZf");

    PlatformFile reader = PlatformFile::OpenRead(path, false);
    char buffer[16] = {};
    // The 16-byte buffer is larger than the 6-byte file, so the read stops short at 6. The next
    // read returns 0 at the end of the file.
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 6u);
    EXPECT_EQ(reader.LastError(), 0);
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(reader.LastError(), 0) << "the end of the file is no error";
}

// Create in a folder that does not exist leaves the handle closed with ENOENT. Later calls on that
// handle fail on their own terms: Write returns 0 with EBADF, Position returns -1 and Seek returns
// false.
TEST(PlatformFileTest, EveryCallReportsItsOwnError) {
    TempFolder folder;
    PlatformFile missing = PlatformFile::Create(folder.File("no/such/folder/x"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.LastError(), ENOENT);
    EXPECT_EQ(missing.Write("a", 1), 0u);
    EXPECT_EQ(missing.LastError(), EBADF);
    EXPECT_EQ(missing.Position(), -1);
    EXPECT_FALSE(missing.Seek(0));

    PlatformFile file = PlatformFile::Create(folder.File("ok"));
    EXPECT_FALSE(file.Seek(-5));
    EXPECT_EQ(file.LastError(), EINVAL);
    // Position succeeds after the failed Seek, and LastError goes back to 0. LastError describes
    // only the latest call.
    EXPECT_EQ(file.Position(), 0);
    EXPECT_EQ(file.LastError(), 0) << "a success clears the previous call's error";

    int error = 0;
    // Delete reports its error through the out-parameter, and sets it to 0 when the delete
    // succeeds.
    EXPECT_FALSE(PlatformFile::Delete(folder.File("absent"), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(PlatformFile::Delete(folder.File("ok"), &error));
    EXPECT_EQ(error, 0);
}

TEST(PlatformFileTest, ExclusiveHandlesKeepOthersOutWithoutHarmingTheFile) {
    TempFolder folder;
    std::string path = folder.File("held");
    PlatformFile writer = PlatformFile::Create(path);
    ASSERT_EQ(writer.Write("kept", 4), 4u);

    // While the writer holds the file, both a second Create and an exclusive OpenRead are refused
    // with EBUSY, but a shared read still opens.
    PlatformFile second = PlatformFile::Create(path);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.LastError(), EBUSY);
    PlatformFile exclusiveReader = PlatformFile::OpenRead(path, true);
    EXPECT_FALSE(exclusiveReader.IsOpen());
    EXPECT_EQ(exclusiveReader.LastError(), EBUSY);
    EXPECT_TRUE(PlatformFile::OpenRead(path, false).IsOpen());
    EXPECT_EQ(writer.Size(), 4) << "a refused create must not empty the file";

    writer.Close();
    // Close releases the hold, so an exclusive open now succeeds.
    EXPECT_TRUE(PlatformFile::OpenRead(path, true).IsOpen());
}

// Some network and FUSE file systems have no locks: files there open unlocked. Other lock
// failures still refuse the open.
TEST(PlatformFileTest, FileSystemsWithoutLocksOpenUnlocked) {
    TempFolder folder;
    std::string path = folder.File("unlocked");
    // Each of these three errors is injected into every flock call. Create and the exclusive
    // OpenRead must still open and must read back what was written.
    for (int error : {ENOLCK, EINVAL, ENOTSUP}) {
        injectedLockError = error;
        PlatformFile writer = PlatformFile::Create(path);
        bool written = writer.Write("data", 4) == 4 && writer.Close();
        PlatformFile reader = PlatformFile::OpenRead(path, true);
        char buffer[8] = {};
        std::size_t read = reader.Read(buffer, sizeof buffer);
        // The injection is cleared before the checks run, and before the writer and reader leave
        // scope at the end of the iteration.
        injectedLockError = 0;
        EXPECT_TRUE(written) << std::strerror(error);
        EXPECT_EQ(read, 4u) << std::strerror(error);
        // The buffer was zero-filled and only 4 of its 8 bytes were read, so the string ends after
        // "data".
        EXPECT_EQ(std::string(buffer), "data");
    }
    // EIO is not one of the lock-less errors, so the exclusive open fails and reports EIO.
    injectedLockError = EIO;
    PlatformFile failing = PlatformFile::OpenRead(path, true);
    injectedLockError = 0;
    EXPECT_FALSE(failing.IsOpen());
    EXPECT_EQ(failing.LastError(), EIO);
}

TEST(PlatformFileTest, WriteBeyondTheSizeLimitReportsTheBytesWritten) {
    TempFolder folder;
    PlatformFile file = PlatformFile::Create(folder.File("limited"));
    std::vector<char> data(300, 'x');
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // SIGXFSZ is ignored before the limit is lowered. Going past RLIMIT_FSIZE then makes the write
    // fail with EFBIG instead of ending the process.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // With a 100-byte cap, the 300-byte write stops after 100 bytes and still reports EFBIG. The
    // next write starts at offset 100 and writes nothing.
    std::size_t first = file.Write(data.data(), data.size());
    int firstError = file.LastError();
    std::size_t second = file.Write(data.data(), 1);
    int secondError = file.LastError();
    // The old limit and handler are restored before any check runs, so later writing in the
    // process is not capped.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(first, 100u);
    EXPECT_EQ(firstError, EFBIG);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(secondError, EFBIG);
    EXPECT_EQ(file.Size(), 100);
}

TEST(PlatformFileTest, GatheredWritesKeepOrderAndPosition) {
    TempFolder folder;
    std::string path = folder.File("gathered");
    PlatformFile file = PlatformFile::Create(path);
    // More pieces than one system call takes, with empty ones among them.
    std::vector<std::string> texts;
    // The pieces for i = 3, 10, 17, 24, 31 and 38 are empty, so the expected text begins
    // "0,1,2,4,".
    for (int i = 0; i < 40; ++i) texts.push_back(i % 7 == 3 ? "" : std::to_string(i) + ",");
    std::vector<PlatformFile::Piece> pieces;
    std::string expected;
    for (const std::string& t : texts) {
        // Each piece points into a string in texts. Those strings are not changed afterwards, so
        // the pointers stay valid through WriteGather.
        pieces.push_back({t.data(), t.size()});
        expected += t;
    }
    EXPECT_EQ(file.WriteGather(pieces.data(), pieces.size()), expected.size());
    EXPECT_EQ(file.Position(), std::int64_t(expected.size()));
    // After Seek(1), the '#' overwrites the comma after "0", so the text begins "0#1,2,".
    ASSERT_TRUE(file.Seek(1));
    EXPECT_EQ(file.Position(), 1);
    EXPECT_EQ(file.Write("#", 1), 1u);
    EXPECT_EQ(file.Position(), 2);
    ASSERT_TRUE(file.Close());
    expected[1] = '#';
    EXPECT_EQ(Text(ReadWholeFile(path)), expected);
}

TEST(PlatformFileTest, GatheredWriteStoppedInsideAPieceReportsTheBytesWritten) {
    TempFolder folder;
    PlatformFile file = PlatformFile::Create(folder.File("limited"));
    std::vector<char> a(60, 'a'), b(80, 'b');
    const PlatformFile::Piece pieces[] = {{a.data(), a.size()}, {b.data(), b.size()}};
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Under the 100-byte cap, all 60 bytes of the first piece are written and only 40 of the 80 in
    // the second, for a total of 100. The position moves by exactly the bytes written.
    std::size_t written = file.WriteGather(pieces, 2);
    int error = file.LastError();
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(written, 100u);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(file.Position(), 100);
    EXPECT_EQ(file.Size(), 100);
}

TEST(PlatformFileTest, FoldersDoNotExistAsFiles) {
    TempFolder folder;
    // Exists is false for a folder even though the path is there.
    EXPECT_FALSE(PlatformFile::Exists(folder.Path()));
    EXPECT_FALSE(PlatformFile::Exists(folder.File("absent")));
    { std::ofstream(folder.File("present")) << "x"; }
    EXPECT_TRUE(PlatformFile::Exists(folder.File("present")));
    // FullPath removes "a/.." from the path even though the folder a does not exist.
    EXPECT_EQ(PlatformFile::FullPath(folder.File("a/../present")), folder.File("present"));
}

}  // namespace
