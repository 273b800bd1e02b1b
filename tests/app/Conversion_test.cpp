// "Convert" and "SAVE": the compression panel, the compressor pick and the conversion run on
// both routes, read back as a player reads the video.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "WindowTestSupport.h"
#include "app/FlashControlHost.h"
#include "app/TrackBar.h"
#include "app/Unit1.h"
#include "support/AviReadBack.h"

using namespace window_test;
using tesmarin::test::TempFolder;

namespace {

// Returns the first entry whose text begins with the code, or -1 if none does. Index 0, "No
// Compression", is never a compressor code.
int EntryOf(Tfrm_Orvanel& form, const QString& code) {
    for (int i = 0; i < form.ComboBox2->count(); ++i)
        if (form.ComboBox2->itemText(i).startsWith(code)) return i;
    return -1;
}

// The user picks an entry of the compressor list.
void Pick(Tfrm_Orvanel& form, int index) {
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices. The
    // signal is emitted by hand so the form's handler runs as it would after a click.
    form.ComboBox2->setCurrentIndex(index);
    emit form.ComboBox2->activated(index);
}

}  // namespace

class ConversionTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ResetDialogs(); }

    void ConvertShowsTheCompressionPanel() {
        TempFolder dir;
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        OpenMovie(WriteMovie(dir.File("m.swf"), {320, 200}));
        const int width = form.OuterSize().width();
        // The second press must give the same layout as the first, so the 65-pixel panel is not
        // added to the height twice.
        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(form.Button4, Qt::LeftButton);
            QVERIFY(form.Panel5->isVisible());
            // The panel is placed under the 41-pixel top bar. Panel3 follows at 41 + 65 = 106, and
            // Panel1 at 106 + 47 = 153.
            QCOMPARE(form.Panel5->geometry(), QRect(0, 41, 400, 65));
            QCOMPARE(form.Panel3->geometry().top(), 106);
            // A 320x200 movie plus a 1-pixel bevel on each side gives 322x202.
            QCOMPARE(form.Panel1->geometry(), QRect(0, 153, 322, 202));
            // FrameExtraHeight covers everything but Panel1's content height, so the panel's 65
            // pixels are added on top.
            QCOMPARE(form.OuterSize(), QSize(width, 202 + FrameExtraHeight + 65));
            QCOMPARE(form.size().height(), 153 + 202);
        }
        // A movie opened now leaves no room for the panel until "Convert" is pressed again.
        OpenMovie(WriteMovie(dir.File("n.swf"), {96, 64}));
        // This is the outer size for a 96x64 movie without the panel's 65 pixels. The panel stays
        // visible, but the window leaves it no room.
        QCOMPARE(form.OuterSize(), QSize(FrameExtraWidth + 96, FrameExtraHeight + 64));
        QVERIFY(form.Panel5->isVisible());
        QCOMPARE(form.Panel5->width(), 400);  // held at its minimum width
    }

    void RunWritesEveryFrameUncompressed() {
        TempFolder dir;
        MovieSpec spec;
        spec.frames = 7;
        spec.frameRate = 12;
        const std::string movie = WriteMovie(dir.File("m.swf"), spec);
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        OpenMovie(movie);
        // Playing: converted from frame 0 all the same.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        // The list shows a compressor, but none was picked: the video is uncompressed.
        QVERIFY(form.ComboBox2->currentIndex() > 0);
        const std::string video = dir.File("out.avi");
        // The queued answer is the path the save dialog returns. With no answer queued, the dialog
        // counts as cancelled.
        Dialogs().SaveAnswers.push_back(video);
        const std::uint64_t drawn = FlashControl->ScreenPictures();
        QTest::mouseClick(form.Button6, Qt::LeftButton);
        // Each frame's repaint showed the frame captured for the video, not one drawn again.
        QCOMPARE(FlashControl->ScreenPictures(), drawn);

        QCOMPARE(Dialogs().SaveAsked.size(), std::size_t{1});
        QCOMPARE(Dialogs().SaveAsked[0].defaultExtension, std::string("AVI"));
        QVERIFY(Dialogs().Errors.empty());
        QVERIFY(Dialogs().Informations.empty());
        QVERIFY(form.Label1->isHidden());
        // After the run, both the slider and the control stand on the last frame, 7 − 1 = 6.
        QCOMPARE(form.TrackBar1->Position(), 6);
        QCOMPARE(FlashControl->CurrentFrame(), 6);
        // The writer's frame time is 40 ms, which gives the file's 25 fps (1000 / 40). This is not
        // the movie's 12 fps.
        QCOMPARE(form.AviWriter1->FrameTime, 40);
        QVERIFY(!form.AviWriter1->Stretch);
        QCOMPARE(form.AviWriter1->Width(), 160);
        QCOMPARE(form.AviWriter1->Height(), 112);

        const auto facts = ProbeAviVideo(video);
        QVERIFY(facts.has_value());
        QCOMPARE(facts->codec, std::string("rawvideo"));
        QCOMPARE(facts->frames, 7);
        QCOMPARE(facts->fps, 25.0);
        const auto frames = DecodeAviFramesBgr(video, 160, 112);
        const auto expected = ControlFramesBgr(movie, 160, 112, 7);
        QCOMPARE(frames.size(), std::size_t{7});
        for (int k = 0; k < 7; ++k)
            QVERIFY2(frames[k] == expected[k], qPrintable(QString::number(k)));
        // The screen keeps the last captured frame. The mask drops the alpha byte so the pixel
        // compares with the BGR data.
        const QImage& shown = FlashControl->ScreenImage();
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 160; ++x)
                QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu, PixelOf(expected[6], 160, x, y));
        // Worked out by hand: the red square's left edge at 10 + 10k, the blue/green square.
        QCOMPARE(PixelOf(frames[5], 160, 60, 15), 0xFF0000u);
        QCOMPARE(PixelOf(frames[5], 160, 59, 15), 0x808080u);
        QCOMPARE(PixelOf(frames[5], 160, 110, 70), 0x00FF00u);
        QCOMPARE(PixelOf(frames[4], 160, 110, 70), 0x0000FFu);
    }

    void RunThroughAPickedCompressor() {
        TempFolder dir;
        // No show here: the handlers are called directly, so the run does not depend on the window
        // being exposed.
        const std::string movie = WriteMovie(dir.File("m.swf"));
        Tfrm_Orvanel form;
        OpenMovie(movie);
        form.Button4Click(form.Button4);
        const int png = EntryOf(form, "MPNG");
        // The index must be greater than 0, meaning a real compressor entry and not "No
        // Compression", and the PNG compressor must be present on this system.
        QVERIFY(png > 0);
        Pick(form, png);
        QCOMPARE(form.AviWriter1->RecordingState().CompressorCode, std::string("MPNG"));
        const std::string video = dir.File("out.avi");
        Dialogs().SaveAnswers.push_back(video);
        form.Button6Click(form.Button6);
        QVERIFY(Dialogs().Errors.empty());
        QVERIFY(Dialogs().Informations.empty());
        const auto facts = ProbeAviVideo(video);
        QVERIFY(facts.has_value());
        QCOMPARE(facts->codec, std::string("png"));
        const auto frames = DecodeAviFramesBgr(video, 160, 112);
        // The default movie has 6 frames, so 6 reference frames are drawn for comparison.
        const auto expected = ControlFramesBgr(movie, 160, 112, 6);
        QCOMPARE(frames.size(), std::size_t{6});
        for (int k = 0; k < 6; ++k) QVERIFY(frames[k] == expected[k]);

        // "No Compression" picked afterwards: uncompressed again.
        Pick(form, 0);
        QVERIFY(form.AviWriter1->RecordingState().CompressorCode.empty());
        // The second run writes over the same path. The probe then sees only the new, uncompressed
        // video.
        Dialogs().SaveAnswers.push_back(video);
        form.Button6Click(form.Button6);
        QCOMPARE(ProbeAviVideo(video)->codec, std::string("rawvideo"));
    }

    void CancelledSaveChangesNothing() {
        TempFolder dir;
        Tfrm_Orvanel form;
        OpenMovie(WriteMovie(dir.File("m.swf")));
        // No save answer is queued, so the dialog is cancelled. The writer keeps its stored frame
        // time of 1000 and gets no file name.
        form.Button6Click(form.Button6);
        QCOMPARE(Dialogs().SaveAsked.size(), std::size_t{1});
        QVERIFY(form.Label1->isHidden());
        QCOMPARE(form.AviWriter1->FrameTime, 1000);
        QVERIFY(form.AviWriter1->filename.empty());
    }

    // The uncompressed writer reports nothing; the missing file is the only sign.
    void MissingFileIsReported_data() {
        // Both rows end with no output file: one cannot create its folder, and the other has no
        // frames to write.
        QTest::addColumn<int>("frames");
        QTest::newRow("unwritable folder") << 6;
        QTest::newRow("movie without frames") << 0;
    }

    void MissingFileIsReported() {
        QFETCH(int, frames);
        TempFolder dir;
        MovieSpec spec;
        spec.headerFrames = frames;
        Tfrm_Orvanel form;
        OpenMovie(WriteMovie(dir.File("m.swf"), spec));
        // The 0-frame row saves into an existing folder. This shows that the missing file alone
        // triggers the message, not the path.
        Dialogs().SaveAnswers.push_back(frames == 0 ? dir.File("none.avi")
                                                    : dir.File("no/such/folder/out.avi"));
        form.Button6Click(form.Button6);
        // The result is an information message, not an error message.
        QVERIFY(Dialogs().Errors.empty());
        QCOMPARE(Dialogs().Informations,
                 std::vector<std::string>{
                     "Save Failed, select another compression method and try again"});
        QVERIFY(form.Label1->isHidden());
    }

    // The compressed writer raises: the message is shown and "SAVING..." stays up.
    void WriterExceptionIsShownAndLeavesSavingUp() {
        TempFolder dir;
        Tfrm_Orvanel form;
        form.show();
        OpenMovie(WriteMovie(dir.File("m.swf")));
        form.Button4Click(form.Button4);
        // A compressed writer raises when the folder cannot be created, unlike the uncompressed
        // writer.
        Pick(form, EntryOf(form, "MPNG"));
        Dialogs().SaveAnswers.push_back(dir.File("no/such/folder/out.avi"));
        QTest::mouseClick(form.Button6, Qt::LeftButton);
        QCOMPARE(Dialogs().Errors.size(), std::size_t{1});
        QVERIFY2(Dialogs().Errors[0].starts_with("Failed to create AVI video file. Err: $"),
                 Dialogs().Errors[0].c_str());
        QVERIFY(Dialogs().Informations.empty());
        QVERIFY(form.Label1->isVisible());
        // The run stops before any frame is written, so the slider stays at frame 0.
        QCOMPARE(form.TrackBar1->Position(), 0);

        // The next run that completes hides it.
        Pick(form, 0);
        Dialogs().SaveAnswers.push_back(dir.File("out.avi"));
        QTest::mouseClick(form.Button6, Qt::LeftButton);
        QVERIFY(form.Label1->isHidden());
        QCOMPARE(ProbeAviVideo(dir.File("out.avi"))->frames, 6);
    }
};

static Registered<ConversionTest> registered("Conversion");

#include "Conversion_test.moc"
