/*
 * Creates the Qt application under the program's name and sends every exception that leaves event
 * delivery to the application's handler.
 */
#include "app/Application.h"

#include "app/EventDispatch.h"

TesmarinApplication::TesmarinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Tesmarin");
    setDesktopFileName("tesmarin");
}

bool TesmarinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        // False tells Qt the event was not handled.
        return false;
    }
}
