/*
 * Implements the dialog seam with Qt: file dialogs built from FileDialogOptions, message boxes
 * titled with the application name, and opening addresses with the desktop handler. Chosen paths
 * come back in the local 8-bit file name encoding.
 */
#include "app/UserDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace {

// "label|pattern|label|pattern" as Qt's name filters: "label (pattern)".
QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Reads label and pattern in pairs and drops a trailing label with no pattern; semicolons
    // become spaces, so "Movies|*.swf;*.spl" gives "Movies (*.swf *.spl)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

std::optional<std::string> RunFileDialog(QWidget* owner, const FileDialogOptions& options,
                                         QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, mode == QFileDialog::AcceptSave ? "Save As" : "Open");
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(options.filter));
    dialog.setDefaultSuffix(QString::fromStdString(options.defaultExtension));
    // No overwrite question is asked, so an existing file is replaced as the seam promises.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelling, or accepting with nothing selected, both return no value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

QString Title() {
    // Empty unless the application has set a name.
    return QCoreApplication::applicationName();
}

}  // namespace

std::optional<std::string> QtUserDialogs::OpenFileName(QWidget* owner,
                                                       const FileDialogOptions& options) {
    return RunFileDialog(owner, options, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtUserDialogs::SaveFileName(QWidget* owner,
                                                       const FileDialogOptions& options) {
    return RunFileDialog(owner, options, QFileDialog::AcceptSave);
}

void QtUserDialogs::Information(QWidget* owner, const std::string& text) {
    QMessageBox::information(owner, Title(), QString::fromStdString(text), QMessageBox::Ok);
}

void QtUserDialogs::Error(QWidget* owner, const std::string& text) {
    QMessageBox::critical(owner, Title(), QString::fromStdString(text), QMessageBox::Ok);
}

void QtUserDialogs::OpenDocument(const std::string& address) {
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
}
