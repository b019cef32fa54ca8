#pragma once
// The main document: the state of the main window's service commands.
// It holds no data of its own and is never saved.
#include <functional>

#include "app/gui/docview/Document.h"

namespace korven::gui {

class CCommandRouter;
class InfoWindowHost;

class CFerrolinkDoc : public CDocument {
    Q_OBJECT
public:
    explicit CFerrolinkDoc(QObject* parent = nullptr);

    // Registers 32773, 32779 and the tray's 32795 with their rules.
    void registerCommands(CCommandRouter& router);
    void setInfoWindowHost(InfoWindowHost* host) { host_ = host; }
    void setAboutOpener(std::function<void()> open) { openAbout_ = std::move(open); }

    // Set enabled: 1 after a connection, 0 after its loss; the status model
    // changes it too.
    void setSyncEnabled(int state);
    int syncEnabled() const { return syncEnabled_; }
    int syncChecked() const { return syncChecked_; }
    int infoWindowHidden() const { return infoWindowHidden_; }

    // Command 32773: opens, hides and shows the information window.
    void onInfoSync();

private:
    int syncEnabled_ = 0;
    int syncChecked_ = 0;
    int infoWindowHidden_ = 0;
    InfoWindowHost* host_ = nullptr;
    std::function<void()> openAbout_;
};

} // namespace korven::gui
