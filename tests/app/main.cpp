// Runs one class of window tests, named by the first argument, on the real application object.
#include <cstdio>
#include <memory>

#include "WindowTestSupport.h"
#include "app/Application.h"

int main(int argc, char** argv) {
    TesmarinApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    const auto& classes = window_test::TestClasses();
    const auto found =
        arguments.size() > 1 ? classes.find(arguments[1].toStdString()) : classes.end();
    if (found == classes.end()) {
        std::fprintf(stderr, "usage: window_tests CLASS [Qt Test options]; classes:");
        for (const auto& entry : classes) std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    arguments.removeAt(1);
    std::unique_ptr<QObject> tests(found->second());
    return QTest::qExec(tests.get(), arguments);
}
