// The window as it comes up: every control at its place and size, the captions, the frame.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "WindowTestSupport.h"
#include "app/FlashControlHost.h"
#include "app/LinkLabel.h"
#include "app/TrackBar.h"
#include "app/Unit1.h"
#include "platform/Exception.h"

using namespace window_test;

class LayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ResetDialogs(); }

    void ControlsStandAtTheirDesignPlaces() {
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Panel5Shown(form, false);

        struct Place {
            const char* name;
            QWidget* widget;
            // The check uses only the width. A rect with width 0 is replaced by the widget's own
            // size, so only its top-left corner is compared.
            QRect rect;  // width or height 0: the control sizes itself; only the corner counts
        };
        // The coordinates are relative to each control's parent panel, so Button2 and TrackBar1
        // are measured inside their own panels.
        const Place places[] = {
            {"Panel2", form.Panel2, {0, 0, 400, 41}},
            {"Panel3", form.Panel3, {0, 41, 400, 47}},
            {"Panel1", form.Panel1, {0, 88, 400, 163}},
            {"Button1", form.Button1, {8, 8, 57, 25}},
            {"Button4", form.Button4, {72, 8, 57, 25}},
            {"Label2", form.Label2, {144, 16, 0, 0}},
            {"Label1", form.Label1, {280, 8, 0, 0}},
            {"Label8", form.Label8, {2, 8, 0, 0}},
            {"ComboBox2", form.ComboBox2, {69, 3, 249, 21}},
            {"Button5", form.Button5, {5, 31, 217, 25}},
            {"Button6", form.Button6, {256, 32, 75, 25}},
            {"Panel4", form.Panel4, {1, 1, 51, 28}},
            {"Button2", form.Button2, {1, 0, 25, 25}},
            {"Button3", form.Button3, {25, 0, 25, 25}},
            {"Panel6", form.Panel6, {52, 1, 347, 28}},
            {"TrackBar1", form.TrackBar1, {1, 1, 345, 26}},
            {"Panel7", form.Panel7, {1, 29, 398, 17}},
        };
        for (const Place& place : places) {
            const QRect actual = place.widget->geometry();
            const QRect expected =
                place.rect.width() == 0 ? QRect(place.rect.topLeft(), actual.size()) : place.rect;
            QVERIFY2(actual == expected, qPrintable(QString("%1 at %2,%3 %4x%5")
                                                        .arg(place.name)
                                                        .arg(actual.x())
                                                        .arg(actual.y())
                                                        .arg(actual.width())
                                                        .arg(actual.height())));
        }
        // The client height is the sum of the three stacked panels: 41 + 47 + 163 = 251.
        QCOMPARE(form.size(), QSize(400, 251));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.Panel5->geometry().height(), 65);
        QCOMPARE(form.Panel5->Constraints.MinWidth, 400);
        QCOMPARE(form.Panel3->Constraints.MinHeight, 30);
        QCOMPARE(form.Panel3->Constraints.MaxHeight, 60);
        QCOMPARE(form.Panel3->Constraints.MinWidth, 100);
        QCOMPARE(form.Panel3->Constraints.MaxWidth, 1000);
        // Each panel's 1-pixel raised bevel.
        QCOMPARE(form.Panel1->contentsRect(), form.Panel1->rect().adjusted(1, 1, -1, -1));
        QCOMPARE(form.Panel1->frameShadow(), QFrame::Raised);
    }

    void CaptionsFontsAndStartState() {
        // The window is not shown, so everything checked here is set up at construction.
        Tfrm_Orvanel form;
        QCOMPARE(form.windowTitle(), QString("Tesmarin (beta)"));
        QCOMPARE(QApplication::applicationName(), QString("Tesmarin"));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form.Button1->text(), QString("Open"));
        QCOMPARE(form.Button4->text(), QString("Convert"));
        QCOMPARE(form.Label1->text(), QString("SAVING..."));
        QCOMPARE(form.Label8->text(), QString("Compression"));
        QCOMPARE(form.Button5->text(), QString("Compress Options (if available)"));
        QCOMPARE(form.Button6->text(), QString("SAVE"));
        QCOMPARE(form.Button2->text(), QString(">"));
        QCOMPARE(form.Button3->text(), QString("\""));
        QCOMPARE(form.font().pointSize(), 8);
        QVERIFY(form.Label1->font().bold());
        QCOMPARE(form.Label1->font().pixelSize(), 24);
        QCOMPARE(form.Label2->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(form.Label2->toolTip().isEmpty());
        QCOMPARE(form.Panel7->Caption(), QString());
        QVERIFY(form.Button4->isHidden());
        QVERIFY(form.Label1->isHidden());
        QVERIFY(form.Panel5->isHidden());
        QCOMPARE(form.TrackBar1->Min(), 0);
        QCOMPARE(form.TrackBar1->Max(), 10);
        QCOMPARE(form.TrackBar1->Position(), 0);
        QCOMPARE(form.TrackBar1->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(form.TrackBar1->tickInterval(), 1);
        QCOMPARE(form.Timer1->interval(), 50);
        QCOMPARE(form.Timer2->interval(), 50);
        QCOMPARE(form.OpenDialog1.filter, std::string("*.swf|*.swf"));
        QCOMPARE(form.SaveDialog1.filter, std::string("*.avi|*.avi"));
        QCOMPARE(form.SaveDialog1.defaultExtension, std::string("AVI"));
        QVERIFY(!MovieLoaded);
        QVERIFY(FlashControl == nullptr);
        // The global window pointer is set to the form that was just built.
        QVERIFY(frm_Orvanel == &form);
    }

    void FormCreateMeasuresTheFrameAndFillsTheCompressorList() {
        Tfrm_Orvanel form;
        // FrameExtraWidth and FrameExtraHeight are the outer size minus Panel1's 400x163.
        // OpenMovie adds a movie's size to them, so these measurements set every later window
        // size.
        QCOMPARE(FrameExtraWidth, form.OuterSize().width() - 400);
        QCOMPARE(FrameExtraHeight, form.OuterSize().height() - 163);
        QVERIFY(!SliderUpdating);
        // The writer holds the layout's stored values, with which the list was filled.
        QCOMPARE(form.AviWriter1->Width(), 128);
        QCOMPARE(form.AviWriter1->Height(), 80);
        QCOMPARE(form.AviWriter1->FrameTime, 1000);
        QVERIFY(form.AviWriter1->Stretch);
        QVERIFY(form.ComboBox2->count() >= 1);
        QCOMPARE(form.ComboBox2->itemText(0), QString("No Compression"));
        // The last entry is the current one. CompressorCode still stays empty, because selecting
        // an entry is not activating it.
        QCOMPARE(form.ComboBox2->currentIndex(), form.ComboBox2->count() - 1);
        QVERIFY(form.AviWriter1->RecordingState().CompressorCode.empty());
    }

    void UpdateCompressorListKeepsAValidPick() {
        Tfrm_Orvanel form;
        QVERIFY(form.ComboBox2->count() > 2);
        // setCurrentIndex changes only the selection. UpdateCompressorList refills the list and
        // must keep index 1 current, since it is still in range.
        form.ComboBox2->setCurrentIndex(1);
        form.UpdateCompressorList();
        QCOMPARE(form.ComboBox2->currentIndex(), 1);
    }

    void LinkLabelHandsItsHintToTheDesktop() {
        Tfrm_Orvanel form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Label2, Qt::LeftButton);
        QCOMPARE(Dialogs().Documents.size(), std::size_t{1});
        // A click hands the label's Hint to the desktop unchanged, as one document request.
        QCOMPARE(Dialogs().Documents[0], form.Label2->Hint);
        QVERIFY(QString::fromStdString(form.Label2->Hint).endsWith("README.md"));
        // Not from a label: nothing.
        form.Label2Click(form.Button1);
        QCOMPARE(Dialogs().Documents.size(), std::size_t{1});
    }

    // An exception that leaves any event handler is shown, and the program goes on.
    void ApplicationShowsExceptionsThatLeaveHandlers() {
        struct Throwing : QObject {
            bool event(QEvent* event) override {
                if (event->type() == QEvent::User) throw Exception("The handler failed.");
                return QObject::event(event);
            }
        } receiver;
        QEvent event(QEvent::User);
        // The exception is thrown inside event delivery. The check shows that its text ends up as
        // exactly one error message, rather than ending the program.
        QApplication::sendEvent(&receiver, &event);
        QCOMPARE(Dialogs().Errors, std::vector<std::string>{"The handler failed."});
    }

  private:
    static void Panel5Shown(Tfrm_Orvanel& form, bool shown) {
        // isHidden is used instead of isVisible. It reflects the panel's own flag, whatever its
        // parents' visibility.
        QCOMPARE(!form.Panel5->isHidden(), shown);
    }
};

static Registered<LayoutTest> registered("Layout");

#include "Layout_test.moc"
