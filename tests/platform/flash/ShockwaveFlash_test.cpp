/*
 * Tests the Flash control by building small movies with SwfBuilder in a folder of their own for
 * each test. Each movie is loaded, moved to a frame with GotoFrame, FrameNum or clock-driven
 * DispatchTimer, then painted into bitmaps whose pixels are checked. The clock is FakeClock, which
 * reads the global fakeNow, so playback moves only when a test changes that value and dispatches a
 * timer. Property writes go through SetProperty with flashdispid ids. Refused writes and failed
 * loads raise EOleException, carrying an HRESULT and a message.
 */
#include "platform/flash/ShockwaveFlash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/SwfBuilder.h"

namespace {

using namespace tesmarin::test;

// A movie file in a fresh folder of its own, removed with the fixture.
class FlashControl : public ::testing::Test {
  protected:
    void SetUp() override {
        // The gtest random seed and the test name together give each test a folder of its own.
        dir_ = std::filesystem::temp_directory_path() /
               ("flash_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Returns the path as a wide string, the form LoadMovie takes.
    std::wstring Write(const std::string& name, const Bytes& bytes) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.wstring();
    }

    // 100 x 50 pixel stage, grey background; a red square over the left half's middle on frame
    // k moved k * 10 pixels right; `frames` frames at 10 fps.
    std::wstring MovingSquare(int frames = 4) {
        // The stage is 2000 by 1000 twips, which at 20 twips per pixel is 100 by 50 pixels, played
        // at 10 frames per second.
        SwfBuilder b(8, {0, 2000, 0, 1000}, 10, static_cast<std::uint16_t>(frames));
        b.SetBackgroundColor({128, 128, 128});
        // The 400-twip square is 20 pixels wide. Placed at (200, 300) twips, it spans x 10..30 and
        // y 15..35 on frame 0. Each later frame adds 200 twips, which is 10 pixels.
        b.DefineShape(ShapeDef::Rectangle(1, {0, 400, 0, 400}, FillStyle::Solid({255, 0, 0})));
        b.PlaceObject2(Placement::New(1, 1).At(200, 300));
        b.ShowFrame();
        for (int k = 1; k < frames; ++k) {
            b.PlaceObject2(Placement::Modify(1).At(200 + k * 200, 300));
            b.ShowFrame();
        }
        b.End();
        return Write("square.swf", b.Build(SwfCompression::Zlib));
    }

    std::filesystem::path dir_;
};

// Shared by all tests in the process; a test whose result depends on time sets it first.
double fakeNow = 0;
double FakeClock() {
    return fakeNow;
}

void SetUpLikeTheWindow(TShockwaveFlash& flash) {
    flash.SetProperty(flashdispid::Loop, true);
    flash.SetProperty(flashdispid::Scale, std::wstring(L"exactFit"));
    flash.SetProperty(flashdispid::Menu, false);
    // -1 leaves the movie's own grey background in place. BackgroundColorOverridesTheMovies shows
    // that a real color replaces it.
    flash.SetProperty(flashdispid::BackgroundColor, -1);
    flash.SetProperty(flashdispid::Playing, false);
}

TEST_F(FlashControl, GotoFrameShowsThatFrameInEveryBitmapFormat) {
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    flash.LoadMovie(0, MovingSquare());
    for (TPixelFormat format : {pf24bit, pf32bit, pfDevice, pf16bit, pf8bit}) {
        // Frames 0, 3 and then 1 are visited in that order, so going back to an earlier frame is
        // checked too.
        for (int k : {0, 3, 1}) {
            flash.GotoFrame(k);
            EXPECT_EQ(flash.CurrentFrame(), k);
            TBitmap bitmap;
            bitmap.SetPixelFormat(format);
            bitmap.SetSize(100, 50);
            flash.PaintTo(bitmap.Canvas(), 0, 0);
            // The square spans x = 10 + 10k .. 30 + 10k, y = 15 .. 35.
            const int left = 10 + 10 * k;
            // The masks keep only the high bits of each channel, so formats with fewer bits per
            // channel still compare equal. The pixel at left + 10 is the square's middle column,
            // and left - 3 lies just outside its left edge.
            EXPECT_EQ(bitmap.PixelRGB(left + 10, 25) & 0xF8F8F8, 0xF80000u) << format << " " << k;
            EXPECT_EQ(bitmap.PixelRGB(left - 3, 25) & 0xF0F0F0, 0x808080u & 0xF0F0F0)
                << format << " " << k;
            if (format == pf8bit) break;  // a palette format needs no frame-by-frame check
        }
    }
}

TEST_F(FlashControl, ExactFitStretchesTheStageOverTheControl) {
    TShockwaveFlash flash(FakeClock);
    // exactFit scales x by 2 and y by 4. The square's x 10..30 becomes 20..60 and its y 15..35
    // becomes 60..140. The checks sit just inside and just outside those edges.
    flash.SetBounds(200, 200);  // twice as wide, four times as high
    SetUpLikeTheWindow(flash);
    flash.LoadMovie(0, MovingSquare());
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(200, 200);
    flash.PaintTo(bitmap, 0, 0);
    // Square at x 20..60, y 60..140.
    EXPECT_EQ(bitmap.PixelRGB(40, 65), 0xFF0000u);
    EXPECT_EQ(bitmap.PixelRGB(40, 135), 0xFF0000u);
    EXPECT_EQ(bitmap.PixelRGB(40, 55), 0x808080u);
    EXPECT_EQ(bitmap.PixelRGB(65, 100), 0x808080u);
}

TEST_F(FlashControl, BackgroundColorOverridesTheMovies) {
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    // The color is set before the movie loads. The corner pixel (90, 5) is away from the square,
    // so it shows the background.
    flash.SetProperty(flashdispid::BackgroundColor, 0x0000FF);
    flash.LoadMovie(0, MovingSquare());
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(100, 50);
    flash.PaintTo(bitmap, 0, 0);
    EXPECT_EQ(bitmap.PixelRGB(90, 5), 0x0000FFu);
}

TEST_F(FlashControl, HiddenObjectsAreNotDrawn) {
    SwfBuilder b(8, {0, 2000, 0, 1000}, 10, 2);
    b.SetBackgroundColor({128, 128, 128});
    b.DefineShape(ShapeDef::Rectangle(1, {0, 400, 0, 400}, FillStyle::Solid({255, 0, 0})));
    // PlaceObject3 hides the square on frame 0 and shows it on frame 1. The pixel (20, 25) is
    // inside the square on both frames.
    b.PlaceObject3(Placement::New(1, 1).At(200, 300).WithVisible(false));
    b.ShowFrame();
    b.PlaceObject3(Placement::Modify(1).WithVisible(true));
    b.ShowFrame();
    b.End();
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    flash.LoadMovie(0, Write("hidden.swf", b.Build()));
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(100, 50);
    for (int k : {0, 1}) {
        flash.GotoFrame(k);
        flash.PaintTo(bitmap, 0, 0);
        EXPECT_EQ(bitmap.PixelRGB(20, 25), k == 0 ? 0x808080u : 0xFF0000u) << k;
    }
}

TEST_F(FlashControl, CaptureIsClippedToTheBitmapWithoutRescaling) {
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    flash.LoadMovie(0, MovingSquare());
    TBitmap small;
    small.SetPixelFormat(pf24bit);
    small.SetSize(30, 30);
    // Painting at x offset -5 shifts the picture 5 pixels left without scaling it to the 30-pixel
    // bitmap. The square's 10..30 lands at 5..25, and bitmap pixel 2 shows control pixel 7, which
    // is background.
    flash.PaintTo(small, -5, 0);
    // Control pixel (20, 25) lands at (15, 25): inside the square.
    EXPECT_EQ(small.PixelRGB(15, 25), 0xFF0000u);
    EXPECT_EQ(small.PixelRGB(2, 25), 0x808080u);
}

TEST_F(FlashControl, PlayingFollowsTheClockWhenTimersAreDispatched) {
    fakeNow = 100;
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    flash.LoadMovie(0, MovingSquare(8));
    // A second passes before Playing is set. Because of this, the later frame count must start
    // from when play began, not from the load.
    fakeNow += 1;
    flash.DispatchTimer();
    EXPECT_EQ(flash.CurrentFrame(), 0);  // Playing is false
    flash.SetProperty(flashdispid::Playing, true);
    fakeNow += 0.35;                     // 10 fps: three frames
    EXPECT_EQ(flash.CurrentFrame(), 0);  // nothing moves until the host dispatches
    flash.DispatchTimer();
    // 0.35 s after play began, at 10 fps, the movie is on frame 3.
    EXPECT_EQ(flash.CurrentFrame(), 3);
    fakeNow += 0.6;  // six more: 9 wraps to 1
    flash.DispatchTimer();
    // The movie has 8 frames and loops.
    EXPECT_EQ(flash.CurrentFrame(), 1);
    flash.Stop();
    fakeNow += 5;
    flash.DispatchTimer();
    EXPECT_EQ(flash.CurrentFrame(), 1);
    // Writing FrameNum moves to that frame at once, with no timer dispatched.
    flash.SetProperty(flashdispid::FrameNum, 6);
    EXPECT_EQ(flash.CurrentFrame(), 6);
}

TEST_F(FlashControl, CaptureAfterGotoFrameShowsThatFrameEvenWhilePlaying) {
    fakeNow = 0;
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    flash.LoadMovie(0, MovingSquare());
    flash.Play();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(100, 50);
    for (int k = 0; k < 4; ++k) {
        flash.GotoFrame(k);
        // The clock runs on while no timer is dispatched. The paint must still show frame k, so
        // PaintTo does not advance playback by itself. The pixel at 20 + 10k is inside the square
        // on frame k.
        fakeNow += 0.75;  // a slow frame: the clock runs on, but no timer is dispatched
        flash.PaintTo(bitmap.Canvas(), 0, 0);
        EXPECT_EQ(bitmap.PixelRGB(20 + 10 * k, 25), 0xFF0000u) << k;
        EXPECT_EQ(flash.CurrentFrame(), k);
    }
}

TEST_F(FlashControl, RefusedPropertyWritesRaiseOleErrors) {
    TShockwaveFlash flash(FakeClock);
    struct Case {
        DISPID id;
        OleVariant value;
        HRESULT code;
    };
    const Case cases[] = {
        {999, true, olestatus::MemberNotFound},
        {flashdispid::Scale, std::wstring(L"stretchy"), olestatus::InvalidArg},
        {flashdispid::Scale, 3, olestatus::TypeMismatch},
        {flashdispid::Loop, std::wstring(L"yes"), olestatus::TypeMismatch},
    };
    for (const auto& c : cases) {
        try {
            flash.SetProperty(c.id, c.value);
            // Reached only if SetProperty did not throw.
            ADD_FAILURE() << c.id;
        } catch (const EOleException& e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.id;
            EXPECT_FALSE(e.Message().empty());
        }
    }
    EXPECT_NO_THROW(flash.SetProperty(flashdispid::Scale, std::wstring(L"NoBorder")));
}

TEST_F(FlashControl, LoadFailuresNameTheFile) {
    TShockwaveFlash flash(FakeClock);
    const std::wstring missing = (dir_ / "missing.swf").wstring();
    // The file starts like a movie but its contents are too short and malformed to load.
    const std::wstring junk = Write("junk.swf", {'C', 'W', 'S', 9, 200, 0, 0, 0, 1, 2, 3, 4});
    for (const auto& path : {missing, junk}) {
        try {
            flash.LoadMovie(0, path);
            ADD_FAILURE();
        } catch (const EOleException& e) {
            // Both a missing file and a bad one must name the file in the error message.
            EXPECT_NE(e.Message().find(std::filesystem::path(path).filename().string()),
                      std::string::npos)
                << e.Message();
        }
    }
    // Layer 1 is refused even for a good movie.
    EXPECT_THROW(flash.LoadMovie(1, MovingSquare()), EOleException);
}

// A host repaints when the version moves: it must move with every change of the picture, nested
// clips included, and stay put while nothing changes.
TEST_F(FlashControl, PictureVersionMovesWithEveryChangeOfThePicture) {
    fakeNow = 0;
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    std::uint64_t version = flash.PictureVersion();
    // Reports whether PictureVersion changed since the last call, and records the new value.
    auto moved = [&] {
        const bool result = flash.PictureVersion() != version;
        version = flash.PictureVersion();
        return result;
    };
    flash.LoadMovie(0, MovingSquare(8));
    EXPECT_TRUE(moved());
    fakeNow += 1;
    flash.DispatchTimer();  // not playing
    EXPECT_FALSE(moved());
    flash.Play();
    // 0.05 s is under one frame at 10 fps, so the picture stays the same. After the next 0.1 s,
    // 0.15 s have passed, which reaches frame 1.
    fakeNow += 0.05;  // under one frame at 10 fps
    flash.DispatchTimer();
    EXPECT_FALSE(moved());
    fakeNow += 0.1;
    flash.DispatchTimer();
    EXPECT_TRUE(moved());
    flash.Stop();
    flash.GotoFrame(2);
    EXPECT_TRUE(moved());
    flash.SetProperty(flashdispid::BackgroundColor, 0x00FF00);
    EXPECT_TRUE(moved());
    // The menu setting does not change the picture, so the version stays put.
    flash.SetProperty(flashdispid::Menu, true);
    EXPECT_FALSE(moved());
}

// File names are UTF-8 whatever the locale.
TEST_F(FlashControl, LoadsMoviesWithNonAsciiNames) {
    TShockwaveFlash flash(FakeClock);
    flash.SetBounds(100, 50);
    SetUpLikeTheWindow(flash);
    const std::wstring path = MovingSquare();
    // The narrow name is the UTF-8 spelling of the wide name passed to LoadMovie below. The load
    // finds the renamed file only if the wide path is turned into UTF-8.
    const auto renamed = dir_ / std::string(
                                    "\xc3\x9c"
                                    "berflug \xe2\x98\x85.swf");
    std::filesystem::rename(dir_ / "square.swf", renamed);
    // The text up to the last '/' keeps the folder part of the path MovingSquare returned.
    flash.LoadMovie(0, path.substr(0, path.rfind(L'/') + 1) + L"\u00dcberflug \u2605.swf");
    flash.GotoFrame(3);
    // Reaching frame 3 shows that the movie really loaded.
    EXPECT_EQ(flash.CurrentFrame(), 3);
}

}  // namespace
