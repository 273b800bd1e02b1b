// How a finished video's frames are counted before it is moved into place: a long recording's
// count must cover every RIFF part, so that a short file is still caught.
#include "cli/ConvertOutput.h"

#include <gtest/gtest.h>

#include <string>

#include "BMP2AVI.h"
#include "platform/Graphics.h"
#include "support/TempFolder.h"

namespace {

using tesmarin::test::TempFolder;

void RecordFrames(const std::string& path, int width, int height, int count,
                  const TAVILimits& limits) {
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(width, height);
    TAVICreator writer(limits);
    ASSERT_TRUE(writer.BeginFile(path, 40, 10000, &frame));
    for (int i = 0; i < count; ++i) ASSERT_TRUE(writer.AddBitmap(&frame));
    ASSERT_TRUE(writer.EndFile(false));
}

TEST(AviFileFacts, CountEveryPartOfALongRecording) {
    TempFolder folder;
    std::string path = folder.File("long.avi");
    TAVILimits limits;
    limits.FirstRiffBytes = 1500000;
    limits.ExtensionRiffBytes = 200000;
    RecordFrames(path, 96, 72, 150, limits);
    auto facts = cli::ReadAviFacts(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->Frames, 150);
    EXPECT_EQ(facts->Width, 96);
    EXPECT_EQ(facts->Height, 72);
    EXPECT_FALSE(facts->MoreSegments);
}

// Frames of 4 x 2 pixels leave no "JUNK" chunks to make room for a super index: such a file
// keeps the first part's count and says that more follows.
TEST(AviFileFacts, WithoutExtendedHeaderCountTheFirstPartAndSaySo) {
    TempFolder folder;
    std::string path = folder.File("long.avi");
    TAVILimits limits;
    limits.FirstRiffBytes = 561;
    RecordFrames(path, 4, 2, 5, limits);
    auto facts = cli::ReadAviFacts(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->Frames, 4);
    EXPECT_TRUE(facts->MoreSegments);
}

}  // namespace
