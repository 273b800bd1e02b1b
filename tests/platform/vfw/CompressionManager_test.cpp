// The compression manager: catalogue enumeration, compress queries, location and the settings
// dialog hook.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/vfw/EncoderSettings.h"
#include "platform/vfw/Vfw.h"
#include "platform/vfw/VfwRecording.h"

namespace {

// Takes the low byte first, matching how mmioFOURCC packs the first character, so 'c','v','i','d'
// reads back as "cvid".
std::string TextOf(FOURCC code) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>(code >> shift & 0xFF);
    return text;
}

// Narrows each wide unit to a char and stops at the first NUL. This is only faithful for ASCII
// names.
std::string ShortName(const ICINFO& info) {
    std::string name;
    for (WCHAR c : info.szName) {
        if (c == u'\0') break;
        name += static_cast<char>(c);
    }
    return name;
}

struct Installed {
    FOURCC code;
    std::string name;
};

// Probes indices 0 to 200 and keeps each one ICInfo accepts. `info` is reused across calls and
// only copied out on success.
std::vector<Installed> Enumerate() {
    std::vector<Installed> found;
    ICINFO info{};
    info.dwSize = sizeof info;
    for (DWORD i = 0; i <= 200; ++i)
        if (ICInfo(ICTYPE_VIDEO, i, &info)) found.push_back({info.fccHandler, ShortName(info)});
    return found;
}

// Closes the handle when the object goes out of scope, including when an ASSERT leaves the test
// early. A null handle is not closed.
class OpenedCompressor {
  public:
    explicit OpenedCompressor(HIC hic) : hic_(hic) {}
    ~OpenedCompressor() {
        if (hic_ != nullptr) ICClose(hic_);
    }
    HIC get() const { return hic_; }

  private:
    HIC hic_;
};

LRESULT Query(const char* code, int width, int height, int bits) {
    OpenedCompressor hic(ICOpen(ICTYPE_VIDEO, mmioStringToFOURCC(code, 0), ICMODE_QUERY));
    // A compressor that will not open reports ICERR_BADHANDLE, which tests expecting ICERR_OK or
    // ICERR_BADFORMAT then see as a failure.
    if (hic.get() == nullptr) return ICERR_BADHANDLE;
    BITMAPINFOHEADER header = vfwtest::DibHeader(width, height, bits);
    return ICSendMessage(hic.get(), ICM_COMPRESS_QUERY, reinterpret_cast<DWORD_PTR>(&header), 0);
}

TEST(TextToCode, PadsWithSpacesKeepsCaseAndTakesFourCharacters) {
    struct Case {
        const char* text;
        UINT flags;
        const char* code;
    } cases[] = {
        {"cvid", 0, "cvid"}, {"ab", 0, "ab  "},    {"abcdef", 0, "abcd"},
        {"", 0, "    "},     {nullptr, 0, "    "}, {"mjpg", MMIO_TOUPPER, "MJPG"},
        {"H264", 0, "H264"},
    };
    // Shorter text is padded with spaces, longer text is cut to four characters, and empty or null
    // text gives four spaces. Case is kept unless MMIO_TOUPPER is given, which turns "mjpg" into
    // "MJPG".
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(mmioStringToFOURCCA(c.text, c.flags)), c.code)
            << (c.text ? c.text : "(null)");
    EXPECT_EQ(mmioStringToFOURCC("cvid", 0), mmioFOURCC('c', 'v', 'i', 'd'));
}

// A compressor is listed exactly when the libavcodec the program runs with has its encoder.
TEST(CompressorCatalogue, ListsTheCompressorsWhoseEncoderIsPresent) {
    struct Known {
        const char* code;
        const char* encoder;
    } known[] = {{"cvid", "cinepak"}, {"MSVC", "msvideo1"}, {"MJPG", "mjpeg"}, {"FMP4", "mpeg4"},
                 {"XVID", "libxvid"}, {"H264", "libx264"},  {"FFV1", "ffv1"},  {"HFYU", "huffyuv"},
                 {"ULRG", "utvideo"}, {"MAGY", "magicyuv"}, {"ZMBV", "zmbv"},  {"MPNG", "png"}};
    std::vector<Installed> installed = Enumerate();
    std::set<std::string> codes;
    for (const Installed& c : installed) codes.insert(TextOf(c.code));
    // The set collapses duplicates, so equal sizes mean no code is listed twice.
    EXPECT_EQ(codes.size(), installed.size()) << "a code listed twice";
    for (const Known& k : known) {
        bool present = avcodec_find_encoder_by_name(k.encoder) != nullptr;
        // Each known code must be listed exactly when its encoder is found, in both directions.
        EXPECT_EQ(codes.count(k.code) == 1, present) << k.code;
    }
    // The number listed must equal the known codes minus the missing encoders, so nothing outside
    // the known list appears.
    EXPECT_EQ(
        installed.size(),
        std::size(known) - std::count_if(std::begin(known), std::end(known), [](const Known& k) {
            return avcodec_find_encoder_by_name(k.encoder) == nullptr;
        }));
}

