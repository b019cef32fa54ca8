/*
 * Builds the main window from resource tables and passes calls from the connection, the status
 * model and the dispatcher on to its bars, views, timers and tray icon. The constructor registers
 * the command handlers, then makes tool bar, status bar, menu and tray, whose actions come from
 * the shared router. Collaborators set later, such as the information window host and the
 * callbacks, may be absent, so they are checked before use. The information window follows the
 * main one: it moves along, hides on a minimise to the tray, and has to be closed first.
 */
#include "app/gui/MainFrame.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/gui/FerrolinkDoc.h"
#include "app/gui/InfoWindowHost.h"
#include "app/gui/MSInfoView.h"
#include "app/gui/MessageBoxService.h"
#include "app/gui/docview/CommandRouter.h"
#include "browser/InfoWindowPlacement.h"
#include "platform/Messages.h"
#include "resources/Images.h"
#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "shell/PaneWidths.h"
#include "shell/PictureStatic.h"
#include "shell/SkinStatusBar.h"
#include "shell/SkinToolBar.h"
#include "status/StatusModel.h"
#include "status/StatusStrings.h"

namespace korven::gui {

using namespace korven::resources;

namespace {

QString text(unsigned id) { return QString::fromStdU16String(resources::string(id)); }

constexpr std::uint32_t kRed = 240;  // RGB 240, 0, 0 as 0x00BBGGRR
// Pane numbers count from 0 and index the width list in createStatusBar: the message pane starts
// from 207, the operator pane from 105 and the connection pane from 60.
constexpr int kPaneConnection = 5;
constexpr int kPaneMessage = 1;
constexpr int kPaneOperator = 3;

// Tool-bar buttons are 32 x 32 pictures with the bar's usual margins.
constexpr int kButtonWidth = 39;
constexpr int kButtonHeight = 38;

} // namespace

CMainFrame::CMainFrame(CFerrolinkDoc& doc, CCommandRouter& router, MessageBoxService& boxes,
                       const MainFrameSettings& settings)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      doc_(doc),
      router_(router),
      boxes_(boxes),
      settings_(settings) {
    setWindowTitle(text(kStrAppTitle));
    setWindowIcon(resources::programIcon());
    setFixedSize(kWidth, kHeight);

    views_ = new QStackedWidget(this);
    setCentralWidget(views_);

    router_.setHandler(kCmdTrayOpen, [this] { openFromTray(); });
    // Exit goes through close(), so closeEvent can still refuse it.
    router_.setHandler(kCmdAppExit, [this] { close(); });
    router_.setHandler(kCmdAppAbout, [this] { router_.execute(kCmdHelpAbout); });

    createToolBar(settings.menu.syncEnable);
    createStatusBar();
    createMenu(settings.menu);
    createTray();

    connect(&doc_, &CDocument::commandStateChanged, &router_, &CCommandRouter::refresh);
}

CMainFrame::~CMainFrame() {
    // The timers are children of this window, which Qt deletes only after the members here are
    // gone; stopped timers cannot fall due in between.
    for (auto& [id, timer] : timers_)
        timer->stop();
    if (tray_)
        tray_->hide();
}

void CMainFrame::createToolBar(int syncEnable) {
    toolBar_ = new shell::CSkinToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolbar%1").arg(kToolBarMain));
    toolBar_->setImageLists(bitmap(kBitmapToolBarNormal), bitmap(kBitmapToolBarDisabled), bitmap(kBitmapToolBarHot));
    addToolBar(Qt::TopToolBarArea, toolBar_);

    const unsigned hidden[] = {kCmdConnectDevice, kCmdNetworkSelect, kCmdPinManagement, kCmdMessageCentre, kCmdDialUp};
    // Counts hidden buttons as well as visible ones, so the panel's place does not depend on
    // syncEnable.
    int slot = 0;
    for (const ToolBarButton& button : toolBarButtons(kToolBarMain)) {
        if (button.command == kCmdPicturePanel) {
            // The panel takes the rectangle the button had, widened as the
            // bar's end: it stays there when earlier buttons are hidden.
            QRect former(slot * kButtonWidth, 0, kButtonWidth, kButtonHeight);
            // QRect's right() and bottom() are inclusive, hence the + 1 here and the adjustment by
            // -1 below. For slot 2 the button spans x 78 to 116, so the panel runs from x 368 to
            // 496 and y 3 to 34: 129 by 32 pixels.
            QRect panel(QPoint(former.left() + 290, former.top() + 3),
                        QPoint(former.right() + 1 + 380, former.bottom() + 1 - 3));
            picture_ = new shell::CPictureStatic(bitmap(kBitmapPicturePanel), toolBar_);
            picture_->setObjectName(QStringLiteral("picture%1").arg(kCmdPicturePanel));
            picture_->setGeometry(panel.adjusted(0, 0, -1, -1));
            continue;
        }
        QString tip = text(button.command);
        QAction* action = router_.makeAction(button.command, tip, this);
        action->setIcon(toolBar_->imageIcon(button.image));
        action->setToolTip(tip);
        bool hide = std::find(std::begin(hidden), std::end(hidden), button.command) != std::end(hidden) ||
                    (button.command == kCmdInfoSync && syncEnable == 0);
        action->setVisible(!hide);
        toolBar_->addAction(action);
        ++slot;
    }
    // Buttons added after the panel would otherwise lie over it. picture_ stays null if the table
    // has no panel entry.
    if (picture_)
        picture_->raise();
}

void CMainFrame::createStatusBar() {
    statusBar_ = new shell::CSkinStatusBar(this);
    // The laid-out widths fit the Chinese texts; English and Russian ones
    // are longer, so each pane takes the width of the widest text it shows
    // and the message pane gives way.
    const std::vector<int> laidOut{83, 207, 50, 105, 40, 60};
    // Panes that are not measured below keep a need of 0.
    std::vector<int> needed(laidOut.size(), 0);
    auto widest = [&](int pane, const std::u16string& shown) {
        needed[std::size_t(pane)] =
            std::max(needed[std::size_t(pane)], statusBar_->textWidth(QString::fromStdU16String(shown)));
    };
    widest(status::PaneRoaming, resources::string(status::IdRoamingPane));
    // Measures both operator names with each of the four radio values, so a later change of
    // network cannot bring a wider text from this set.
    for (unsigned name : {status::IdChinaMobile, status::IdChinaUnicom})
        for (int radio : {0, 1, 2, 3})
            widest(status::PaneOperator, status::operatorPaneText(resources::string(name), radio, &resources::string));
    widest(kPaneConnection, resources::string(kStrNoDevice));
    widest(kPaneConnection, resources::string(kStrDeviceConnected));
    constexpr int kGripRoom = 14;  // the drawn size grip at the right end
    // The panes and their gaps have 695 - 14 = 681 pixels to share.
    statusBar_->setPanes(
        shell::fitPaneWidths(laidOut, needed, kWidth - kGripRoom, shell::CSkinStatusBar::kPaneGap, kPaneMessage, 60));
    setStatusBar(statusBar_);
    setPaneText(kPaneConnection, resources::string(kStrNoDevice), kRed);
    setSignalIcon(status::kSignalIconNone);
}

namespace {

// Recurses into submenus and has the router watch each of them, but not the menu it was given: the
// caller must watch that one itself.
void fillMenu(QMenu* menu, const std::vector<MenuItem>& items, CCommandRouter& router, QWidget* owner) {
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
        } else if (item.isPopup()) {
            QMenu* sub = menu->addMenu(text(item.textId));
            fillMenu(sub, item.popup, router, owner);
            router.watchMenu(sub);
        } else {
            menu->addAction(router.makeAction(item.command, text(item.textId), owner));
        }
    }
}

} // namespace

