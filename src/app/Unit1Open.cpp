// Opening a movie: from the "Open" button's dialog, the command line or a drop, always through
// OpenMovie.
#include <QFile>
#include <QPushButton>
#include <cstdint>

#include "app/EventDispatch.h"
#include "app/FlashControlHost.h"
#include "app/TrackBar.h"
#include "app/Unit1.h"

namespace {

// Twips to pixels: 20 twips to the pixel, truncated toward zero. The difference of two
// coordinates of the header can exceed 32 bits; the quotient cannot.
int StagePixels(std::int32_t from, std::int32_t to) {
    return static_cast<int>((std::int64_t{to} - from) / 20);
}

QString StatusLine(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return QString::asprintf(
        "SWF File %s, %dx%d, %d fps, %d frames total, %d bytes total",
        QFile::decodeName(QByteArray::fromStdString(name)).toUtf8().constData(), MovieWidth,
        MovieHeight, MovieFrameRate, MovieFrameCount, MovieFileSize);
}

// A window whose new control could not be set up has no movie: nothing reaches a control that
// is gone or half made.
void ForgetMovie(Tfrm_Orvanel& form) {
    delete FlashControl;
    FlashControl = nullptr;
    MovieLoaded = false;
    form.Panel7->SetCaption({});
    form.Button4->hide();
}

}  // namespace

void Tfrm_Orvanel::Button1Click(QObject*) {
    if (const auto path = Dialogs().OpenFileName(this, OpenDialog1)) OpenMovie(*path);
}

void OpenMovie(const std::string& Path) {
    Tfrm_Orvanel& form = *frm_Orvanel;
    if (!ReadSwfHeader(Path, MovieHeader)) return;
    if (FlashControl != nullptr) ForgetMovie(form);

    MovieWidth = StagePixels(MovieHeader.XMin, MovieHeader.XMax);
    MovieHeight = StagePixels(MovieHeader.YMin, MovieHeader.YMax);
    MovieFrameRate = MovieHeader.FrameRate;
    MovieFrameCount = MovieHeader.FrameCount;
    MovieFileSize = MovieHeader.FileLength;

    form.SetOuterWidth(FrameExtraWidth + MovieWidth);
    form.SetOuterHeight(FrameExtraHeight + MovieHeight);
    SizeConstraints& held = form.Panel1->Constraints;
    held.SetMaxHeight(MovieHeight + 2);
    held.SetMinHeight(MovieHeight + 2);
    held.SetMaxWidth(MovieWidth + 2);
    held.SetMinWidth(MovieWidth + 2);
    form.Realign();

    try {
        FlashControl = new FlashControlHost(form.Panel1);
        form.Panel1->Aligned.Add(FlashControl, Align::Client);
        form.Panel1->Realign();
        FlashControl->show();
        FlashControl->SetProperty(flashdispid::Loop, true);
        FlashControl->SetProperty(flashdispid::Scale, std::wstring(L"exactFit"));
        FlashControl->SetProperty(flashdispid::Menu, false);
        FlashControl->SetProperty(flashdispid::BackgroundColor, std::int32_t{-1});
        FlashControl->setFocus();
        form.Panel1->Realign();
        FlashControl->SetProperty(flashdispid::Playing, false);
        FlashControl->LoadMovie(0,
                                QFile::decodeName(QByteArray::fromStdString(Path)).toStdWString());
    } catch (...) {
        ForgetMovie(form);
        throw;
    }

    form.Panel7->SetCaption(StatusLine(Path));
    MovieLoaded = true;
    form.TrackBar1->SetMax(MovieFrameCount - 1);
    form.Button4->show();
}
