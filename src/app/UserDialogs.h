// The window's file dialogs, message boxes and the desktop's "open" of a document, behind one
// seam: the program shows Qt's own, tests answer them from a script.
#pragma once

#include <optional>
#include <string>

class QWidget;

struct FileDialogOptions {
    std::string filter;            // as the desktop library writes it: "label|pattern"
    std::string defaultExtension;  // added to a name typed without one
};

class UserDialogs {
  public:
    virtual ~UserDialogs() = default;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<std::string> OpenFileName(QWidget* owner,
                                                    const FileDialogOptions& options) = 0;
    // The same for a file to write. An existing file is replaced without a question.
    virtual std::optional<std::string> SaveFileName(QWidget* owner,
                                                    const FileDialogOptions& options) = 0;
    // An information message box with one OK button.
    virtual void Information(QWidget* owner, const std::string& text) = 0;
    // The application's error message box.
    virtual void Error(QWidget* owner, const std::string& text) = 0;
    // Opens a web address or file with the desktop's default handler; does not wait for it.
    virtual void OpenDocument(const std::string& address) = 0;
};

// Qt's dialogs, message boxes and desktop services.
class QtUserDialogs : public UserDialogs {
  public:
    std::optional<std::string> OpenFileName(QWidget* owner,
                                            const FileDialogOptions& options) override;
    std::optional<std::string> SaveFileName(QWidget* owner,
                                            const FileDialogOptions& options) override;
    void Information(QWidget* owner, const std::string& text) override;
    void Error(QWidget* owner, const std::string& text) override;
    void OpenDocument(const std::string& address) override;
};
