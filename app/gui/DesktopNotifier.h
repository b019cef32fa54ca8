#pragma once
// Notices through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). A click ("default"
// action) on a notice this program showed runs the click handler; signals
// from any other sender are not listened to.
#include <QDBusConnection>
#include <QObject>
#include <map>
#include <optional>

#include "notify/Notifier.h"

namespace korven::gui {

class DesktopNotifier final : public QObject, public notify::INotifier {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    // openLabel: the text of the action a click runs.
    DesktopNotifier(QDBusConnection bus, QString openLabel, QObject* parent = nullptr);

    // A notification service owns its name on the bus now.
    bool serviceRunning() const;
    void show(const notify::Notice& notice) override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    void send(const notify::Notice& notice);

    QDBusConnection bus_;
    QString openLabel_;
    // Notices the service still shows, by its id; bounded, as a service
    // need not say when one closed.
    std::map<uint, notify::Notice> shown_;
    uint callId_ = 0;  // the ringing call's notice, replaced as the call goes on
    // A call's notice is asked for and its id not back yet: a newer one for
    // the call (its number, just after RING) waits here to replace it.
    bool callAsked_ = false;
    std::optional<notify::Notice> callWaiting_;
    bool plainBody_ = false;  // the service shows bodies as they are (no markup)
};

}  // namespace korven::gui
