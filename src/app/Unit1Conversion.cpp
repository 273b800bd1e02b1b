// Converting the open movie into an AVI video: the compression panel, the compressor list and
// the run itself, which seeks the control to every frame, paints it and hands it to the writer.
#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/EventDispatch.h"
#include "app/FlashControlHost.h"
#include "app/TrackBar.h"
#include "app/Unit1.h"

void Tfrm_Orvanel::Button4Click(QObject*) {
    Panel5->show();
    Realign();
    SetOuterHeight(Panel1->height() + FrameExtraHeight + Panel5->height());
}

void Tfrm_Orvanel::UpdateCompressorList() {
    const int remembered = ComboBox2->currentIndex();
    std::vector<std::string> entries;
    AviWriter1->FillCompressorList(entries);
    ComboBox2->clear();
    for (const std::string& entry : entries) ComboBox2->addItem(QString::fromStdString(entry));
    if (remembered >= 0 && remembered < ComboBox2->count())
        ComboBox2->setCurrentIndex(remembered);
    else
        ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
}

void Tfrm_Orvanel::ComboBox2Change(QObject*) {
    if (ComboBox2->currentIndex() <= 0)
        AviWriter1->SelectCompressor("");
    else
        AviWriter1->SelectCompressor(ComboBox2->currentText().left(4).toStdString());
}

void Tfrm_Orvanel::Button5Click(QObject*) {
    if (ComboBox2->currentIndex() > 0) AviWriter1->ConfigureCompressor(this);
}

void Tfrm_Orvanel::Button6Click(QObject*) {
    // Without a movie (its control could not be set up) there is nothing to convert.
    if (!MovieLoaded) return;
    const auto path = Dialogs().SaveFileName(this, SaveDialog1);
    if (!path) return;
    Label1->show();

    AviWriter1->SetWidth(MovieWidth);
    AviWriter1->SetHeight(MovieHeight);
    AviWriter1->FrameTime = 40;
    AviWriter1->Stretch = false;
    AviWriter1->filename = *path;

    for (int k = 0; k < MovieFrameCount;) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetWidth(MovieWidth);
        bitmap->SetHeight(MovieHeight);
        if (k == 0) AviWriter1->BeginVideo(bitmap.get());
        FlashControl->GotoFrame(k);
        FlashControl->PaintTo(bitmap->Canvas(), 0, 0);
        AviWriter1->AddVideoFrame(*bitmap);
        ++k;
        SliderUpdating = true;
        TrackBar1->SetPosition(k);
        SliderUpdating = false;
        repaint();
    }
    AviWriter1->EndFrames();
    AviWriter1->FinishVideo();
    Label1->hide();

    std::error_code error;
    if (!std::filesystem::exists(*path, error) || std::filesystem::is_directory(*path, error))
        Dialogs().Information(this, "Save Failed, select another compression method and try again");
}