TEST(CompressorCatalogue, InformationAgreesBetweenIndexCodeAndInstance) {
    std::vector<Installed> installed = Enumerate();
    ASSERT_FALSE(installed.empty());
    for (std::size_t i = 0; i < installed.size(); ++i) {
        SCOPED_TRACE(TextOf(installed[i].code));
        EXPECT_FALSE(installed[i].name.empty());
        // The name must fit the 16-unit szName field with room for its terminating NUL.
        EXPECT_LT(installed[i].name.size(), 16u);

        ICINFO byCode{};
        // ICInfo takes a code in place of an index and must return the same compressor.
        ASSERT_TRUE(ICInfo(ICTYPE_VIDEO, installed[i].code, &byCode));
        EXPECT_EQ(byCode.fccHandler, installed[i].code);
        EXPECT_EQ(byCode.fccType, ICTYPE_VIDEO);
        // The size field is filled in even though byCode started zeroed.
        EXPECT_EQ(byCode.dwSize, 568u);

        OpenedCompressor hic(ICOpen(ICTYPE_VIDEO, installed[i].code, ICMODE_QUERY));
        ASSERT_NE(hic.get(), nullptr);
        ICINFO fromInstance{};
        // The instance reports the same filled size as ICInfo.
        EXPECT_EQ(ICGetInfo(hic.get(), &fromInstance, sizeof fromInstance), 568);
        EXPECT_EQ(fromInstance.fccHandler, installed[i].code);
        EXPECT_EQ(ShortName(fromInstance), installed[i].name);
    }
    ICINFO untouched{};
    untouched.fccHandler = 0x1234;
    // An index equal to the count is one past the end: the call fails and leaves the structure
    // untouched.
    EXPECT_FALSE(ICInfo(ICTYPE_VIDEO, static_cast<DWORD>(installed.size()), &untouched));
    EXPECT_EQ(untouched.fccHandler, 0x1234u);
    // Only video compressors are listed; another type finds nothing even at index 0.
    EXPECT_FALSE(ICInfo(mmioFOURCC('a', 'u', 'd', 'c'), 0, &untouched));
}

TEST(CompressorCatalogue, OpensOnlyInstalledCompressorsForCompressing) {
    // An unknown code will not open, and a known code will not open for decompressing. The code's
    // case does not matter, as the lowercase open below shows.
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, mmioFOURCC('N', 'O', 'N', 'E'), ICMODE_QUERY), nullptr);
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_DECOMPRESS), nullptr);
    OpenedCompressor anyCase(ICOpen(ICTYPE_VIDEO, mmioFOURCC('m', 'j', 'p', 'g'), ICMODE_COMPRESS));
    EXPECT_NE(anyCase.get(), nullptr);
}

// Every compressor takes 8-, 16-, 24- and 32-bit frames of a size its encoder accepts, and no
// 1- or 4-bit frames, compressed formats or empty sizes.
TEST(CompressQuery, BitDepthsAndEmptySizesForEveryCompressor) {
    for (const Installed& c : Enumerate()) {
        std::string code = TextOf(c.code);
        SCOPED_TRACE(code);
        for (int bits : {8, 16, 24, 32}) EXPECT_EQ(Query(code.c_str(), 544, 400, bits), ICERR_OK);
        for (int bits : {1, 4}) EXPECT_EQ(Query(code.c_str(), 544, 400, bits), ICERR_BADFORMAT);
        EXPECT_EQ(Query(code.c_str(), 0, 400, 24), ICERR_BADFORMAT);
        EXPECT_EQ(Query(code.c_str(), 544, 0, 24), ICERR_BADFORMAT);
        // A negative height marks top-down rows and is accepted at the same size.
        EXPECT_EQ(Query(code.c_str(), 544, -400, 24), ICERR_OK) << "top-down frames";

        OpenedCompressor hic(ICOpen(ICTYPE_VIDEO, c.code, ICMODE_QUERY));
        BITMAPINFOHEADER rle = vfwtest::DibHeader(544, 400, 8);
        // A biCompression of 1 (BI_RLE8) marks an already compressed input, which is refused.
        rle.biCompression = 1;
        EXPECT_EQ(
            ICSendMessage(hic.get(), ICM_COMPRESS_QUERY, reinterpret_cast<DWORD_PTR>(&rle), 0),
            ICERR_BADFORMAT);
        // A null input format is a bad parameter, not a bad format.
        EXPECT_EQ(ICSendMessage(hic.get(), ICM_COMPRESS_QUERY, 0, 0), ICERR_BADPARAM);
    }
}

