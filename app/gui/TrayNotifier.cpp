/*
 * Shows a notice as a tray balloon and passes the latest one to clicked when a balloon is clicked;
 * without a tray icon it does nothing.
 */
#include "app/gui/TrayNotifier.h"

namespace korven::gui {

namespace {
constexpr int kBalloonMs = 10000;
}

TrayNotifier::TrayNotifier(QSystemTrayIcon* tray, QObject* parent) : QObject(parent), tray_(tray) {
    if (tray_) connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] { clicked(last_); });
}

bool TrayNotifier::available() const { return tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayNotifier::show(const notify::Notice& notice) {
    if (!tray_) return;
    // Kept because messageClicked does not say which balloon was clicked.
    last_ = notice;
    tray_->showMessage(QString::fromStdU16String(notice.title), QString::fromStdU16String(notice.body),
                       QSystemTrayIcon::Information, kBalloonMs);
}

}  // namespace korven::gui
