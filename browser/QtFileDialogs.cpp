/*
 * Puts Qt's file dialogs behind the FileDialogs interface, so that callers need only the
 * interface. Each method blocks until its dialog closes and reports a cancel as an empty string or
 * an empty list, which callers must test before they use the result. The object keeps no state
 * between calls: a start folder has to come with the call.
 */
#include <QFileDialog>

#include "browser/InfoEnvironment.h"

namespace korven::browser {
namespace {

class QtFileDialogs final : public FileDialogs {
public:
    QString openFile(QWidget* parent, const QString& filter, const QString& extension) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(extension);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                        : QString();
    }
    QString saveFile(QWidget* parent, const QString& filter, const QString& extension) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        // Added to a name typed without an extension: with vcf, contacts becomes contacts.vcf.
        dialog.setDefaultSuffix(extension);
        // The dialog asks before overwriting an existing file.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                        : QString();
    }
    QString chooseFolder(QWidget* parent, const QString& start) override {
        return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
    }
    QStringList openFiles(QWidget* parent, const QString& filter) override {
        return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
    }
};

} // namespace

std::unique_ptr<FileDialogs> makeQtFileDialogs() { return std::make_unique<QtFileDialogs>(); }

} // namespace korven::browser
