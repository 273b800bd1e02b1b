// Play, stop, the slider following the movie and seeking when the user moves it; the movie's
// picture on screen.
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>

#include "WindowTestSupport.h"
#include "app/FlashControlHost.h"
#include "app/TrackBar.h"
#include "app/Unit1.h"
#include "platform/flash/ShockwaveFlash.h"

using namespace window_test;
using tesmarin::test::TempFolder;

namespace {

// Where the style draws the slider's track: clicks there page toward the click.
QRect GrooveOf(const QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.subControls = QStyle::SC_All;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove,
                                          &slider);
}

}  // namespace

class PlaybackTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ResetDialogs(); }

    void WithoutAMovieOnlyTheThumbMoves() {
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        form.TrackBar1->setFocus();
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);
        QCOMPARE(form.TrackBar1->Position(), 1);
        form.Timer1Timer(form.Timer1);
        QCOMPARE(form.TrackBar1->Position(), 1);
        QVERIFY(Dialogs().Errors.empty());
    }

    void PollNeverSeeksAndUserMovesDo() {
        TempFolder dir;
        MovieSpec spec;
        spec.frames = 8;
        spec.headerFrames = 5;  // the movie plays beyond what its header says
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        OpenMovie(WriteMovie(dir.File("m.swf"), spec));
        form.Timer1->stop();  // ticks are driven by hand here

        FlashControl->GotoFrame(3);
        std::uint64_t version = FlashControl->PictureVersion();
        form.Timer1Timer(form.Timer1);
        QCOMPARE(form.TrackBar1->Position(), 3);
        QCOMPARE(FlashControl->PictureVersion(), version);  // no seek
        QVERIFY(!SliderUpdating);

        // Beyond the slider's maximum: the thumb stands at the maximum, the movie stays.
        FlashControl->GotoFrame(6);
        version = FlashControl->PictureVersion();
        form.Timer1Timer(form.Timer1);
        QCOMPARE(form.TrackBar1->Position(), 4);
        QCOMPARE(FlashControl->CurrentFrame(), 6);
        QCOMPARE(FlashControl->PictureVersion(), version);

        // The user's moves seek: keys, and a click on the track.
        form.TrackBar1->setFocus();
        QTest::keyClick(form.TrackBar1, Qt::Key_Home);
        QCOMPARE(FlashControl->CurrentFrame(), 0);
        QTest::keyClick(form.TrackBar1, Qt::Key_Right);
        QCOMPARE(FlashControl->CurrentFrame(), 1);
        // A user action that leaves the thumb in place seeks all the same.
        QTest::keyClick(form.TrackBar1, Qt::Key_Home);
        FlashControl->GotoFrame(2);
        QTest::keyClick(form.TrackBar1, Qt::Key_Left);
        QCOMPARE(form.TrackBar1->Position(), 0);
        QCOMPARE(FlashControl->CurrentFrame(), 0);

        const QRect groove = GrooveOf(*form.TrackBar1);
        QTest::mouseClick(form.TrackBar1, Qt::LeftButton, {},
                          QPoint(groove.right() - 2, groove.center().y()));
        QVERIFY(form.TrackBar1->Position() > 0);
        QCOMPARE(FlashControl->CurrentFrame(), form.TrackBar1->Position());
    }

    void PlayAndStopForwardToTheControl() {
        TempFolder dir;
        MovieSpec spec;
        spec.frameRate = 50;
        spec.frames = 200;
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        OpenMovie(WriteMovie(dir.File("m.swf"), spec));
        QVERIFY(!FlashControl->IsPlaying());
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QVERIFY(FlashControl->IsPlaying());
        // The movie moves on and the thumb follows it.
        QTRY_VERIFY(form.TrackBar1->Position() >= 3);
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QVERIFY(!FlashControl->IsPlaying());
        const int stopped = FlashControl->CurrentFrame();
        QTest::qWait(150);
        QCOMPARE(FlashControl->CurrentFrame(), stopped);
        QCOMPARE(form.TrackBar1->Position(), stopped);
    }

    // A stopped movie is not drawn again; each frame shown is drawn once, as the control draws it.
    void ScreenShowsTheControlsPictureAndRepaintsOnlyOnChange() {
        TempFolder dir;
        const std::string movie = WriteMovie(dir.File("m.swf"));
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        OpenMovie(movie);
        QTRY_VERIFY(FlashControl->ScreenPictures() >= 1);
        QTest::qWait(200);
        const std::uint64_t drawn = FlashControl->ScreenPictures();
        QTest::qWait(200);
        QCOMPARE(FlashControl->ScreenPictures(), drawn);

        form.TrackBar1->SetPosition(3);
        QTRY_COMPARE(FlashControl->ScreenPictures(), drawn + 1);
        const QImage& shown = FlashControl->ScreenImage();
        QCOMPARE(shown.size(), QSize(160, 112));
        const auto expected = ControlFramesBgr(movie, 160, 112, 4)[3];
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 160; ++x)
                QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu, PixelOf(expected, 160, x, y));
        // Worked out by hand: grey stage, red square from x = 40 on frame 3, green at (100, 60).
        QCOMPARE(shown.pixel(5, 5) & 0xFFFFFFu, 0x808080u);
        QCOMPARE(shown.pixel(45, 15) & 0xFFFFFFu, 0xFF0000u);
        QCOMPARE(shown.pixel(110, 70) & 0xFFFFFFu, 0x00FF00u);
    }
};

static Registered<PlaybackTest> registered("Playback");

// On a screen at twice the density the layout keeps its sizes in device-independent pixels and
// the movie is drawn at the screen's resolution, as sharp as the control draws it at that size.
class HiDpiTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ResetDialogs(); }

    void LayoutInDevicePixelsMovieDrawnSharp() {
        TempFolder dir;
        const std::string movie = WriteMovie(dir.File("m.swf"));
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.devicePixelRatioF(), 2.0);
        OpenMovie(movie);
        QCOMPARE(FlashControl->geometry(), QRect(1, 1, 160, 112));
        QCOMPARE(form.Panel1->geometry(), QRect(0, 88, 162, 114));
        QTRY_VERIFY(FlashControl->ScreenPictures() >= 1);
        const QImage& shown = FlashControl->ScreenImage();
        QCOMPARE(shown.size(), QSize(320, 224));
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        const auto sharp = ControlFramesBgr(movie, 320, 224, 1)[0];
        for (int y = 0; y < 224; ++y)
            for (int x = 0; x < 320; ++x)
                QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu, PixelOf(sharp, 320, x, y));
        // The square's edge falls on a device pixel of its own: 10 logical pixels = 20 device.
        QCOMPARE(shown.pixel(19, 30) & 0xFFFFFFu, 0x808080u);
        QCOMPARE(shown.pixel(20, 30) & 0xFFFFFFu, 0xFF0000u);
    }
};

static Registered<HiDpiTest> registeredHiDpi("HiDpi");

#include "Playback_test.moc"
