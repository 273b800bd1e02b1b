// The writer component's properties, its compressor catalogue and the flags and handles of a
// compressed recording from BeginVideo to FinishVideo.
#include "AviWriter_2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "AviWriter_2_fixture.h"
#include "platform/Exception.h"
#include "platform/Screen.h"
#include "platform/vfw/EncoderSettings.h"
#include "support/AviReadBack.h"
#include "support/TempFolder.h"

namespace {

using tesmarin::test::TempFolder;
using writer_test::MessageOf;
using writer_test::PatternBitmap;
using writer_test::SetUpCompressed;

// ---- Properties -------------------------------------------------------------------------

TEST(AviWriter2Properties, SizeSettersClearTheLowFourBits) {
    // Each case pairs a value given to both size setters with the value they keep once its low
    // four bits are cleared.
    struct Case {
        int given;
        int stored;
    };
    // Clearing the low four bits rounds down to a multiple of 16: 550 is 512 + 38, and 38 becomes
    // 32, giving 544; 1087 gives 1072; 15 gives 0; 16 and 400 already are multiples and stay.
    const Case cases[] = {{550, 544}, {400, 400}, {15, 0}, {16, 16}, {0, 0}, {1087, 1072}};
    TAviWriter_2 writer;
    for (const Case& c : cases) {
        // Both setters get the same value, so one table checks width and height together.
        writer.SetWidth(c.given);
        writer.SetHeight(c.given);
        EXPECT_EQ(writer.Width(), c.stored) << c.given;
        EXPECT_EQ(writer.Height(), c.stored) << c.given;
    }
}

// A writer takes its default size from the screen known at construction, so each block builds a
// fresh writer after setting the screen.
TEST(AviWriter2Properties, DefaultsComeFromTheScreenThenTheStoredLayoutReplacesThem) {
    SetScreenSize(0, 0);  // no screen known
    {
        TAviWriter_2 writer;
        EXPECT_EQ(writer.Width(), 192);
        EXPECT_EQ(writer.Height(), 96);  // 108 with its low bits cleared
        EXPECT_EQ(writer.FrameTime, 1000);
        EXPECT_TRUE(writer.Stretch);
        EXPECT_EQ(writer.PixelFormat(), pf24bit);
        EXPECT_EQ(writer.filename, "");
        EXPECT_FALSE(writer.OnProgress);
        // The fixture's stored layout sets 128 x 80, and frame time, stretch and pixel format keep
        // their defaults.
        ApplyStoredProperties(writer);
        EXPECT_EQ(writer.Width(), 128);
        EXPECT_EQ(writer.Height(), 80);
        EXPECT_EQ(writer.FrameTime, 1000);
        EXPECT_TRUE(writer.Stretch);
        EXPECT_EQ(writer.PixelFormat(), pf24bit);
    }
    SetScreenSize(2560, 1440);
    {
        TAviWriter_2 writer;
        // 256 x 144 is a tenth of 2560 x 1440, and both are already multiples of 16, so clearing
        // the low bits changes nothing.
        EXPECT_EQ(writer.Width(), 256);
        EXPECT_EQ(writer.Height(), 144);
    }
    // The screen goes back to unknown so later tests start as this one did.
    SetScreenSize(0, 0);
}

TEST(AviWriter2Properties, PixelFormatSetterTakesOnlyFormatsWithADeviceIndependentLayout) {
    struct Case {
        TPixelFormat format;
        bool accepted;
    };
    // One, 4, 8, 24 and 32 bits are accepted; device, 15, 16 bits and custom are refused.
    const Case cases[] = {{pfDevice, false}, {pf1bit, true},   {pf4bit, true},
                          {pf8bit, true},    {pf15bit, false}, {pf16bit, false},
                          {pf24bit, true},   {pf32bit, true},  {pfCustom, false}};
    for (const Case& c : cases) {
        TAviWriter_2 writer;
        // Starting from 32 bits shows that a refused format leaves the earlier one in place.
        writer.SetPixelFormat(pf32bit);
        // MessageOf gives the text of what the call raises, or an empty string when it raises
        // nothing.
        std::string message = MessageOf([&] { writer.SetPixelFormat(c.format); });
        if (c.accepted) {
            EXPECT_EQ(message, "") << int(c.format);
            EXPECT_EQ(writer.PixelFormat(), c.format);
        } else {
            EXPECT_EQ(message, "Pixelformat not supported") << int(c.format);
            EXPECT_EQ(writer.PixelFormat(), pf32bit);
        }
    }
    TAviWriter_2 writer;
    // The refusal reaches the caller as the platform's Exception type, not only as a message.
    EXPECT_THROW(writer.SetPixelFormat(pf16bit), Exception);
}

// Byte by byte from the lowest: in 0x00434241 the lowest byte 0x41 is 'A', and the zero top byte
// stays as a fourth character.
TEST(AviWriter2Properties, FourCCToTextKeepsEveryByteLowestFirst) {
    EXPECT_EQ(TAviWriter_2::FourCCToText(mmioFOURCC('c', 'v', 'i', 'd')), "cvid");
    EXPECT_EQ(TAviWriter_2::FourCCToText(0x00434241), std::string("ABC\0", 4));
    // A zero code still gives four characters, each NUL, never an empty string.
    EXPECT_EQ(TAviWriter_2::FourCCToText(0), std::string(4, '\0'));
}

// ---- Compressor catalogue -------------------------------------------------------------------

std::vector<FOURCC> InstalledCodesInIndexOrder() {
    // Indexes 0 to 200 are asked in turn and indexes without a video compressor are skipped, so
    // the codes keep the index order.
    std::vector<FOURCC> codes;
    ICINFO info{};
    for (DWORD index = 0; index <= 200; ++index)
        if (ICInfo(ICTYPE_VIDEO, index, &info)) codes.push_back(info.fccHandler);
    return codes;
}

bool Listed(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(AviWriter2Catalogue, ListsAcceptingCompressorsInIndexOrderAfterNoCompression) {
    TAviWriter_2 writer;
    ApplyStoredProperties(writer);  // 128 x 80, 24 bits, as the window fills its list
    // A stale item shows that FillCompressorList replaces the list instead of appending to it.
    std::vector<std::string> list = {"left over"};
    writer.FillCompressorList(list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], "No Compression");
    EXPECT_FALSE(Listed(list, "left over"));

    // Items are the code, one space and the short name; their codes follow the index order.
    std::vector<FOURCC> installed = InstalledCodesInIndexOrder();
    // Each search starts after the last match, so a code listed out of index order, or listed
    // twice, runs off the end and fails.
    auto next = installed.begin();
    for (std::size_t i = 1; i < list.size(); ++i) {
        // At least six characters: four for the code, one space and one or more for the name.
        ASSERT_GE(list[i].size(), 6u) << list[i];
        EXPECT_EQ(list[i][4], ' ') << list[i];
        FOURCC code = mmioStringToFOURCC(list[i].substr(0, 4).c_str(), 0);
        next = std::find(next, installed.end(), code);
        ASSERT_NE(next, installed.end()) << list[i] << " is not installed or out of order";
        ++next;
    }
    // These items are checked only where their compressor is installed, so the test also passes on
    // machines without them.
    for (const char* item : {"MJPG Motion JPEG", "FFV1 FFV1", "H264 x264 H.264"}) {
        if (std::find(installed.begin(), installed.end(), mmioStringToFOURCC(item, 0)) !=
            installed.end()) {
            EXPECT_TRUE(Listed(list, item)) << item;
        }
    }
}

TEST(AviWriter2Catalogue, CompressorsThatRefuseTheFrameFormatAreLeftOut) {
    struct Case {
        const char* what;
        int width;
        TPixelFormat format;
    };
    // No compressor takes 4-bit frames, nor frames without pixels.
    const Case cases[] = {
        {"4-bit frames", 128, pf4bit}, {"1-bit frames", 128, pf1bit}, {"zero width", 0, pf24bit}};
    for (const Case& c : cases) {
        TAviWriter_2 writer;
        // Width 0 stands for a frame without pixels; 4-bit and 1-bit frames keep the usual 128
        // width.
        writer.SetWidth(c.width);
        writer.SetHeight(80);
        writer.SetPixelFormat(c.format);
        std::vector<std::string> list;
        writer.FillCompressorList(list);
        // Only the fixed first item remains when every installed compressor refuses the format.
        EXPECT_EQ(list, std::vector<std::string>{"No Compression"}) << c.what;
    }
}

TEST(AviWriter2Catalogue, SelectCompressorTakesFourCharactersAndNamesWhatItCannotFind) {
    struct Case {
        const char* given;
        const char* stored;
        const char* message;
    };
    // Only the first four characters count: "MJPG Motion JPEG" stores MJPG, a longer unknown name
    // is reported by its first four, a shorter one as given, and an empty name clears the
    // selection without a message.
    const Case cases[] = {
        {"", "", ""},
        {"MJPG Motion JPEG", "MJPG", ""},
        {"FFV1", "FFV1", ""},
        {"QQQQQQ", "", "No compressor for QQQQ available"},
        {"QQ", "", "No compressor for QQ available"},
    };
    for (const Case& c : cases) {
        TAviWriter_2 writer;
        ApplyStoredProperties(writer);
        writer.SelectCompressor("H264");  // a failed selection must not keep an older one
        EXPECT_EQ(MessageOf([&] { writer.SelectCompressor(c.given); }), c.message) << c.given;
        EXPECT_EQ(writer.RecordingState().CompressorCode, c.stored) << c.given;
    }
}

// Acceptance is checked when SelectCompressor runs, so the same code that was accepted at 24 bits
// fails after a switch to 4 bits and clears the stored code.
TEST(AviWriter2Catalogue, SelectionIsAskedForTheFrameFormatOfTheMoment) {
    TAviWriter_2 writer;
    ApplyStoredProperties(writer);
    writer.SelectCompressor("MJPG");
    writer.SetPixelFormat(pf4bit);
    EXPECT_EQ(MessageOf([&] { writer.SelectCompressor("MJPG"); }),
              "No compressor for MJPG available");
    EXPECT_EQ(writer.RecordingState().CompressorCode, "");
    writer.SetPixelFormat(pf24bit);
    // Zero width also makes the same compressor refuse.
    writer.SetWidth(0);
    EXPECT_EQ(MessageOf([&] { writer.SelectCompressor("MJPG"); }),
              "No compressor for MJPG available");
}

TEST(AviWriter2Catalogue, ConfigureShowsTheChosenCompressorsDialogOwnedByTheWindow) {
    std::vector<vfw::SettingsDialogRequest> shown;
    // The provider replaces the real dialog: it records each request and returns no settings, as
    // if the dialog were cancelled.
    vfw::SetCompressorDialogProvider([&](const vfw::SettingsDialogRequest& request) {
        shown.push_back(request);
        return std::optional<vfw::EncoderSettings>{};
    });
    int window = 0;
    // The address of a local serves as the window handle; it is only compared with the one the
    // request carries.
    HWND owner = &window;
    TAviWriter_2 writer;
    ApplyStoredProperties(writer);

    writer.ConfigureCompressor(owner);  // no compressor chosen: nothing to configure
    EXPECT_TRUE(shown.empty());

    writer.SelectCompressor("MJPG");
    writer.ConfigureCompressor(owner);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].code, mmioFOURCC('M', 'J', 'P', 'G'));
    // Removing the provider and forgetting remembered settings keeps this test's dialog and
    // settings out of later tests.
    vfw::SetCompressorDialogProvider({});
    vfw::ForgetRememberedSettings();
}