void CMainFrame::createMenu(const MenuCutSettings& settings) {
    Menu menu = cutMainMenu(loadMenu(kMenuMain), settings);
    for (const MenuItem& entry : menu) {
        QMenu* popup = menuBar()->addMenu(text(entry.textId));
        fillMenu(popup, entry.popup, router_, this);
        router_.watchMenu(popup);
    }
}

void CMainFrame::createTray() {
    trayMenu_ = new QMenu(this);
    Menu menu = loadMenu(kMenuTray);
    // The tray menu's items sit in the popup of the resource's first entry; an empty resource
    // leaves an empty menu.
    if (!menu.empty())
        fillMenu(trayMenu_, menu.front().popup, router_, this);
    router_.watchMenu(trayMenu_);

    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(text(kStrAppTitle));
    // setTrayIcon writes through tray_, so it can only run once the icon object exists.
    setTrayIcon(kIconNoDevice);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context) showTrayMenu();
        else if (reason == QSystemTrayIcon::DoubleClick) onTrayDoubleClick();
    });
    // Without a notification area (offscreen, bare X servers) the program
    // simply runs without the icon.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();
}

void CMainFrame::setPaneText(int pane, std::u16string_view paneText, std::uint32_t colour) {
    statusBar_->setPaneColour(pane, colour);
    statusBar_->setPaneText(pane, QString::fromStdU16String(std::u16string(paneText)));
}

