#pragma once
// The application object with its windows: the Qt-free core's start-up,
// then the main document, the main frame with its tray icon, the connection
// view (whose first update connects the card), the status model and the
// hidden view that shows it.
#include <filesystem>
#include <deque>
#include <memory>
#include <string>
#include <optional>

#include "core/AppCore.h"
#include "app/gui/MessageBoxService.h"
#include "browser/InfoEnvironment.h"
#include "notify/Notifier.h"
#include "platform/work/CardThread.h"

class QTranslator;

namespace korven::dispatch {
class UnsolicitedDispatcher;
}

namespace korven::archive {
class ArchiveKeeper;
}

namespace korven::notify {
class ArrivalWatch;
class INotifier;
struct Notice;
}  // namespace korven::notify

namespace korven::link {
class CConnectLogic;
} // namespace korven::link

namespace korven::status {
class StatusModel;
} // namespace korven::status

namespace korven {
class CardConnection;
} // namespace korven

namespace korven::gui {

class CCommandRouter;
class CFerrolinkDoc;
class CMainFrame;
class CMSInfoView;
class CUssdDialog;
class InfoWindowHost;
class QtEventLoop;

struct AppOptions {
    std::filesystem::path programPath;
    std::optional<std::filesystem::path> lockFolder;
    ModuleFactories factories;
    std::unique_ptr<MessageBoxService> boxes;  // the Qt one when null
    std::unique_ptr<browser::FileDialogs> fileDialogs;  // the Qt ones when null
    std::unique_ptr<notify::INotifier> notifier;  // the desktop's (service or tray) when null
    bool showMainWindow = true;
};

class CFerrolinkApp {
public:
    explicit CFerrolinkApp(AppOptions options);
    ~CFerrolinkApp();
    CFerrolinkApp(const CFerrolinkApp&) = delete;
    CFerrolinkApp& operator=(const CFerrolinkApp&) = delete;

    // Start-up in order; false when the program must end (after its message).
    bool initInstance();
    // Windows first, then the core's exit path. Safe to call twice.
    void exitInstance();
    // A signal asked the program to end: the windows go without questions
    // (unsaved data is kept in a recovery copy) and the event loop ends.
    void quitUnattended();

    AppCore& core() { return *core_; }
    CFerrolinkDoc& document() { return *doc_; }
    CCommandRouter& commands() { return *router_; }
    CMainFrame* mainFrame() const { return frame_.get(); }
    CMSInfoView* msInfoView() const { return msInfo_; }
    link::CConnectLogic* connection() const;
    CardConnection* cardConnection() const { return connection_.get(); }
    // Where the information services' card calls run.
    work::CardRunner* cardRunner() const { return cardThread_.get(); }
    status::StatusModel* statusModel() const { return status_.get(); }
    InfoWindowHost* infoWindowHost() const { return infoHost_; }
    dispatch::UnsolicitedDispatcher* dispatcher() const { return dispatcher_.get(); }
    notify::ArrivalWatch* arrivals() const { return arrivals_.get(); }
    // The user's message archive: what arrives, is listed and is sent is kept there.
    archive::ArchiveKeeper* archive() const { return archive_.get(); }
    MessageBoxService& messageBoxes() { return *boxes_; }
    void setInfoWindowHost(InfoWindowHost* host);
    void openAboutBox();
    // The service menu's USSD dialog, made on first use.
    void openUssdDialog();
    CUssdDialog* ussdDialog() const;

private:
    void startNotices();
    // A click on a notice: the main window back from the tray, and the
    // information window for a message or the storage warning.
    void openNotice(const notify::Notice& notice);

    AppOptions options_;
    std::unique_ptr<MessageBoxService> boxes_;
    std::unique_ptr<QTranslator> qtTranslation_;
    std::unique_ptr<AppCore> core_;
    std::unique_ptr<QtEventLoop> loop_;
    std::unique_ptr<work::CardThread> cardThread_;
    // What the port delivered, waiting while a message box of the dispatcher is open.
    std::deque<std::string> deliveries_;
    bool delivering_ = false;
    void deliverWaiting();
    std::unique_ptr<CCommandRouter> router_;
    std::unique_ptr<CFerrolinkDoc> doc_;
    std::unique_ptr<CardConnection> connection_;
    std::unique_ptr<CMainFrame> frame_;
    // Owned here: the dispatcher feeds it, the hidden view only shows it.
    std::unique_ptr<status::StatusModel> status_;
    CMSInfoView* msInfo_ = nullptr;
    std::unique_ptr<dispatch::UnsolicitedDispatcher> dispatcher_;
    std::unique_ptr<notify::INotifier> notifier_;
    std::unique_ptr<notify::ArrivalWatch> arrivals_;
    std::unique_ptr<archive::ArchiveKeeper> archive_;
    std::unique_ptr<InfoWindowHost> ownInfoHost_;  // the information window, made at start-up
    InfoWindowHost* infoHost_ = nullptr;
    std::unique_ptr<CUssdDialog> ussd_;
    bool exited_ = false;
};

} // namespace korven::gui
