// Playback: play and stop, the slider following the movie, and seeking when the user moves it.
#include "app/FlashControlHost.h"
#include "app/TrackBar.h"
#include "app/Unit1.h"

void Tfrm_Orvanel::Button2Click(QObject*) {
    if (MovieLoaded) FlashControl->Play();
}

void Tfrm_Orvanel::Button3Click(QObject*) {
    if (MovieLoaded) FlashControl->Stop();
}

void Tfrm_Orvanel::Timer1Timer(QObject*) {
    if (!MovieLoaded) return;
    SliderUpdating = true;
    TrackBar1->SetPosition(FlashControl->CurrentFrame());
    SliderUpdating = false;
}

void Tfrm_Orvanel::TrackBar1Change(QObject*) {
    if (SliderUpdating || !MovieLoaded) return;
    FlashControl->SetFrameNum(TrackBar1->Position());
}