QString CMainFrame::paneText(int pane) const { return statusBar_->paneText(pane); }

std::uint32_t CMainFrame::paneColour(int pane) const { return statusBar_->paneColour(pane); }

// The id is kept beside the picture because the status bar receives only a pixmap, from which
// signalIconId() could not tell the id.
void CMainFrame::setSignalIcon(int iconId) {
    signalIconId_ = iconId;
    statusBar_->setIcon(status::PaneSignal, iconPixmap(unsigned(iconId)));
}

void CMainFrame::setTrayIcon(int iconId) {
    trayIconId_ = iconId;
    tray_->setIcon(resources::icon(unsigned(iconId)));
}

// With a status view the model does the reset and calls back into this frame. Without one, a
// report of 0 changes nothing, and a non-zero useMux leaves the signal icon as it is.
void CMainFrame::resetAfterDeviceLoss(int report) {
    if (msInfo_) {
        status::resetAfterDeviceLoss(msInfo_->model(), *this, report != 0, settings_.useMux != 0);
        return;
    }
    // Before the status view exists there is nothing to clear but the panes.
    if (report) {
        if (settings_.useMux == 0)
            setSignalIcon(status::kSignalIconNone);
        setPaneText(kPaneOperator, u" ", 0);
        setPaneText(kPaneMessage, u" ", 0);
    }
}

// Sets the document's sync state and also tells the service handler; setSyncEnabled changes the
// document alone.
void CMainFrame::setServiceEnabled(int state) {
    doc_.setSyncEnabled(state);
    if (serviceState_) serviceState_(state);
}

void CMainFrame::setSyncEnabled(int enabled) { doc_.setSyncEnabled(enabled); }

void CMainFrame::showConnectionView() { showView(kViewConnect); }

void CMainFrame::requestInfoWindowClose() {
    // Queued, so the window closes from the event loop and not inside the caller's own call; Qt
    // drops the request if the window is destroyed before then.
    if (QWidget* info = infoHost_ ? infoHost_->window() : nullptr)
        QMetaObject::invokeMethod(info, "close", Qt::QueuedConnection);
}

// Waits for the user's answer, unlike messageBox(), which returns while its box may still be open.
void CMainFrame::showMessage(std::u16string_view message) {
    boxes_.show(this, text(kStrAppTitle), QString::fromStdU16String(std::u16string(message)), BoxButtons::Ok,
                BoxIcon::Warning);
}

void CMainFrame::setMSInfoView(CMSInfoView* view) {
    msInfo_ = view;
    // Entering the view in its slot lets view() and showView() find it without a factory.
    slots_[kViewMSInfo] = view;
}

// Null means either that the slot was never filled or that its widget has since been destroyed, as
// the QPointer clears itself.
QWidget* CMainFrame::view(unsigned slot) const {
    auto it = slots_.find(slot);
    return it == slots_.end() ? nullptr : it->second.data();
}

void CMainFrame::showView(unsigned slot) {
    QWidget* target = view(slot);
    // A view that was destroyed is made anew here. With no factory, or one that returns null, the
    // current view stays.
    if (!target) {
        auto factory = factories_.find(slot);
        if (factory == factories_.end() || !(target = factory->second()))
            return;
        slots_[slot] = target;
    }
    if (target == activeView_)
        return;
    // A view joins the stack once, on its first showing; from then on the stack is its parent.
    if (views_->indexOf(target) < 0)
        views_->addWidget(target);
    views_->setCurrentWidget(target);
    activeView_ = target;
}

void CMainFrame::startTimer(unsigned timerId, int periodMs) {
    // A new id gives a null entry, filled below. The timer is kept after killTimer and reused, so
    // its signal is connected just once and a restart does not tick twice.
    QTimer*& timer = timers_[timerId];
    if (!timer) {
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("timer%1").arg(timerId));
        // onTimer_ is looked up at each tick, so a handler set after the timer started still gets
        // its ticks.
        connect(timer, &QTimer::timeout, this, [this, timerId] {
            if (onTimer_)
                onTimer_(timerId);
        });
    }
    timer->start(periodMs);
}

