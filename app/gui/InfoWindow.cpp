/*
 * Builds the information window on demand from a store, a document and a frame, and frees them
 * after the frame closes. open() prepares the card's services first, then gives the document an
 * environment of pointers and functions into the application, and sets the frame on that document.
 * Changes of the card arrive through the readiness check or the main document's
 * commandStateChanged and end in onCardChanged(), which compares them with the state last shown.
 * discard() frees the three objects, in a queued call after a close or from the destructor.
 */
#include "app/gui/InfoWindow.h"

#include <QDateTime>
#include <QMetaObject>

#include "archive/ArchiveKeeper.h"
#include "core/CardConnection.h"
#include "app/gui/FerrolinkApp.h"
#include "app/gui/FerrolinkDoc.h"
#include "app/gui/MainFrame.h"
#include "browser/CategoryView.h"
#include "browser/InfoListView.h"
#include "browser/MessageActions.h"
#include "browser/RecentFiles.h"
#include "browser/SMSDoc.h"
#include "browser/SMSFrame.h"
#include "link/ConnectLogic.h"
#include "link/MmiHandshake.h"
#include "link/MmiReply.h"
#include "platform/ProgramPaths.h"
#include "browser/rules/MessageFolders.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "store/InfoStore.h"
#include "store/PresetFile.h"

