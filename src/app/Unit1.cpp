/*
 * Builds and runs the player window. Constructing Tfrm_Orvanel records it as the program's one
 * window and clears the unit-level movie state. It then lays out the panels and controls, connects
 * each control's signal to its handler through Dispatch, arranges the panels and runs FormCreate.
 * The window keeps its client size in client_ and fixes itself to it, turning outer sizes into
 * client sizes with the frame measured once during layout. Drops are accepted only for a local
 * .swf file, which goes to OpenMovie.
 */
#include "app/Unit1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "app/EventDispatch.h"
#include "app/FlashControlHost.h"
#include "app/LinkLabel.h"
#include "app/TrackBar.h"

Tfrm_Orvanel* frm_Orvanel = nullptr;

TSwfHeader MovieHeader{};
int FrameExtraWidth = 0;
int FrameExtraHeight = 0;
int MovieWidth = 0;
int MovieHeight = 0;
int MovieFrameRate = 0;
int MovieFrameCount = 0;
int MovieFileSize = 0;
FlashControlHost* FlashControl = nullptr;
bool MovieLoaded = false;
bool SliderUpdating = false;

namespace {

// Start values of the window state: the program has one window, and a window made afresh (as
// each test makes one) starts as the program does.
void ResetWindowState() {
    MovieHeader = {};
    FrameExtraWidth = FrameExtraHeight = 0;
    MovieWidth = MovieHeight = MovieFrameRate = MovieFrameCount = MovieFileSize = 0;
    FlashControl = nullptr;
    MovieLoaded = false;
    SliderUpdating = false;
}

// The page Label2 opens: the README installed with the program, or the one of the source tree
// it was built from.
std::string DocumentationAddress() {
    const QString installed =
        QCoreApplication::applicationDirPath() + "/../share/doc/tesmarin/README.md";
    // Falls back to the build-time TESMARIN_README path when no installed copy exists; the path is
    // made absolute and turned into a file URL so the desktop handler can open it.
    QString path = QFileInfo::exists(installed) ? installed : QStringLiteral(TESMARIN_README);
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString().toStdString();
}

// The first local .swf file among dropped things, or an empty string.
QString DroppedMovie(const QMimeData* data) {
    // Only the first matching URL counts, and the extension test ignores case, so "Movie.SWF" is
    // taken while remote URLs are skipped.
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(".swf", Qt::CaseInsensitive))
            return url.toLocalFile();
    return {};
}

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

QPushButton* Button(QWidget* parent, const char* caption, int left, int top, int width,
                    int height) {
    return Place(new QPushButton(caption, parent), left, top, width, height);
}

// Only the height is given; the width is kept as constructed and left to the aligned list when it
// arranges.
BevelPanel* Panel(QWidget* parent, AlignedChildren& aligned, Align align, int height) {
    auto* panel = new BevelPanel(parent);
    panel->resize(panel->width(), height);
    aligned.Add(panel, align);
    return panel;
}

}  // namespace

Tfrm_Orvanel::Tfrm_Orvanel(QString firstArgument)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      firstArgument_(std::move(firstArgument)) {
    // Set first so that anything reaching the window through frm_Orvanel finds it; the reset that
    // follows makes a second window in the same process start with no movie.
    frm_Orvanel = this;
    ResetWindowState();
    // LoadLayout must come before ConnectHandlers, which uses the control pointers it creates, and
    // Realign before FormCreate, which measures Panel1 as arranged.
    LoadLayout();
    ConnectHandlers();
    Realign();
    FormCreate(this);
}

Tfrm_Orvanel::~Tfrm_Orvanel() {
    // The control goes with Panel1.
    FlashControl = nullptr;
    MovieLoaded = false;
    // Cleared only while it still names this window, so destroying an older window leaves a newer
    // window's pointer alone.
    if (frm_Orvanel == this) frm_Orvanel = nullptr;
}

