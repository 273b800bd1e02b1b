/*
 * Keeps the installed UserDialogs pointer and turns exceptions into messages for it. Dialogs falls
 * back to a static NoDialogs while none is installed, and HandleException passes
 * ExceptionMessage's text to Error, parented on the active window.
 */
#include "app/EventDispatch.h"

#include <QApplication>
#include <cstdio>
#include <new>

#include "app/UserDialogs.h"

namespace {

UserDialogs* installed = nullptr;

// Before the main routine has set the dialogs there is no one to ask: every dialog is
// cancelled and messages go to the error stream.
class NoDialogs : public UserDialogs {
  public:
    std::optional<std::string> OpenFileName(QWidget*, const FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileName(QWidget*, const FileDialogOptions&) override {
        return std::nullopt;
    }
    void Information(QWidget*, const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void Error(QWidget*, const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void OpenDocument(const std::string&) override {}
};

}  // namespace

void SetUserDialogs(UserDialogs* dialogs) {
    installed = dialogs;
}

UserDialogs& Dialogs() {
    // Built on first use; SetUserDialogs(nullptr) returns to it.
    static NoDialogs none;
    return installed != nullptr ? *installed : none;
}

// Rethrows to learn the type. bad_alloc is caught before std::exception so it gets its own text
// instead of what().
std::string ExceptionMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory.";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred.";
    }
}

void HandleException(const std::exception_ptr& error) {
    Dialogs().Error(QApplication::activeWindow(), ExceptionMessage(error));
}
