#pragma once
// What the information window borrows from the application: the store (the
// application's, alive while the window is open), the card's state and
// module objects, the message boxes, the file choosers and the settings it
// reads. Nothing here is owned by the window.
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/gui/MessageBoxService.h"
#include "store/CardDownloads.h"

class QWidget;

namespace korven::store {
class CInfoStore;
}

namespace korven::browser {

// The open and save dialogs; tests put recorded answers in their place.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Empty when the user cancelled.
    virtual QString openFile(QWidget* parent, const QString& filter, const QString& extension) = 0;
    virtual QString saveFile(QWidget* parent, const QString& filter, const QString& extension) = 0;
};

std::unique_ptr<FileDialogs> makeQtFileDialogs();

struct InfoEnvironment {
    store::CInfoStore* store = nullptr;
    store::CardState* card = nullptr;
    store::CardModules modules;
    gui::MessageBoxService* boxes = nullptr;
    FileDialogs* dialogs = nullptr;
    int calendarEnable = 0;
    // [Setting] ShowMessages: the message folders, their commands and the
    // compose dialog; 0 leaves the window without them.
    int showMessages = 0;
    // The card's SIM presence mask as the handshake reported it.
    std::function<int()> simMask;
    // Where "PresetSMS.dat" is read from and written to.
    std::filesystem::path presetRead;
    std::filesystem::path presetWrite;
};

} // namespace korven::browser
