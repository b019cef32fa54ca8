#include "app/gui/FerrolinkApp.h"

#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "dispatch/UnsolicitedDispatcher.h"
#include "app/gui/ConnectView.h"
#include "app/gui/DesktopNotices.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindow.h"
#include "app/gui/InfoWindowHost.h"
#include "app/gui/MSInfoView.h"
#include "app/gui/MainFrame.h"
#include "app/gui/MessageBoxService.h"
#include "app/gui/ProgramVersion.h"
#include "app/gui/QtEventLoop.h"
#include "app/gui/QtTranslations.h"
#include "app/gui/UssdDialog.h"
#include "app/gui/docview/CommandRouter.h"
#include "contracts/StorageLocation.h"
#include "core/CardConnection.h"
#include "link/ConnectLogic.h"
#include "link/MmiReply.h"
#include "notify/ArrivalWatch.h"
#include "archive/ArchiveKeeper.h"
#include "archive/ArchiveLocation.h"
#include "resources/rows/archiveIds.h"
#include "notify/PhonebookNames.h"
#include "status/StatusModel.h"
#include "resources/Images.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/notifyIds.h"
#include "shell/AboutBox.h"

namespace korven::gui {

namespace {
constexpr int kArrivalSettleMs = 300;
}  // namespace

namespace {

// The loaded language library, read by the string table's lookup.
const LanguageLibrary* g_language = nullptr;
const char16_t* languageText(unsigned id) { return g_language ? g_language->text(id) : nullptr; }

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

constexpr unsigned kOpenLabel = 57601;  // "打开": the notice's click action
constexpr unsigned kNewMessageText = 62005;  // "收到新短信": a notice whose sender is unknown

// The string-table text of a failed start-up, in the selected language when
// the language library was already loaded.
unsigned startupFailureId(StartupResult result) {
    switch (result) {
    case StartupResult::AlreadyRunning: return resources::kStrAlreadyRunning;
    case StartupResult::ConfigPathTooLong: return resources::kStrProgramPathTooLong;
    case StartupResult::ModulesFailed:
    case StartupResult::Ok: break;
    }
    return resources::kStrNoResources;
}

} // namespace

CFerrolinkApp::CFerrolinkApp(AppOptions options) : options_(std::move(options)) {
    boxes_ = options_.boxes ? std::move(options_.boxes) : makeQtMessageBoxService();
    core_ = std::make_unique<AppCore>(AppCoreOptions{options_.programPath, options_.lockFolder, options_.factories});
}

CFerrolinkApp::~CFerrolinkApp() { exitInstance(); }

link::CConnectLogic* CFerrolinkApp::connection() const { return connection_ ? &connection_->logic() : nullptr; }

void CFerrolinkApp::setInfoWindowHost(InfoWindowHost* host) {
    infoHost_ = host;
    doc_->setInfoWindowHost(host);
    if (frame_)
        frame_->setInfoWindowHost(host);
}

bool CFerrolinkApp::initInstance() {
    // The window-free steps: instance lock, settings, fault handler,
    // language, the instance rule, program log, modules.
    StartupResult started = core_->startUp();
    g_language = core_->language();
    resources::setLanguage(g_language ? &languageText : nullptr);
    if (started != StartupResult::Ok) {
        boxes_->show(nullptr, text(resources::kStrAppName), text(startupFailureId(started)), BoxButtons::Ok,
                     BoxIcon::Warning);
        return false;
    }

    // The card thread: the port component watches its descriptor on its
    // loop, and the information window's operations make their card calls
    // there, holding the port for each.
    loop_ = std::make_unique<QtEventLoop>();
    cardThread_ = std::make_unique<work::CardThread>(*loop_, [this](bool hold) {
        if (IPort* port = core_->mainPort()) port->hold(hold ? 1 : 0);
    });
    platform::installEventLoop(&cardThread_->loop());

    // Qt's own dialogs in the language in use (Chinese when the chosen
    // library is missing).
    qtTranslation_ = installQtTranslation(g_language ? core_->settings().lang : 0);

    // Every window (information window, dialogs) carries the program's icon.
    QGuiApplication::setWindowIcon(resources::programIcon());

    // The main document and its commands.
    router_ = std::make_unique<CCommandRouter>();
    doc_ = std::make_unique<CFerrolinkDoc>();
    doc_->registerCommands(*router_);
    doc_->setAboutOpener([this] { openAboutBox(); });

    // The connection, borrowed from the application object.
    connection_ = std::make_unique<CardConnection>(*core_);
    connection_->setTextLookup([](unsigned id) { return resources::string(id); });

    // The main frame (its creation adds the tray icon) and the connection
    // view, whose first update connects the card.
    const StartupSettings& settings = core_->settings();
    frame_ = std::make_unique<CMainFrame>(*doc_, *router_, *boxes_,
                                          MainFrameSettings{{settings.loadDialPage, settings.syncEnable}, settings.useMux});
    frame_->setConnectedQuery([this] { return core_->device().connected != 0; });
    if (!infoHost_) {
        ownInfoHost_ = std::make_unique<CInfoWindow>(*this, std::move(options_.fileDialogs));
        infoHost_ = ownInfoHost_.get();
        doc_->setInfoWindowHost(infoHost_);
    }
    frame_->setInfoWindowHost(infoHost_);
    // The status model behind the radio panes, and the router of the card's
    // unsolicited results that feeds it.
    status_ = std::make_unique<status::StatusModel>(*frame_, [](unsigned id) { return resources::string(id); });
    dispatcher_ = std::make_unique<dispatch::UnsolicitedDispatcher>(*frame_, status_.get(), core_->sms(),
                                                                   dispatch::autoLoadSmsSetting(core_->configPath()));
    dispatcher_->setTextLookup([](unsigned id) { return resources::string(id); });
    frame_->setPortDataHandler([this](const std::string& bytes) {
        deliveries_.push_back(bytes);
        deliverWaiting();
    });
    frame_->setBoxesClosedHandler([this] { deliverWaiting(); });
    router_->setHandler(
        resources::kCmdUssd, [this] { openUssdDialog(); },
        [this](CommandState& s) { s.enabled = core_->device().connected != 0; });
    frame_->setTimerHandler([this](unsigned timerId) {
        if (timerId == dispatch::kBlinkTimerId)
            dispatcher_->ringing().onBlinkTimer();
    });
    frame_->setStopRinging([this] { dispatcher_->ringing().stop(); });
    startNotices();
    connection_->setFrame(frame_.get());
    frame_->setViewFactory(CConnectView::kDialogId, [this]() -> QWidget* {
        auto* view = new CConnectView(connection_->logic(), frame_.get());
        doc_->addView(view);
        return view;
    });
    frame_->showView(CConnectView::kDialogId);
    if (auto* view = dynamic_cast<CConnectView*>(frame_->view(CConnectView::kDialogId)))
        view->onInitialUpdate();

    // Unplug, plug and resume reconnect or disconnect.
    connection_->watchDevices(*loop_);

    if (options_.showMainWindow) {
        frame_->show();
        frame_->repaint();
    }

    // The hidden system information view, attached to the main document.
    msInfo_ = new CMSInfoView(*status_, frame_.get());
    doc_->addView(msInfo_);
    frame_->setMSInfoView(msInfo_);
    msInfo_->onInitialUpdate();
    router_->refresh();
    if (core_->instanceRuleUnenforced())
        boxes_->show(frame_.get(), text(resources::kStrAppTitle), QString::fromStdU16String(std::u16string(instanceRuleOffText())),
                     BoxButtons::Ok, BoxIcon::Warning);
    return true;
}

namespace {

std::u16string withText(unsigned id, std::u16string_view value) {
    std::u16string t = resources::string(id);
    if (const std::size_t at = t.find(u"%s"); at != std::u16string::npos) t.replace(at, 2, value);
    return t;
}

// What the status bar says of an archive that could not keep a message.
std::u16string archiveProblemText(const archive::ArchiveStatus& status, const std::optional<archive::SetAside>& aside) {
    using archive::ArchiveFault;
    if (aside)
        return withText(
            aside->why == ArchiveFault::Newer ? resources::kArchiveSetAsideNewer : resources::kArchiveSetAsideDamaged,
            aside->movedTo.u16string());
    const std::u16string detail(status.detail.begin(), status.detail.end());
    switch (status.fault) {
    case ArchiveFault::None: return {};
    case ArchiveFault::DiskFull: return withText(resources::kArchiveDiskFull, detail);
    case ArchiveFault::Busy: return withText(resources::kArchiveBusy, detail);
    case ArchiveFault::Damaged:
    case ArchiveFault::Newer:
    case ArchiveFault::Unavailable: return withText(resources::kArchiveUnavailable, detail);
    case ArchiveFault::Off: return resources::string(resources::kArchiveOff);
    case ArchiveFault::Failed: return withText(resources::kArchiveFailed, detail);
    }
    return {};
}

}  // namespace

void CFerrolinkApp::startNotices() {
    // [Setting] Archive=0 or KORVEN_ARCHIVE=0 turn it off, read at each write.
    archive_ = std::make_unique<archive::ArchiveKeeper>(
        archive::defaultArchivePath(), [ini = core_->configPath()] { return archive::archiveWanted(ini); },
        [this](const archive::ArchiveStatus& status, const std::optional<archive::SetAside>& aside) {
            const std::u16string problem = archiveProblemText(status, aside);
            core_->log().WriteText(1, problem);
            frame_->setPaneText(status::PaneMessage, problem, 0);
        });
    using resources::string;
    notifier_ = options_.notifier
                    ? std::move(options_.notifier)
                    : std::make_unique<DesktopNotices>(std::as_const(*frame_).trayIcon(), text(kOpenLabel));
    notifier_->setClickHandler([this](const notify::Notice& notice) { openNotice(notice); });
    notify::NoticeTexts texts{string(resources::kStrMessageFrom),       string(kNewMessageText),
                              string(resources::kStrCallFrom),          string(resources::kStrIncomingCall),
                              string(resources::kStrStorageNearlyFull), string(resources::kStrStorageAdvice)};
    arrivals_ = std::make_unique<notify::ArrivalWatch>(core_->sms(), notify::notifySetting(core_->configPath()),
                                                       std::move(texts));
    arrivals_->setNotifier(notifier_.get());
    arrivals_->setCardRunner(cardThread_.get());
    arrivals_->setLater([this](std::function<void()> work) {
        // After the card's burst: a command sent into the middle of a
        // result still arriving would take its rest for its own reply.
        QTimer::singleShot(kArrivalSettleMs, frame_.get(), std::move(work));
    });
    arrivals_->setAfter(
        [this](int ms, std::function<void()> work) { QTimer::singleShot(ms, frame_.get(), std::move(work)); });
    arrivals_->setSimSlots([this] {
        // Only a card that switches between its SIMs says "SM" for each.
        std::vector<int> present;
        const link::DeviceState& device = core_->device();
        if (device.mmiVersion != 2 || device.simCount < 2) return present;
        for (int slot = 1; slot <= 4; ++slot)
            if (link::isSimSlotAvailable(device.simMask, slot)) present.push_back(slot);
        return present;
    });
    arrivals_->setNameLookup(notify::phonebookNames([this]() -> const store::CInfoStore* {
        auto* window = dynamic_cast<CInfoWindow*>(infoHost_);
        return window ? window->store() : nullptr;
    }));
    arrivals_->setStatusText([this](std::u16string_view text) { frame_->setPaneText(status::PaneMessage, text, 0); });
    arrivals_->setRecordSink([this](const SmsRecord& record, int storage) { archive_->arrived(record, storage); });
    dispatcher_->setArrivalListener(arrivals_.get());
    // After a connect, once the connection has finished its own work.
    frame_->setServiceStateHandler([this](int state) {
        // A reconnect that follows a failed readiness check changes no
        // command state: the information window hears of it here.
        if (auto* window = dynamic_cast<CInfoWindow*>(infoHost_)) window->onCardChanged();
        if (state)
            QTimer::singleShot(0, frame_.get(), [this] {
                if (arrivals_ && core_->device().connected) arrivals_->checkStorage();
            });
    });
}

void CFerrolinkApp::deliverWaiting() {
    // One chunk at a time, and none while a box of the dispatcher is open:
    // the next message waits for the user to close the last.
    if (delivering_) return;  // a receiver's own work never takes the next chunk
    delivering_ = true;
    while (!deliveries_.empty() && dispatcher_ && !frame_->showingBox()) {
        const std::string bytes = std::move(deliveries_.front());
        deliveries_.pop_front();
        dispatcher_->onPortData(bytes.data(), bytes.size());
        if (ussd_) ussd_->onPortData(bytes);
    }
    delivering_ = false;
}

void CFerrolinkApp::openNotice(const notify::Notice& notice) {
    if (notice.kind == notify::NoticeKind::Call) dispatcher_->ringing().stop();
    frame_->openFromTray();
    frame_->activateWindow();
    if (notice.kind == notify::NoticeKind::Call) return;
    // A stored message opens on its row when the window shows messages.
    if (notice.kind == notify::NoticeKind::Message && notice.index > 0) {
        const std::uint16_t location = notice.storage == "SM" ? kStorageSim1 : kStoragePhoneMemory;
        auto* window = dynamic_cast<CInfoWindow*>(infoHost_);
        if (window && window->openMessage(location, static_cast<std::uint32_t>(notice.index))) return;
    }
    // Otherwise the information window, through the enable rule of its command.
    if (!frame_->infoWindowExists() || frame_->infoWindowHidden()) frame_->sendCommand(dispatch::kCmdInfoSync);
}

void CFerrolinkApp::openAboutBox() {
    shell::CAboutBox box(text(resources::kStrAppTitle), programVersionStrings(),
                         resources::programIcon().pixmap(32, 32), resources::banner(), frame_.get());
    box.exec();
}

void CFerrolinkApp::openUssdDialog() {
    // A dialog of a former connection talks to a port that is gone.
    if (ussd_ && !ussd_->isVisible()) ussd_.reset();
    if (!ussd_)
        ussd_ = std::make_unique<CUssdDialog>(core_->device().connected ? core_->mainPort() : nullptr, frame_.get());
    ussd_->show();
    ussd_->raise();
}

CUssdDialog* CFerrolinkApp::ussdDialog() const { return ussd_.get(); }

void CFerrolinkApp::quitUnattended() {
    if (infoHost_) infoHost_->closeUnattended();
    core_->log().WriteText(1, u"ending on a signal");
    QCoreApplication::quit();
}

void CFerrolinkApp::exitInstance() {
    if (exited_)
        return;
    exited_ = true;
    ussd_.reset();
    if (connection_)
        connection_->setFrame(nullptr);
    dispatcher_.reset();
    arrivals_.reset();
    notifier_.reset();
    // The information window goes before the main window it hangs below.
    if (ownInfoHost_) {
        if (frame_) frame_->setInfoWindowHost(nullptr);
        doc_->setInfoWindowHost(nullptr);
        infoHost_ = nullptr;
        ownInfoHost_.reset();
    }
    msInfo_ = nullptr;
    frame_.reset();
    status_.reset();
    // No card call may run while the modules go; the loop itself stays
    // until the port has stopped watching on it.
    if (cardThread_) cardThread_->stop();
    core_->exitInstance();
    connection_.reset();
    platform::installEventLoop(nullptr);
    cardThread_.reset();
    loop_.reset();
    resources::setLanguage(nullptr);
    g_language = nullptr;
    if (qtTranslation_) {
        QCoreApplication::removeTranslator(qtTranslation_.get());
        qtTranslation_.reset();
    }
}

} // namespace korven::gui
