#pragma once
// What the information window borrows from the application: the store (the
// application's, alive while the window is open), the card's state and
// module objects, the message boxes, the file choosers and the settings it
// reads. Nothing here is owned by the window.
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/gui/MessageBoxService.h"
#include "store/CardDownloads.h"

class QWidget;

namespace korven::store {
class CInfoStore;
}

namespace korven::archive {
class ArchiveKeeper;
}

namespace korven::browser {

// The open and save dialogs; tests put recorded answers in their place.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Empty when the user cancelled.
    virtual QString openFile(QWidget* parent, const QString& filter, const QString& extension) = 0;
    virtual QString saveFile(QWidget* parent, const QString& filter, const QString& extension) = 0;
    // A folder of the file system, opening at start when it exists; empty
    // when cancelled. Dialogs that are never asked need not answer.
    virtual QString chooseFolder(QWidget* /*parent*/, const QString& /*start*/) { return {}; }
    // Several existing files; empty when cancelled.
    virtual QStringList openFiles(QWidget* /*parent*/, const QString& /*filter*/) { return {}; }
};

std::unique_ptr<FileDialogs> makeQtFileDialogs();

class RecentFiles;

struct InfoEnvironment {
    store::CInfoStore* store = nullptr;
    store::CardState* card = nullptr;
    store::CardModules modules;
    gui::MessageBoxService* boxes = nullptr;
    FileDialogs* dialogs = nullptr;
    // The File menu's list of files last opened or saved; none when null.
    RecentFiles* recent = nullptr;
    int calendarEnable = 0;
    // [Setting] ShowMessages: the message folders, their commands and the
    // compose dialog; 0 leaves the window without them.
    int showMessages = 0;
    // The card's SIM presence mask as the handshake reported it.
    std::function<int()> simMask;
    // The longest name the card accepts and the computer's clock minus the
    // card's, as learned when the window opened (the editors use them).
    std::function<int()> nameLimit;
    std::function<std::chrono::seconds()> clockOffset;
    // The user's message archive: messages listed from the card and sent
    // from the window are kept there; none when null.
    archive::ArchiveKeeper* archive = nullptr;
    // Where "PresetSMS.dat" is read from and written to.
    std::filesystem::path presetRead;
    std::filesystem::path presetWrite;
};

} // namespace korven::browser