// Size limits are the encoders' own: Cinepak and Video 1 work on 4 x 4 blocks, x264 and Xvid
// need even sizes, MPEG-4 Part 2 stops below 8192; the others take any size.
TEST(CompressQuery, SizesAsTheEncoderTakesThem) {
    struct Case {
        const char* code;
        const char* encoder;
        int width;
        int height;
        bool accepted;
    } cases[] = {
        {"cvid", "cinepak", 544, 400, true},  {"cvid", "cinepak", 546, 400, false},
        {"cvid", "cinepak", 544, 402, false}, {"MSVC", "msvideo1", 128, 80, true},
        {"MSVC", "msvideo1", 130, 80, false}, {"MSVC", "msvideo1", 128, 82, false},
        {"H264", "libx264", 546, 400, true},  {"H264", "libx264", 545, 400, false},
        {"H264", "libx264", 544, 401, false}, {"XVID", "libxvid", 545, 400, false},
        {"HFYU", "huffyuv", 545, 401, true},  {"MJPG", "mjpeg", 545, 401, true},
        {"FFV1", "ffv1", 545, 401, true},     {"MPNG", "png", 1, 1, true},
        {"FMP4", "mpeg4", 8192, 64, false},
    };
    for (const Case& c : cases) {
        // Cases whose encoder is missing are skipped, not failed. For example, 546 is not a
        // multiple of 4, so cvid refuses it, while it is even, so x264 takes it.
        if (avcodec_find_encoder_by_name(c.encoder) == nullptr) continue;
        EXPECT_EQ(Query(c.code, c.width, c.height, 24), c.accepted ? ICERR_OK : ICERR_BADFORMAT)
            << c.code << " " << c.width << "x" << c.height;
    }
}

TEST(CompressorLocation, FindsACompressorThatTakesTheFormat) {
    BITMAPINFOHEADER frame = vfwtest::DibHeader(544, 400, 24);
    HIC located =
        ICLocate(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), &frame, nullptr, ICMODE_COMPRESS);
    ASSERT_NE(located, nullptr);
    ICINFO info{};
    ICGetInfo(located, &info, sizeof info);
    EXPECT_EQ(info.fccHandler, mmioFOURCC('M', 'J', 'P', 'G'));
    // The located instance must close cleanly like any opened one.
    EXPECT_EQ(ICClose(located), ICERR_OK);

    // A format the compressor refuses means nothing is located.
    BITMAPINFOHEADER oneBit = vfwtest::DibHeader(544, 400, 1);
    EXPECT_EQ(
        ICLocate(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), &oneBit, nullptr, ICMODE_COMPRESS),
        nullptr);
    EXPECT_EQ(
        ICLocate(ICTYPE_VIDEO, mmioFOURCC('N', 'O', 'N', 'E'), &frame, nullptr, ICMODE_COMPRESS),
        nullptr);
    EXPECT_EQ(
        ICLocate(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), &frame, nullptr, ICMODE_DECOMPRESS),
        nullptr);
    // A handler of 0 asks for any compressor that takes the format.
    OpenedCompressor any(ICLocate(ICTYPE_VIDEO, 0, &frame, nullptr, ICMODE_COMPRESS));
    EXPECT_NE(any.get(), nullptr);

    // An output format names the compressor's own code and the input's size.
    BITMAPINFOHEADER output = frame;
    output.biCompression = mmioFOURCC('M', 'J', 'P', 'G');
    OpenedCompressor withOutput(
        ICLocate(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), &frame, &output, ICMODE_COMPRESS));
    EXPECT_NE(withOutput.get(), nullptr);
    // An output format whose width differs from the input's 544 matches no compressor.
    output.biWidth = 320;
    EXPECT_EQ(
        ICLocate(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), &frame, &output, ICMODE_COMPRESS),
        nullptr);
}

TEST(CompressorInstances, ClosedOrStrayInstancesAreRefused) {
    HIC hic = ICOpen(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_QUERY);
    ASSERT_NE(hic, nullptr);
    EXPECT_EQ(ICClose(hic), ICERR_OK);
    // A second close of the same handle is refused.
    EXPECT_EQ(ICClose(hic), ICERR_BADHANDLE);
    BITMAPINFOHEADER frame = vfwtest::DibHeader(544, 400, 24);
    EXPECT_EQ(ICSendMessage(hic, ICM_COMPRESS_QUERY, reinterpret_cast<DWORD_PTR>(&frame), 0),
              ICERR_BADHANDLE);
    ICINFO info{};
    // A closed handle fills nothing and returns 0 bytes.
    EXPECT_EQ(ICGetInfo(hic, &info, sizeof info), 0);
    EXPECT_EQ(ICClose(nullptr), ICERR_BADHANDLE);
}

class SettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { vfw::ForgetRememberedSettings(); }
    void TearDown() override {
        vfw::SetCompressorDialogProvider(nullptr);
        vfw::ForgetRememberedSettings();
    }
};

TEST_F(SettingsDialogTest, CompressorsWithSettingsSayTheyHaveADialog) {
    struct Case {
        const char* code;
        bool hasDialog;
    } cases[] = {{"MJPG", true},  {"H264", true},  {"FMP4", true}, {"MSVC", true},
                 {"HFYU", false}, {"ULRG", false}, {"MPNG", false}};
    for (const Case& c : cases) {
        OpenedCompressor hic(ICOpen(ICTYPE_VIDEO, mmioStringToFOURCC(c.code, 0), ICMODE_QUERY));
        // Compressors missing from this build are skipped.
        if (hic.get() == nullptr) continue;
        // The query form, with owner -1 and ICMF_CONFIGURE_QUERY, only reports whether a dialog
        // exists. No compressor offers an about box.
        EXPECT_EQ(ICSendMessage(hic.get(), ICM_CONFIGURE, static_cast<DWORD_PTR>(-1),
                                ICMF_CONFIGURE_QUERY),
                  c.hasDialog ? ICERR_OK : ICERR_UNSUPPORTED)
            << c.code;
        EXPECT_EQ(ICSendMessage(hic.get(), ICM_ABOUT, static_cast<DWORD_PTR>(-1), ICMF_ABOUT_QUERY),
                  ICERR_UNSUPPORTED);
    }
}

TEST_F(SettingsDialogTest, WithoutAWindowLayerShowingDoesNothing) {
    OpenedCompressor hic(ICOpen(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_QUERY));
    int owner = 0;
    // With no provider set, configuring still succeeds, but nothing changes.
    EXPECT_EQ(ICSendMessage(hic.get(), ICM_CONFIGURE, reinterpret_cast<DWORD_PTR>(&owner), 0),
              ICERR_OK);
    // The remembered settings stay at their defaults.
    EXPECT_EQ(vfw::RememberedSettings(mmioFOURCC('M', 'J', 'P', 'G')), vfw::EncoderSettings{});
}

TEST_F(SettingsDialogTest, TheDialogSeesItsOwnerAndSettingsAndTheChoiceIsRemembered) {
    std::vector<vfw::SettingsDialogRequest> shown;
    std::optional<vfw::EncoderSettings> answer;
    // The lambda reads `answer` at each call, by reference, so resetting it between the two calls
    // changes what the dialog returns.
    vfw::SetCompressorDialogProvider([&](const vfw::SettingsDialogRequest& request) {
        shown.push_back(request);
        return answer;
    });
    FOURCC h264 = mmioFOURCC('H', '2', '6', '4');
    OpenedCompressor hic(ICOpen(ICTYPE_VIDEO, h264, ICMODE_QUERY));
    if (hic.get() == nullptr) GTEST_SKIP() << "no x264";
    int window = 0;
    auto owner = reinterpret_cast<DWORD_PTR>(&window);

    answer = vfw::EncoderSettings{8000, 12, 0, "veryfast"};
    EXPECT_EQ(ICSendMessage(hic.get(), ICM_CONFIGURE, owner, 0), ICERR_OK);
    answer.reset();  // the user cancels the second time
    EXPECT_EQ(ICSendMessage(hic.get(), ICM_CONFIGURE, owner, 0), ICERR_OK);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, static_cast<HWND>(&window));
    EXPECT_EQ(shown[0].code, h264);
    EXPECT_TRUE(shown[0].hasQuality);
    EXPECT_TRUE(shown[0].hasKeyFrames);
    EXPECT_TRUE(shown[0].hasBitRate);
    EXPECT_EQ(shown[0].presets.front(), "ultrafast");
    // The first dialog sees the defaults. The second sees the first choice, which shows the choice
    // was remembered before the cancel.
    EXPECT_EQ(shown[0].current, vfw::EncoderSettings{});
    EXPECT_EQ(shown[1].current, (vfw::EncoderSettings{8000, 12, 0, "veryfast"}));
    // A cancelled dialog leaves the earlier choice in place.
    EXPECT_EQ(vfw::RememberedSettings(h264), (vfw::EncoderSettings{8000, 12, 0, "veryfast"}));

    // Asking whether there is a dialog shows none.
    ICSendMessage(hic.get(), ICM_CONFIGURE, static_cast<DWORD_PTR>(-1), ICMF_CONFIGURE_QUERY);
    // The query call did not run the provider, so the count of dialogs shown is still two.
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
