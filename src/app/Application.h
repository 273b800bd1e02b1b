// The application object: Qt's, with the application's exception handler installed for every
// event it delivers, so that an exception leaving any handler is shown and the program goes on.
#pragma once

#include <QApplication>

class TesmarinApplication : public QApplication {
  public:
    TesmarinApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
