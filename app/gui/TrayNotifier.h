#pragma once
// Notices as the tray icon's balloon, where no notification service runs.
// A click on the balloon runs the click handler with the last notice shown.
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include "notify/Notifier.h"

namespace korven::gui {

class TrayNotifier final : public QObject, public notify::INotifier {
    Q_OBJECT
public:
    explicit TrayNotifier(QSystemTrayIcon* tray, QObject* parent = nullptr);

    // There is a tray and the icon is in it.
    bool available() const;
    void show(const notify::Notice& notice) override;

private:
    QPointer<QSystemTrayIcon> tray_;
    notify::Notice last_;
};

}  // namespace korven::gui