namespace korven::gui {

// The card as the downloads see it: the application's device state.
struct CInfoWindow::Card final : store::CardState {
    Card(CFerrolinkApp& app, std::function<void()> changed) : app(app), changed(std::move(changed)) {}
    // The readiness check repeats the handshake: a SIM put in or taken out
    // since the window opened shows from here on.
    bool isDeviceReady() override {
        // The handshake's few commands, made here with the port held.
        const bool ready = app.connection() && work::onThisThread(app.cardRunner(), [this] {
                               return app.connection()->IsDeviceReady(1) != 0;
                           });
        // Must come before changed(), which compares the device state with what is shown. The
        // callback runs after a failed check too.
        if (ready) app.cardConnection()->takeHandshakeFacts();
        changed();
        return ready;
    }
    bool isConnected() override { return app.core().device().connected != 0; }
    bool isSimSlotAvailable(int slot) override { return link::isSimSlotAvailable(app.core().device().simMask, slot); }
    int simCount() override { return app.core().device().simCount; }
    int mmiVersion() override { return app.core().device().mmiVersion; }
    CFerrolinkApp& app;
    std::function<void()> changed;
};

CInfoWindow::CInfoWindow(CFerrolinkApp& app, std::unique_ptr<browser::FileDialogs> dialogs)
    : app_(app),
      dialogs_(dialogs ? std::move(dialogs) : browser::makeQtFileDialogs()),
      recent_(std::make_unique<browser::RecentFiles>()),
      card_(std::make_unique<Card>(app, [this] { onCardChanged(); })) {
    // The signal also comes for changes that have nothing to do with the card, so onCardChanged()
    // must do nothing when its values are unchanged.
    QObject::connect(&app_.document(), &CDocument::commandStateChanged, &app_.document(), [this] { onCardChanged(); });
}

CInfoWindow::~CInfoWindow() { discard(); }

QWidget* CInfoWindow::window() const { return frame_.get(); }

bool CInfoWindow::open() {
    if (frame_) return true;
    AppCore& core = app_.core();
    if (!store_) store_ = store::CInfoStore::create([](unsigned id) { return resources::string(id); });
    if (!store_) {
        app_.messageBoxes().show(app_.mainFrame(), QString::fromStdU16String(resources::string(resources::kStrAppName)),
                                 QString::fromStdU16String(resources::string(resources::kStrNoResources)),
                                 BoxButtons::Ok, BoxIcon::Warning);
        return false;
    }
    // The card's information services: re-initialise (its result does not
    // matter), then the handshake's view of the card, the clock and limits.
    work::onThisThread(app_.cardRunner(), [this] { app_.cardConnection()->prepareServices(); });

    browser::InfoEnvironment env;
    env.store = store_.get();
    env.card = card_.get();
    env.modules = {core.sms(), core.groups(), core.phonebook(), core.memo(), app_.cardRunner()};
    env.boxes = &app_.messageBoxes();
    env.dialogs = dialogs_.get();
    env.recent = recent_.get();
    env.archive = app_.archive();
    env.calendarEnable = core.settings().calendarEnable;
    env.showMessages = core.settings().showMessages;
    // Functions, not values: the window can stay open while the card goes and comes back, and
    // these read the core at each call. The two settings above are copied once, at opening.
    env.simMask = [&core] { return core.device().simMask; };
    env.nameLimit = [&core] { return core.phonebookLimits[0]; };
    env.clockOffset = [&core] { return core.clockOffset; };
    const std::filesystem::path folder = core.programPath().parent_path();
    env.presetRead = store::presetFileForReading(folder);
    env.presetWrite = store::presetFileForWriting(folder);

    doc_ = std::make_unique<browser::CSMSDoc>(std::move(env));
    // The starting point for onCardChanged(), set before the frame exists, so that only later
    // changes rebuild or reselect.
    shownMask_ = core.device().simMask;
    shownConnected_ = core.device().connected;
    frame_ = std::make_unique<browser::CSMSFrame>(*doc_);
    frame_->setOnClosed([this] {
        // Not inside the frame's own close event.
        QMetaObject::invokeMethod(
            &app_.document(), [this] { discard(); }, Qt::QueuedConnection);
    });
    frame_->placeBelow(app_.mainFrame());
    frame_->show();
    frame_->initialUpdate();
    return true;
}

// Acts on differences only: with shownMask_ 1 and a simMask of 3 the tree is rebuilt once, and the
// next call finds 3 on both sides. Each shown value is stored before the views are updated, so a
// nested call does not repeat the work.
void CInfoWindow::onCardChanged() {
    if (!doc_) return;
    const link::DeviceState& device = app_.core().device();
    if (device.simMask != shownMask_) {
        shownMask_ = device.simMask;
        doc_->updateAllViews(nullptr, store::kHintRebuildCategories, nullptr);
    }
    if (device.connected != shownConnected_) {
        // Card records read "未连接设备" while no card is connected.
        shownConnected_ = device.connected;
        if (device.connected) doc_->cardCameBack();
        else doc_->cardWentAway();
        const std::uint32_t code = doc_->currentCategory();
        // Selects the current category again, as its records may now read differently. The hint
        // points at a local variable, so it is valid only during this call.
        doc_->updateAllViews(nullptr, store::kHintSelectCategory, &code);
        doc_->commands().refresh();
    }
}

void CInfoWindow::sendCommand(unsigned command) {
    if (doc_) doc_->commands().dispatch(command);
}

void CInfoWindow::statusReport(const SmsRecord& report) {
    // The archive gets the report even while the window is closed.
    if (app_.archive()) app_.archive()->report(report);
    if (frame_ && frame_->messageActions()) frame_->messageActions()->applyStatusReport(report);
}

// The settings test comes first, so with messages switched off the window is not even opened. True
// means that the row was selected or that a load was started; in the second case the selection
// follows later and its outcome is not reported.
bool CInfoWindow::openMessage(std::uint16_t location, std::uint32_t index) {
    if (app_.core().settings().showMessages == 0 || !open() || !frame_->messageActions()) return false;
    frame_->show();
    frame_->raise();
    if (!frame_->categoryView()->selectCode(store::categoryCode(store::kKindMessages, browser::kFolderInbox)))
        return false;
    if (frame_->listView()->selectMessage(location, index)) return true;
    // Not loaded yet: the card's messages first, then the row.
    if (!doc_->commands().execute(resources::kCmdLoadMessages)) return false;
    // This may run after the function has returned, with the window already discarded, so the
    // values are copied and frame_ is tested again.
    doc_->operations().whenIdle([this, location, index] {
        if (frame_) frame_->listView()->selectMessage(location, index);
    });
    return true;
}

void CInfoWindow::closeUnattended() {
    if (!doc_) return;
    // Beside the logs, named by the time, so no earlier copy is overwritten.
    const std::filesystem::path base = platform::logBaseFor(app_.core().programPath()).parent_path();
    const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const std::filesystem::path file = base / ("korven-unsaved-" + stamp + ".msf");
    if (doc_->closeUnattended(file)) app_.core().log().WriteText(1, u"unsaved information kept in " + file.u16string());
    // Not taken apart here: a download may be running below this call; the
    // exit path does it.
    doc_->setModified(false);
    frame_->hide();
}

// Frees in reverse order of creation: the frame was built on the document, whose environment
// points to the store. The signal comes last, when window() is already null and onCardChanged()
// finds no document. A repeated call returns early and emits nothing.
void CInfoWindow::discard() {
    if (!frame_ && !store_) return;
    frame_.reset();
    doc_.reset();
    store_.reset();
    emit app_.document().commandStateChanged();
}

} // namespace korven::gui
