#pragma once
// The program's notifier: each notice goes to the desktop's notification
// service when one runs, else to the tray balloon when there is a tray,
// else nowhere; asked anew for each notice, as a service may start or stop
// while the program runs.
#include <QString>
#include <memory>

#include "notify/Notifier.h"

class QSystemTrayIcon;

namespace korven::gui {

class DesktopNotifier;
class TrayNotifier;

class DesktopNotices final : public notify::INotifier {
public:
    // tray: the main window's icon (may be null).
    DesktopNotices(QSystemTrayIcon* tray, const QString& openLabel);
    ~DesktopNotices() override;

    void show(const notify::Notice& notice) override;

private:
    std::unique_ptr<DesktopNotifier> desktop_;
    std::unique_ptr<TrayNotifier> tray_;
};

}  // namespace korven::gui