void CMainFrame::killTimer(unsigned timerId) {
    auto it = timers_.find(timerId);
    if (it != timers_.end())
        it->second->stop();
}

bool CMainFrame::timerRunning(unsigned timerId) const {
    auto it = timers_.find(timerId);
    return it != timers_.end() && it->second->isActive();
}

void CMainFrame::messageBox(std::u16string_view message) {
    // Counted before asking, because ask() may answer before it returns, as the base service does.
    // With two boxes open the count goes 2, 1, 0 and boxesClosed_ runs once, after the last
    // answer.
    ++openBoxes_;
    boxes_.ask(this, text(kStrAppName), QString::fromStdU16String(std::u16string(message)), BoxButtons::Ok,
               BoxIcon::None, [this](BoxResult) {
                   if (--openBoxes_ == 0 && boxesClosed_) boxesClosed_();
               });
}

bool CMainFrame::infoWindowExists() { return infoHost_ && infoHost_->window(); }

// Also true when there is no information window at all.
bool CMainFrame::infoWindowHidden() { return !infoWindowVisible(); }

// As a menu choice would: a command its rule disables (32773 while no card is
// connected) does not run.
void CMainFrame::sendCommand(unsigned command) { router_.execute(command); }

void CMainFrame::statusReportArrived(const SmsRecord& report) {
    if (infoHost_) infoHost_->statusReport(report);
}

void CMainFrame::sendInfoWindowCommand(unsigned command) {
    if (infoHost_ && infoHost_->window())
        infoHost_->sendCommand(command);
}

void CMainFrame::updateAllViews(unsigned hint, const status::HintText& hintText) {
    // The hint text travels as an untyped pointer that a view casts back according to the hint, so
    // the hint must match the object's type.
    doc_.updateAllViews(nullptr, hint, &hintText);
}

void CMainFrame::showTrayMenu() {
    raise();
    activateWindow();
    // The command states are brought up to date just before the menu appears; popup() then returns
    // without waiting for a choice.
    router_.refreshMenu(trayMenu_);
    trayMenu_->popup(QCursor::pos());
}

void CMainFrame::onTrayDoubleClick() {
    if (stopRinging_) stopRinging_();
    openFromTray();
    activateWindow();
}

bool CMainFrame::infoWindowVisible() const {
    QWidget* info = infoHost_ ? infoHost_->window() : nullptr;
    return info && info->isVisible();
}

void CMainFrame::openFromTray() {
    if (QScreen* s = screen())
        move(s->availableGeometry().topLeft());
    showNormal();
    raise();
    if (QWidget* info = infoHost_ ? infoHost_->window() : nullptr) {
        // The flag holds the state at the last minimise. Before the first one it is false, so an
        // existing information window is shown.
        if (!infoHiddenBeforeMinimise_)
            info->show();
    }
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimised, the program lives on in the tray; without a notification
    // area it stays an ordinary minimised window, or it could not come back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && tray_->isVisible()) {
        // Has to be read before the hide below, after which the window would count as hidden every
        // time.
        infoHiddenBeforeMinimise_ = !infoWindowVisible();
        if (QWidget* info = infoHost_ ? infoHost_->window() : nullptr)
            info->hide();
        // Queued so that the window is hidden only after Qt has finished handling this state
        // change.
        QMetaObject::invokeMethod(this, [this] { hide(); }, Qt::QueuedConnection);
    }
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!infoWindowVisible())
        return;
    // The information window hangs directly below the main window.
    QWidget* info = infoHost_->window();
    // Showing the information window must not take the focus from the main window being moved.
    info->setAttribute(Qt::WA_ShowWithoutActivating);
    browser::placeInfoWindow(*info, *this);
    info->show();
}

// Both boxes use the waiting show(), since the event must be accepted or ignored before this
// returns. An open information window refuses the close outright; after that, only a live
// connection asks for confirmation, and any answer but Ok keeps the program running.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (infoWindowVisible()) {
        boxes_.show(this, text(kStrAppTitle), text(kStrCloseInfoFirst), BoxButtons::Ok, BoxIcon::Warning);
        event->ignore();
        return;
    }
    if (connected_ && connected_()) {
        BoxResult answer =
            boxes_.show(this, text(kStrAppTitle), text(kStrConfirmExit), BoxButtons::OkCancel, BoxIcon::Warning);
        if (answer != BoxResult::Ok) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

} // namespace korven::gui
