// The player's main routine: the application, its title, the one window, the message loop.
#include <QScreen>

#include "app/Application.h"
#include "app/EventDispatch.h"
#include "app/Unit1.h"
#include "app/UserDialogs.h"
#include "platform/Screen.h"
#include "qt/CompressorSettingsDialog.h"

// Installs the dialog seam, which lives as long as main, and the compressor settings dialog before
// the window exists. It records the primary screen size if there is a screen, then opens the
// window with the first argument, if any, and runs the loop.
int main(int argc, char** argv) {
    TesmarinApplication application(argc, argv);
    QtUserDialogs dialogs;
    SetUserDialogs(&dialogs);
    InstallCompressorSettingsDialog();
    if (const QScreen* screen = QApplication::primaryScreen())
        SetScreenSize(screen->size().width(), screen->size().height());

    const QStringList arguments = QApplication::arguments();
    Tfrm_Orvanel window(arguments.size() > 1 ? arguments[1] : QString());
    window.show();
    return QApplication::exec();
}