void Tfrm_Orvanel::LoadLayout() {
    setWindowTitle("Tesmarin (beta)");
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    setAcceptDrops(true);

    Panel2 = Panel(this, aligned_, Align::Top, 41);
    Panel5 = Panel(this, aligned_, Align::Top, 65);
    Panel5->Constraints.MinWidth = 400;
    // Hidden until Button4Click shows it and grows the window by its height.
    Panel5->hide();
    Panel3 = Panel(this, aligned_, Align::Top, 47);
    Panel3->Constraints = {100, 1000, 30, 60};
    Panel1 = Panel(this, aligned_, Align::Client, 0);

    Button1 = Button(Panel2, "Open", 8, 8, 57, 25);
    Button4 = Button(Panel2, "Convert", 72, 8, 57, 25);
    // Shown by OpenMovie once a movie has loaded.
    Button4->hide();
    Label2 = new LinkLabel(Panel2);
    Label2->setText("README.md");
    // Label2Click reads this address back from Hint when the label is clicked.
    Label2->Hint = DocumentationAddress();
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);
    Label2->move(144, 16);
    Label2->adjustSize();
    Label1 = new QLabel("SAVING...", Panel2);
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(24);
    Label1->setFont(bold);
    Label1->move(280, 8);
    Label1->adjustSize();
    // Shown only while Button6Click writes frames.
    Label1->hide();

    Label8 = new QLabel("Compression", Panel5);
    Label8->move(2, 8);
    Label8->adjustSize();
    ComboBox2 = Place(new QComboBox(Panel5), 69, 3, 249, 21);
    Button5 = Button(Panel5, "Compress Options (if available)", 5, 31, 217, 25);
    Button6 = Button(Panel5, "SAVE", 256, 32, 75, 25);

    Panel4 = new BevelPanel(Panel3);
    Panel4->resize(51, 28);
    Panel3->Aligned.Add(Panel4, Align::Left);
    Button2 = Button(Panel4, ">", 1, 0, 25, 25);
    Button3 = Button(Panel4, "\"", 25, 0, 25, 25);
    Panel7 = Panel(Panel3, Panel3->Aligned, Align::Bottom, 17);
    Panel6 = Panel(Panel3, Panel3->Aligned, Align::Client, 0);
    TrackBar1 = new TrackBar(Panel6);
    Panel6->Aligned.Add(TrackBar1, Align::Client);

    Timer1 = new QTimer(this);
    // Both tick every 50 ms: Timer1 keeps the slider on the movie's current frame, and Timer2
    // stops on its first tick and opens the command-line movie, once the event loop runs.
    Timer1->start(50);
    Timer2 = new QTimer(this);
    Timer2->start(50);

    AviWriter1 = std::make_unique<TAviWriter_2>();
    ApplyStoredProperties(*AviWriter1);
    // The filter uses the "label|pattern" form that the Qt dialogs convert; the second value is
    // added to a name typed without an extension.
    OpenDialog1 = {"*.swf|*.swf", "swf"};
    SaveDialog1 = {"*.avi|*.avi", "AVI"};

    // The client area at design, the frame as the window system reports it now, and the first
    // place on the screen: centred.
    client_ = QSize(400, 251);
    // Fixing the size stops the user from resizing; only SetOuterWidth and SetOuterHeight change
    // client_ afterwards.
    setFixedSize(client_);
    frame_ = FrameSize();
    if (const QScreen* screen = this->screen()) {
        const QRect free = screen->availableGeometry();
        // Example: with an available area of 1920x1040 at the origin and an outer size of 410x280,
        // the centre (959, 519) minus (205, 140) puts the window at (754, 379).
        move(free.center() - QPoint(OuterSize().width() / 2, OuterSize().height() / 2));
    }
}

