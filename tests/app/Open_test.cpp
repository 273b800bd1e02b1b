// Opening movies: sizes, the status line, replacing a movie, and opens that fail.
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include "WindowTestSupport.h"
#include "app/FlashControlHost.h"
#include "app/TrackBar.h"
#include "app/Unit1.h"

using namespace window_test;
using tesmarin::test::SwfCompression;
using tesmarin::test::TempFolder;

namespace {

// Everything OpenMovie may change, to show that a failed open changed nothing.
struct Snapshot {
    // This is the global control pointer, so the snapshot notices when a failed open replaces or
    // deletes the control.
    FlashControlHost* control;
    QSize outer;
    QRect panel1;
    QString status;
    int sliderMax;
    int sliderPosition;
    bool loaded;
    // The defaulted == compares all seven fields in order.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(Tfrm_Orvanel& form) {
    return {FlashControl,
            form.OuterSize(),
            form.Panel1->geometry(),
            form.Panel7->Caption(),
            form.TrackBar1->Max(),
            form.TrackBar1->Position(),
            MovieLoaded};
}

}  // namespace

class OpenTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ResetDialogs(); }

    void WindowTakesTheMovieSize() {
        TempFolder dir;
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The queued path is what the open dialog returns for the click on Button1.
        Dialogs().OpenAnswers.push_back(WriteMovie(dir.File("big.swf"), {550, 400}));
        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(Dialogs().OpenAsked.size(), std::size_t{1});
        QCOMPARE(Dialogs().OpenAsked[0].filter, std::string("*.swf|*.swf"));
        QVERIFY(MovieLoaded);
        QCOMPARE(MovieWidth, 550);
        QCOMPARE(MovieHeight, 400);
        QCOMPARE(form.OuterSize(), QSize(FrameExtraWidth + 550, FrameExtraHeight + 400));
        // The 550x400 movie plus the 1-pixel bevel on each side gives 552x402, placed under the 88
        // pixels of panels above.
        QCOMPARE(form.Panel1->geometry(), QRect(0, 88, 552, 402));
        QCOMPARE(FlashControl->parentWidget(), form.Panel1);
        QCOMPARE(FlashControl->geometry(), QRect(1, 1, 550, 400));
        QVERIFY(FlashControl->isVisible());
        QVERIFY(!FlashControl->IsPlaying());
        // Six frames give a slider maximum of 6 − 1 = 5. The control opens paused.
        QCOMPARE(form.TrackBar1->Max(), 5);
        QVERIFY(form.Button4->isVisible());
        QCOMPARE(form.Panel7->Caption(),
                 QString("SWF File big.swf, 550x400, 10 fps, 6 frames total, %1 bytes total")
                     .arg(QFile(QString::fromStdString(dir.File("big.swf"))).size()));

        // A second, smaller movie replaces the first and its control.
        QPointer<FlashControlHost> first = FlashControl;
        Dialogs().OpenAnswers.push_back(WriteMovie(dir.File("small.swf"), {96, 64}));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(first.isNull());
        QCOMPARE(form.OuterSize(), QSize(FrameExtraWidth + 96, FrameExtraHeight + 64));
        QCOMPARE(form.Panel1->geometry(), QRect(0, 88, 98, 66));
        QCOMPARE(FlashControl->geometry(), QRect(1, 1, 96, 64));
        // Only the new control remains inside Panel1.
        QCOMPARE(form.Panel1->children().count(), 1);
    }

    void StatusLineFromTheHeader_data() {
        QTest::addColumn<int>("extraTwips");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("compression");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Twips truncated to pixels; the fraction of the rate dropped; a compressed movie shows
        // the length stored in its header (the uncompressed length).
        QTest::newRow("truncated")
            << 10 << 12.5 << int(SwfCompression::None) << "a.swf"
            << "SWF File a.swf, 160x112, 12 fps, 6 frames total, %1 bytes total";
        QTest::newRow("compressed")
            << 0 << 25.0 << int(SwfCompression::Zlib) << "z.swf"
            << "SWF File z.swf, 160x112, 25 fps, 6 frames total, %1 bytes total";
        QTest::newRow("non-ASCII name")
            << 0 << 10.0 << int(SwfCompression::None) << "Überflug.swf"
            << "SWF File Überflug.swf, 160x112, 10 fps, 6 frames total, %1 bytes total";
    }

    void StatusLineFromTheHeader() {
        QFETCH(int, extraTwips);
        QFETCH(double, rate);
        QFETCH(int, compression);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TempFolder dir;
        MovieSpec spec;
        spec.extraTwips = extraTwips;
        spec.frameRate = rate;
        spec.compression = static_cast<SwfCompression>(compression);
        // encodeName turns the name into the file system's byte form, so the non-ASCII name
        // reaches the disk correctly.
        const std::string path = dir.File(QFile::encodeName(name).toStdString());
        WriteMovie(path, spec);
        MovieSpec plain = spec;
        plain.compression = SwfCompression::None;
        // The expected length is the size of the same movie written uncompressed, which is what
        // the compressed header stores.
        const auto uncompressedLength = MovieBytes(plain).size();

        Tfrm_Orvanel form;
        OpenMovie(path);
        QVERIFY(MovieLoaded);
        QCOMPARE(form.Panel7->Caption(), expected.arg(uncompressedLength));
        QCOMPARE(FlashControl->size(), QSize(160, 112));
    }

    void FailedOpensChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("message");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("text file") << QByteArray("this is not a movie, only some text.") << false;
        // The first 22 bytes of a 23-byte plain movie: one byte under the size bound, so it is
        // refused without a message.
        QTest::newRow("22 bytes")
            << QByteArray("FWS\x08\x16\0\0\0\x78\0\x05\x5F\0\0\x0F\xA0\0\0\x0C\x01\0", 22) << false;
        // A compressed body that does not inflate: the reader raises, the message is shown.
        QTest::newRow("broken zlib")
            << QByteArray("CWS\x08\x40\0\0\0garbage-garbage-garbage-garbage", 36) << true;
    }

    void FailedOpensChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, message);
        TempFolder dir;
        Tfrm_Orvanel form;
        OpenMovie(WriteMovie(dir.File("good.swf")));
        const Snapshot before = Take(form);

        const std::string bad = dir.File("bad.swf");
        // The "missing file" row writes nothing, so the path that the dialog returns does not
        // exist.
        if (!bytes.isEmpty()) WriteFile(bad, Bytes(bytes.begin(), bytes.end()));
        Dialogs().OpenAnswers.push_back(bad);
        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QVERIFY(Take(form) == before);
        // Only a reader exception leads to an error message. Files it just refuses fail silently.
        QCOMPARE(Dialogs().Errors.size(), std::size_t{message ? 1u : 0u});
        QVERIFY(Dialogs().Informations.empty());
    }

    void CancelledDialogOpensNothing() {
        Tfrm_Orvanel form;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(Dialogs().OpenAsked.size(), std::size_t{1});
        QVERIFY(!MovieLoaded);
        QVERIFY(Dialogs().Errors.empty());
    }

    // A header that reads but a movie the control cannot load: the old control is gone by then,
    // so the window is left with no movie, and nothing reaches a control any more.
    void ControlThatCannotLoadLeavesNoMovie() {
        TempFolder dir;
        Tfrm_Orvanel form;
        form.show();
        OpenMovie(WriteMovie(dir.File("good.swf")));
        QPointer<FlashControlHost> first = FlashControl;
        // 31-bit stage coordinates that run past the end of the file: the header reader reads
        // them as zeros, the control refuses the movie as truncated.
        Bytes broken{'F', 'W', 'S', 8, 24, 0, 0, 0, 0xF8};
        // 24 bytes is over the 23-byte bound, so the header is accepted, but the rectangle needs
        // more bytes than the file has.
        broken.resize(24);
        Dialogs().OpenAnswers.push_back(WriteFile(dir.File("cut.swf"), broken));
        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(Dialogs().Errors.size(), std::size_t{1});
        // The old control is deleted before the new one fails to load, so the window is left with
        // no control at all.
        QVERIFY(first.isNull());
        QVERIFY(FlashControl == nullptr);
        QVERIFY(!MovieLoaded);
        QCOMPARE(form.Panel7->Caption(), QString());
        QVERIFY(form.Button4->isHidden());
        QCOMPARE(form.Panel1->children().count(), 0);

        // Every handler that reaches the control now does nothing.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        form.Timer1Timer(form.Timer1);
        form.TrackBar1->SetPosition(3);
        // With no movie loaded, SAVE does not even ask for a file name.
        form.Button6Click(form.Button6);
        QVERIFY(Dialogs().SaveAsked.empty());

        // And the next good movie opens as usual.
        OpenMovie(dir.File("good.swf"));
        QVERIFY(MovieLoaded);
        QVERIFY(FlashControl != nullptr);
        QVERIFY(form.Button4->isVisible());
        // The error count is still 1, so the good open adds no message.
        QCOMPARE(Dialogs().Errors.size(), std::size_t{1});
    }

    void ShorterMovieSeeksToItsLastFrame() {
        TempFolder dir;
        Tfrm_Orvanel form;
        MovieSpec longer;
        longer.frames = 20;
        OpenMovie(WriteMovie(dir.File("long.swf"), longer));
        // SetPosition acts like a user's move, so the control seeks to frame 15.
        form.TrackBar1->SetPosition(15);  // as a user's move: it seeks
        QCOMPARE(FlashControl->CurrentFrame(), 15);

        MovieSpec shorter;
        shorter.frames = 5;
        OpenMovie(WriteMovie(dir.File("short.swf"), shorter));
        QCOMPARE(form.TrackBar1->Max(), 4);
        // A maximum of 5 − 1 = 4 clamps the old position 15 down to 4. The control then seeks to
        // that frame.
        QCOMPARE(form.TrackBar1->Position(), 4);
        QCOMPARE(FlashControl->CurrentFrame(), 4);

        // A header with 0 frames: the slider keeps its maximum.
        MovieSpec none;
        none.headerFrames = 0;
        OpenMovie(WriteMovie(dir.File("none.swf"), none));
        QVERIFY(MovieLoaded);
        // A count of 0 leaves the slider's old maximum in place, while the movie still loads.
        QCOMPARE(form.TrackBar1->Max(), 4);
    }

    void CommandLineMovieOpensOnceTheWindowIsUp() {
        TempFolder dir;
        const std::string movie = WriteMovie(dir.File("start.swf"));
        // The path is given at construction, but the movie is not opened until after show. Until
        // then the window keeps its design size.
        Tfrm_Orvanel form(QString::fromStdString(movie));
        QVERIFY(!MovieLoaded);  // not before the window is on the screen
        QCOMPARE(form.OuterSize(), QSize(FrameExtraWidth + 400, FrameExtraHeight + 163));
        form.show();
        // QTRY_VERIFY waits while events run, until the deferred open has happened. Timer2 is
        // stopped afterwards, so the open happens only once.
        QTRY_VERIFY(MovieLoaded);
        QVERIFY(!form.Timer2->isActive());
        QCOMPARE(form.OuterSize(), QSize(FrameExtraWidth + 160, FrameExtraHeight + 112));
    }

    void CommandLineWithoutAMovieOpensNothing() {
        TempFolder dir;
        Tfrm_Orvanel form(QString::fromStdString(dir.File("missing.swf")));
        form.show();
        // The deferred step still runs and stops Timer2. A missing file opens nothing and shows no
        // message.
        QTRY_VERIFY(!form.Timer2->isActive());
        QVERIFY(!MovieLoaded);
        QVERIFY(Dialogs().Errors.empty());
        QCOMPARE(form.size(), QSize(400, 251));
    }

    void DroppedMovieOpens() {
        TempFolder dir;
        const std::string movie = WriteMovie(dir.File("dropped.SWF"));
        Tfrm_Orvanel form;
        form.show();
        QMimeData data;
        // The drop lists a text file first. The movie, whose upper-case extension is still
        // matched, is the one that opens.
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.File("notes.txt"))),
                      QUrl::fromLocalFile(QString::fromStdString(movie))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QVERIFY(MovieLoaded);
        QVERIFY(form.Panel7->Caption().startsWith("SWF File dropped.SWF,"));

        QMimeData text;
        text.setText("hello");
        QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton,
                                Qt::NoModifier);
        // Acceptance is cleared first, so the check below sees only what the form did with
        // text-only data.
        refused.setAccepted(false);
        QApplication::sendEvent(&form, &refused);
        QVERIFY(!refused.isAccepted());
    }
};

static Registered<OpenTest> registered("Open");

#include "Open_test.moc"
