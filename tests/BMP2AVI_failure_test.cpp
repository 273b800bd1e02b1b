// Real write failures in the direct writer, produced with a file-size limit on this process
// (the limit signal ignored, so writes past it fail with EFBIG as on a full disk): whatever
// step fails, the output file is gone and every later call says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BMP2AVI.h"
#include "platform/Graphics.h"
#include "support/TempFolder.h"

namespace {

using tesmarin::test::TempFolder;

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return active_; }

  private:
    rlimit previous_{};
    sighandler_t previousHandler_;
    bool active_ = false;
};

std::unique_ptr<TBitmap> MakeFrame(int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    return bitmap;
}

// 8 x 8 pixel frames: 200-byte chunks after a 232-byte head, so frame k ends at 232 + 200 k.
struct FailureCase {
    const char* name;
    rlim_t limit;
    bool beginSucceeds;
    int framesAccepted;   // frames whose AddBitmap succeeds before the failure
    bool nextFrameFails;  // else the failure comes with EndFile's index
};

class WriteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailureTest, FileIsGoneAndLaterCallsFail) {
    const FailureCase& c = GetParam();
    TempFolder folder;
    std::string path = folder.File("out.avi");
    auto frame = MakeFrame(8, 8);
    TAVICreator writer;
    {
        FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.Active());
        ASSERT_EQ(writer.BeginFile(path, 40, 10000, frame.get()), c.beginSucceeds);
        for (int i = 0; i < c.framesAccepted; ++i)
            ASSERT_TRUE(writer.AddBitmap(frame.get())) << "frame " << i;
        if (c.nextFrameFails) {
            EXPECT_FALSE(writer.AddBitmap(frame.get()));
        }
        EXPECT_FALSE(writer.EndFile(false));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.EndFile(false));
    EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WriteFailureTest,
    ::testing::Values(FailureCase{"WhileWritingTheHeaders", 100, false, 0, false},
                      FailureCase{"InTheMiddleOfAFrame", 500, true, 1, true},
                      FailureCase{"WhileWritingTheIndex", 850, true, 3, false}),
    [](const auto& param) { return std::string(param.param.name); });

// With the first RIFF cut after two frames, the third frame closes it (standard index up to 680,
// "idx1" up to 720) and opens a continuation part (headers up to 744, the frame up to 944).
TEST(WriteFailureTest, FailureWhileContinuingPastTheFirstRiffDeletesTheFile) {
    TAVILimits limits;
    limits.FirstRiffBytes = 750;
    for (rlim_t failAt : {660, 700, 730, 850}) {
        TempFolder folder;
        std::string path = folder.File("out.avi");
        auto frame = MakeFrame(8, 8);
        TAVICreator writer(limits);
        FileSizeLimit limit(failAt);
        ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
        ASSERT_TRUE(writer.AddBitmap(frame.get()));
        ASSERT_TRUE(writer.AddBitmap(frame.get()));
        EXPECT_FALSE(writer.AddBitmap(frame.get())) << "file size limit " << failAt;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(writer.EndFile(false));
    }
}

TEST(WriteFailureTest, UncreatableFileCreatesNothingAndLaterCallsFail) {
    TempFolder folder;
    std::string path = folder.File("missing/out.avi");
    auto frame = MakeFrame(8, 8);
    TAVICreator writer;
    EXPECT_FALSE(writer.BeginFile(path, 40, 10000, frame.get()));
    EXPECT_FALSE(writer.AddBitmap(frame.get()));
    EXPECT_FALSE(writer.EndFile(false));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

TEST(WriteFailureTest, WriterWorksAgainAfterAFailedRecording) {
    TempFolder folder;
    std::string path = folder.File("out.avi");
    auto frame = MakeFrame(8, 8);
    TAVICreator writer;
    {
        FileSizeLimit limit(500);
        ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
        ASSERT_TRUE(writer.AddBitmap(frame.get()));
        ASSERT_FALSE(writer.AddBitmap(frame.get()));
    }
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.AddBitmap(frame.get()));
    ASSERT_TRUE(writer.EndFile(false));
    EXPECT_EQ(std::filesystem::file_size(path), 232u + 400 + 8 + 32);
}

}  // namespace