void Tfrm_Orvanel::ConnectHandlers() {
    // Each connection calls its handler inside Dispatch and passes the sending control as Sender,
    // which is what the QObject* parameters receive.
    auto on = [this](auto* sender, auto signal, void (Tfrm_Orvanel::*handler)(QObject*)) {
        connect(sender, signal, this,
                [this, sender, handler] { Dispatch([&] { (this->*handler)(sender); }); });
    };
    on(Button1, &QPushButton::clicked, &Tfrm_Orvanel::Button1Click);
    on(Button2, &QPushButton::clicked, &Tfrm_Orvanel::Button2Click);
    on(Button3, &QPushButton::clicked, &Tfrm_Orvanel::Button3Click);
    on(Button4, &QPushButton::clicked, &Tfrm_Orvanel::Button4Click);
    on(Button5, &QPushButton::clicked, &Tfrm_Orvanel::Button5Click);
    on(Button6, &QPushButton::clicked, &Tfrm_Orvanel::Button6Click);
    // activated fires only on a user's choice, so setCurrentIndex in UpdateCompressorList does not
    // reach ComboBox2Change.
    on(ComboBox2, &QComboBox::activated, &Tfrm_Orvanel::ComboBox2Change);
    on(Timer1, &QTimer::timeout, &Tfrm_Orvanel::Timer1Timer);
    on(Timer2, &QTimer::timeout, &Tfrm_Orvanel::Timer2Timer);
    // The slider and the link label use plain callbacks, called directly without Dispatch.
    TrackBar1->OnChange = [this] { TrackBar1Change(TrackBar1); };
    Label2->OnClick = [this] { Label2Click(Label2); };
}

QSize Tfrm_Orvanel::FrameSize() const {
    // Example: a 410x280 frame geometry around a 400x251 client gives a 10x29 frame.
    return frameGeometry().size() - geometry().size();
}

QSize Tfrm_Orvanel::OuterSize() const {
    return client_ + frame_;
}

void Tfrm_Orvanel::SetOuterWidth(int width) {
    // Clamped to one pixel, so an outer width below the frame's still leaves a valid client: width
    // 5 with a frame 10 wide gives 1.
    client_.setWidth(std::max(width - frame_.width(), 1));
    setFixedSize(client_);
    Realign();
}

void Tfrm_Orvanel::SetOuterHeight(int height) {
    client_.setHeight(std::max(height - frame_.height(), 1));
    setFixedSize(client_);
    Realign();
}

void Tfrm_Orvanel::Realign() {
    // Arranges in the recorded client size, not the widget's current geometry.
    aligned_.Arrange(QRect(QPoint(0, 0), client_));
}

void Tfrm_Orvanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Realign();
}

void Tfrm_Orvanel::FormCreate(QObject*) {
    // Taken after the constructor's Realign, with Panel5 hidden; OpenMovie adds the stage size to
    // these. Example: Panel1 400x163 in a 410x280 window gives extras 10 and 117.
    FrameExtraWidth = OuterSize().width() - Panel1->width();
    FrameExtraHeight = OuterSize().height() - Panel1->height();
    SliderUpdating = false;
    // Fills ComboBox2 from the writer's compressors before any movie is opened.
    UpdateCompressorList();
}

void Tfrm_Orvanel::Timer2Timer(QObject*) {
    // Stopped first so the open runs only once; an empty argument opens nothing, and encodeName
    // gives the local 8-bit file name OpenMovie expects.
    Timer2->stop();
    if (!firstArgument_.isEmpty()) OpenMovie(QFile::encodeName(firstArgument_).toStdString());
}

void Tfrm_Orvanel::Label2Click(QObject* Sender) {
    // Only a LinkLabel sender opens anything; its Hint holds the address.
    if (const auto* label = dynamic_cast<LinkLabel*>(Sender)) Dialogs().OpenDocument(label->Hint);
}

void Tfrm_Orvanel::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance the drag shows as refused, so only .swf drops reach dropEvent.
    if (!DroppedMovie(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Tfrm_Orvanel::dropEvent(QDropEvent* event) {
    const QString movie = DroppedMovie(event->mimeData());
    if (movie.isEmpty()) return;
    event->acceptProposedAction();
    // Runs through Dispatch like the connected handlers, with the same encoded path form as the
    // command line.
    Dispatch([&] { OpenMovie(QFile::encodeName(movie).toStdString()); });
}