// ---- Recording state --------------------------------------------------------------------

enum class Step { Begin, Add, EndFrames, Finish };

struct StateCase {
    const char* name;
    std::vector<Step> steps;
    int abortAtFrame;         // 0: the progress handler never aborts
    const char* lastMessage;  // what the last step raises
    // These three flags and the handle flags are what RecordingState reports after the last step.
    bool videoInitialized;
    bool videoFinalized;
    bool aborted;
    bool handles[3];   // file, video stream, compressed stream
    int framesOnDisk;  // -1: the file is still open or absent
};

// Builds a step list, for example Repeat({Begin}, 3, {EndFrames}) gives Begin, Add, Add, Add,
// EndFrames.
std::vector<Step> Repeat(std::vector<Step> head, int adds, std::vector<Step> tail) {
    head.insert(head.end(), adds, Step::Add);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The rows show the rules: BeginVideo opens the file and video stream, the first frame adds the
// compressed stream, EndFrames swaps initialized for finalized, and FinishVideo closes all three
// handles; a second FinishVideo or one without EndFrames raises "Video must be finalized", and
// after an abort the finalized and aborted flags outlive FinishVideo.
const StateCase kStateCases[] = {
    {"idle", {}, 0, "", false, false, false, {false, false, false}, -1},
    {"begun", {Step::Begin}, 0, "", true, false, false, {true, true, false}, -1},
    {"first frame", {Step::Begin, Step::Add}, 0, "", true, false, false, {true, true, true}, -1},
    {"frames ended",
     Repeat({Step::Begin}, 3, {Step::EndFrames}),
     0,
     "",
     false,
     true,
     false,
     {true, true, true},
     -1},
    {"finished",
     Repeat({Step::Begin}, 30, {Step::EndFrames, Step::Finish}),
     0,
     "",
     false,
     false,
     false,
     {false, false, false},
     30},
    {"aborted at 20",
     Repeat({Step::Begin}, 25, {Step::EndFrames, Step::Finish}),
     20,
     "",
     false,
     true,
     true,
     {false, false, false},
     20},
    {"finished without EndFrames",
     Repeat({Step::Begin}, 3, {Step::Finish}),
     0,
     "Video must be finalized",
     true,
     false,
     false,
     {false, false, false},
     3},
    {"finished twice",
     Repeat({Step::Begin}, 2, {Step::EndFrames, Step::Finish, Step::Finish}),
     0,
     "Video must be finalized",
     false,
     false,
     false,
     {false, false, false},
     2},
    {"finished with nothing begun",
     {Step::EndFrames, Step::Finish},
     0,
     "",
     false,
     false,
     false,
     {false, false, false},
     -1},
    {"frame before BeginVideo",
     {Step::Add},
     0,
     "Video must be initialized.",
     false,
     false,
     false,
     {false, false, false},
     -1},
    {"frame after EndFrames",
     {Step::Begin, Step::Add, Step::EndFrames, Step::Add},
     0,
     "Video must be initialized.",
     false,
     true,
     false,
     {true, true, true},
     -1},
    {"begun without a frame and finished",
     {Step::Begin, Step::EndFrames, Step::Finish},
     0,
     "",
     false,
     false,
     false,
     {false, false, false},
     -1},
};

// Google Test prints a parameter with this overload, so a failure names its case instead of
// dumping the struct's bytes.
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

class AviWriter2State : public testing::TestWithParam<StateCase> {};

TEST_P(AviWriter2State, FlagsHandlesAndFileFollowTheRecording) {
    const StateCase& c = GetParam();
    TempFolder folder;
    std::string path = folder.File("state.avi");
    TAviWriter_2 writer;
    // The fixture sets up an MJPG recording of 64 x 48 frames into the folder's file.
    SetUpCompressed(writer, "MJPG", path, 64, 48);
    // A handler is installed only for cases that abort; it sets the abort flag when the count
    // reaches the case's frame.
    if (c.abortAtFrame > 0)
        writer.OnProgress = [&](TAviWriter_2*, int count, bool& abort) {
            if (count == c.abortAtFrame) abort = true;
        };
    // Each step overwrites the message, so only what the last step raises is compared.
    std::string message;
    // Every added frame gets a new pattern seed.
    int frame = 0;
    for (Step step : c.steps) {
        message = MessageOf([&] {
            switch (step) {
                case Step::Begin:
                    // The compressed route starts without a first frame.
                    writer.BeginVideo(nullptr);
                    break;
                case Step::Add:
                    writer.AddVideoFrame(*PatternBitmap(64, 48, frame++));
                    break;
                case Step::EndFrames:
                    writer.EndFrames();
                    break;
                case Step::Finish:
                    writer.FinishVideo();
                    break;
            }
        });
    }
    EXPECT_EQ(message, c.lastMessage);
    TAviWriter_2::TRecordingState state = writer.RecordingState();
    EXPECT_EQ(state.VideoInitialized, c.videoInitialized);
    EXPECT_EQ(state.VideoFinalized, c.videoFinalized);
    EXPECT_EQ(state.Aborted, c.aborted);
    EXPECT_EQ(state.HasAviFile, c.handles[0]);
    EXPECT_EQ(state.HasVideoStream, c.handles[1]);
    EXPECT_EQ(state.HasCompressedStream, c.handles[2]);
    // A count of -1 skips the read-back, since the file is then still open or was never written.
    if (c.framesOnDisk >= 0) {
        auto facts = ProbeAviVideo(path);
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(facts->frames, c.framesOnDisk);
    }
}

// Names may hold only letters, digits and underscores, so "aborted at 20" becomes "aborted_at_20";
// the cast keeps isalnum away from negative char values.
INSTANTIATE_TEST_SUITE_P(Recording, AviWriter2State, testing::ValuesIn(kStateCases),
                         [](const testing::TestParamInfo<StateCase>& param) {
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

TEST(AviWriter2Progress, FiresEveryTwentyFramesOnTheCompressedRouteOnly) {
    TempFolder folder;
    for (int frames : {19, 61}) {
        TAviWriter_2 writer;
        SetUpCompressed(writer, "MJPG", folder.File("progress.avi"), 64, 48);
        std::vector<int> counts;
        writer.OnProgress = [&](TAviWriter_2* sender, int count, bool&) {
            EXPECT_EQ(sender, &writer);
            counts.push_back(count);
        };
        writer.BeginVideo(nullptr);
        for (int k = 0; k < frames; ++k) writer.AddVideoFrame(*PatternBitmap(64, 48, k));
        writer.EndFrames();
        writer.FinishVideo();
        // With 19 frames the count never reaches 20; with 61 it reports 20, 40 and 60.
        EXPECT_EQ(counts, frames == 19 ? std::vector<int>{} : std::vector<int>({20, 40, 60}));
    }
    // A writer without a selected compressor writes directly, and BeginVideo then takes the first
    // frame for the format.
    TAviWriter_2 direct;
    direct.filename = folder.File("direct.avi");
    direct.FrameTime = 40;
    bool called = false;
    direct.OnProgress = [&](TAviWriter_2*, int, bool&) { called = true; };
    auto first = PatternBitmap(64, 48, 0);
    direct.BeginVideo(first.get());
    for (int k = 0; k < 40; ++k) direct.AddVideoFrame(*PatternBitmap(64, 48, k));
    direct.EndFrames();
    direct.FinishVideo();
    // The handler stays silent on the direct route even though 40 frames pass the count of 20.
    EXPECT_FALSE(called);
    auto facts = ProbeAviVideo(folder.File("direct.avi"));
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 40);
}

TEST(AviWriter2Progress, AbortAtFrameFortyKeepsFortyFramesAndDropsTheRestQuietly) {
    TempFolder folder;
    std::string path = folder.File("aborted.avi");
    TAviWriter_2 writer;
    SetUpCompressed(writer, "MJPG", path, 64, 48);
    // The handler asks to stop at count 40, once the 40th frame is written.
    writer.OnProgress = [](TAviWriter_2*, int count, bool& abort) { abort = count == 40; };
    writer.BeginVideo(nullptr);
    for (int k = 0; k < 75; ++k) {
        writer.AddVideoFrame(*PatternBitmap(64, 48, k));
        // The index follows k + 1 until 40 and then stays there: later frames are dropped without
        // any error.
        EXPECT_EQ(writer.RecordingState().FrameIndex, std::min(k + 1, 40));
    }
    writer.EndFrames();
    EXPECT_NO_THROW(writer.FinishVideo());
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 40);

    // The next recording starts afresh.
    writer.BeginVideo(nullptr);
    // BeginVideo clears the abort flag and restarts the frame index.
    EXPECT_FALSE(writer.RecordingState().Aborted);
    writer.AddVideoFrame(*PatternBitmap(64, 48, 0));
    EXPECT_EQ(writer.RecordingState().FrameIndex, 1);
    writer.EndFrames();
    writer.FinishVideo();
}

// A handler that throws is the caller's own failure, not the file's: the frames written stay and
// the recording goes on to a complete file.
TEST(AviWriter2Progress, HandlerThatThrowsKeepsTheFramesWritten) {
    TempFolder folder;
    std::string path = folder.File("handler-threw.avi");
    TAviWriter_2 writer;
    SetUpCompressed(writer, "MJPG", path, 64, 48);
    // Count 20 arrives with the twentieth AddVideoFrame, the one given pattern 19.
    writer.OnProgress = [](TAviWriter_2*, int count, bool&) {
        if (count == 20) throw std::runtime_error("handler failed");
    };
    writer.BeginVideo(nullptr);
    for (int k = 0; k < 19; ++k) writer.AddVideoFrame(*PatternBitmap(64, 48, k));
    EXPECT_EQ(MessageOf([&] { writer.AddVideoFrame(*PatternBitmap(64, 48, 19)); }),
              "handler failed");
    // The failure from the handler leaves the recording initialized, so further frames are
    // accepted.
    EXPECT_TRUE(writer.RecordingState().VideoInitialized);
    for (int k = 20; k < 25; ++k) writer.AddVideoFrame(*PatternBitmap(64, 48, k));
    writer.EndFrames();
    writer.FinishVideo();
    auto facts = ProbeAviVideo(path);
    ASSERT_TRUE(facts.has_value());
    // Twenty-five on disk means the frame whose progress call threw was written as well.
    EXPECT_EQ(facts->frames, 25);
}

}  // namespace
