/*
 * Owns a desktop and a tray notifier, picks one of them for each notice, and passes clicks from
 * both to the one click handler set on this object.
 */
#include "app/gui/DesktopNotices.h"

#include "app/gui/DesktopNotifier.h"
#include "app/gui/TrayNotifier.h"
#include "notify/NotifierChoice.h"

namespace korven::gui {

DesktopNotices::DesktopNotices(QSystemTrayIcon* tray, const QString& openLabel)
    : desktop_(std::make_unique<DesktopNotifier>(QDBusConnection::sessionBus(), openLabel)),
      tray_(std::make_unique<TrayNotifier>(tray)) {
    desktop_->setClickHandler([this](const notify::Notice& n) { clicked(n); });
    tray_->setClickHandler([this](const notify::Notice& n) { clicked(n); });
}

// Defined here because deleting through unique_ptr needs the complete notifier types, which the
// header only declares.
DesktopNotices::~DesktopNotices() = default;

void DesktopNotices::show(const notify::Notice& notice) {
    // Whether notices are wanted at all was decided before they got here.
    switch (notify::chooseNotifier(true, desktop_->serviceRunning(), tray_->available())) {
    // A notice goes to one notifier only; a failure after the choice does not fall back to the
    // other.
    case notify::NotifierKind::Desktop: desktop_->show(notice); break;
    case notify::NotifierKind::TrayBalloon: tray_->show(notice); break;
    case notify::NotifierKind::None: break;
    }
}

}  // namespace korven::gui
