#pragma once
// The main window: fixed size, tool bar 139 with its picture panel, the six
// status panes, the cut menu 128, the tray icon with menu 142 and the blink
// while a call rings. It offers the status-bar and tray services the
// connection and the status model use, and receives the card's unsolicited
// data (message 1226) for the dispatcher.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>

#include "app/gui/MainMenuCut.h"
#include "app/gui/PortInbox.h"
#include "link/ConnectFrame.h"
#include "dispatch/DispatchFrame.h"

class QStackedWidget;
class QSystemTrayIcon;
class QMenu;
class QTimer;

namespace korven::shell {
class CSkinStatusBar;
class CSkinToolBar;
class CPictureStatic;
} // namespace korven::shell

namespace korven::gui {

class CCommandRouter;
class CFerrolinkDoc;
class CMSInfoView;
class InfoWindowHost;
class MessageBoxService;

struct MainFrameSettings {
    MenuCutSettings menu;
    int useMux = 0;
};

class CMainFrame final : public QMainWindow, public link::ConnectFrame, public dispatch::IDispatchFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 695;
    static constexpr int kHeight = 525;
    enum ViewSlot : unsigned { kViewMSInfo = 140, kViewConnect = 153 };

    CMainFrame(CFerrolinkDoc& doc, CCommandRouter& router, MessageBoxService& boxes, const MainFrameSettings& settings);
    ~CMainFrame() override;

    // Collaborators that come later in start-up or from other windows.
    void setConnectedQuery(std::function<bool()> connected) { connected_ = std::move(connected); }
    void setInfoWindowHost(InfoWindowHost* host) { infoHost_ = host; }
    // The card's unsolicited bytes, on the window's thread in the order
    // they came.
    void setPortDataHandler(PortInbox::Handler handler) { inbox_.setHandler(std::move(handler)); }
    // Whether a box of messageBox() is open: deliveries wait until it closes.
    bool showingBox() const { return openBoxes_ > 0; }
    void setBoxesClosedHandler(std::function<void()> closed) { boxesClosed_ = std::move(closed); }

    // View slots: the view of a slot is made by its factory on first use.
    void setViewFactory(unsigned slot, std::function<QWidget*()> factory) { factories_[slot] = std::move(factory); }
    void showView(unsigned slot);
    QWidget* view(unsigned slot) const;
    // The hidden status view (slot 140), made at start-up.
    void setMSInfoView(CMSInfoView* view);
    CMSInfoView* msInfoView() const { return msInfo_; }

    // link::ConnectFrame
    void setPaneText(int pane, std::u16string_view text, std::uint32_t colour) override;
    void setTrayIcon(int iconId) override;
    void resetAfterDeviceLoss(int report) override;
    void setServiceEnabled(int state) override;
    void showConnectionView() override;
    void requestInfoWindowClose() override;
    void showMessage(std::u16string_view text) override;
    platform::MessageTarget* portDataTarget() override { return &inbox_; }
    // status::IStatusFrame (setPaneText is shared)
    void setSignalIcon(int iconId) override;
    void setSyncEnabled(int enabled) override;
    // dispatch::IDispatchFrame (setTrayIcon is shared)
    int trayIcon() override { return trayIconId_; }
    void startTimer(unsigned timerId, int periodMs) override;
    void killTimer(unsigned timerId) override;
    void messageBox(std::u16string_view text) override;
    bool infoWindowExists() override;
    bool infoWindowHidden() override;
    void statusReportArrived(const SmsRecord& report) override;
    void sendCommand(unsigned command) override;
    void sendInfoWindowCommand(unsigned command) override;
    void updateAllViews(unsigned hint, const status::HintText& text) override;

    // Timer ticks (808: the tray blink while a call rings) and the stop of
    // the ringing that a double click on the tray icon asks for.
    void setTimerHandler(std::function<void(unsigned timerId)> handler) { onTimer_ = std::move(handler); }
    void setStopRinging(std::function<void()> stop) { stopRinging_ = std::move(stop); }
    // The connection enabled (1) or disabled (0) the card's services.
    void setServiceStateHandler(std::function<void(int state)> handler) { serviceState_ = std::move(handler); }
    bool timerRunning(unsigned timerId) const;

    // The tray icon: its menu at the cursor, or the main window back with the
    // ringing stopped (a double click).
    void showTrayMenu();
    void onTrayDoubleClick();
    // Command 32780: back from the tray.
    void openFromTray();

    // For tests and the screenshot tool: what the window shows.
    shell::CSkinStatusBar* skinStatusBar() const { return statusBar_; }
    shell::CSkinToolBar* skinToolBar() const { return toolBar_; }
    QString paneText(int pane) const;
    std::uint32_t paneColour(int pane) const;
    int trayIconId() const { return trayIconId_; }
    int signalIconId() const { return signalIconId_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    QMenu* trayMenu() const { return trayMenu_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void createToolBar(int syncEnable);
    void createStatusBar();
    void createMenu(const MenuCutSettings& settings);
    void createTray();
    bool infoWindowVisible() const;

    CFerrolinkDoc& doc_;
    CCommandRouter& router_;
    MessageBoxService& boxes_;
    MainFrameSettings settings_;
    PortInbox inbox_;
    int openBoxes_ = 0;
    std::function<void()> boxesClosed_;
    shell::CSkinToolBar* toolBar_ = nullptr;
    shell::CSkinStatusBar* statusBar_ = nullptr;
    shell::CPictureStatic* picture_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    int trayIconId_ = 0;
    int signalIconId_ = 0;

    std::map<unsigned, std::function<QWidget*()>> factories_;
    std::map<unsigned, QPointer<QWidget>> slots_;
    QPointer<QWidget> activeView_;
    CMSInfoView* msInfo_ = nullptr;

    std::map<unsigned, QTimer*> timers_;
    std::function<void(unsigned)> onTimer_;
    std::function<void()> stopRinging_;
    std::function<void(int)> serviceState_;
    bool infoHiddenBeforeMinimise_ = false;

    InfoWindowHost* infoHost_ = nullptr;
    std::function<bool()> connected_;
    std::function<void(const char*, int)> portData_;
};

} // namespace korven::gui
