#include "app/gui/DesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace korven::gui {
namespace {

// The bus is asked on the user-interface thread: a bus that hangs must not
// freeze the window for Qt's default 25 s.
constexpr int kBusQueryMs = 500;
constexpr std::size_t kShownLimit = 64;
// How long a notice stays up; calls stay until they are replaced or closed.
constexpr int kExpireMs = -1;

QString qtext(const std::u16string& text) { return QString::fromStdU16String(text); }

const char* category(notify::NoticeKind kind) {
    switch (kind) {
    case notify::NoticeKind::Message: return "im.received";
    case notify::NoticeKind::Call: return "im";
    case notify::NoticeKind::StorageNearlyFull: return "device.error";
    }
    return "im";
}

}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QString openLabel, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), openLabel_(std::move(openLabel)) {
    if (!bus_.isConnected()) return;
    // Naming the service makes the bus deliver only its signals.
    bus_.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(onClosed(uint, uint)));
    // A service that reads markup in bodies gets the text escaped; one that
    // does not would show the escapes, so it gets the text as it is.
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities"), kBusQueryMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isValid()) plainBody_ = !reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
    });
}

bool DesktopNotifier::serviceRunning() const {
    if (!bus_.isConnected()) return false;
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString::fromLatin1(kService);
    const QDBusMessage answer = bus_.call(ask, QDBus::Block, kBusQueryMs);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().constFirst().toBool();
}

void DesktopNotifier::show(const notify::Notice& notice) {
    if (!bus_.isConnected()) return;
    if (notice.kind == notify::NoticeKind::Call && callAsked_) {
        callWaiting_ = notice;  // sent as the replacement once the id is known
        return;
    }
    send(notice);
}

void DesktopNotifier::send(const notify::Notice& notice) {
    const bool call = notice.kind == notify::NoticeKind::Call;
    QString body = qtext(notice.body);
    if (!plainBody_) body = body.toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QString::fromLatin1(category(notice.kind)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("korven"));
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    message << QStringLiteral("KORVEN") << (call ? callId_ : 0u) << QString() << qtext(notice.title) << body
            << QStringList{QStringLiteral("default"), openLabel_} << hints << kExpireMs;
    if (call) callAsked_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kBusQueryMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notice, call](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (reply.isValid()) {
            const uint id = reply.value();
            if (call) callId_ = id;
            shown_[id] = notice;
            while (shown_.size() > kShownLimit) shown_.erase(shown_.begin());
        }
        if (!call) return;
        callAsked_ = false;
        if (callWaiting_) send(*std::exchange(callWaiting_, std::nullopt));
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    if (action != QStringLiteral("default")) return;
    const auto it = shown_.find(id);
    if (it == shown_.end()) return;  // another program's notice
    const notify::Notice notice = it->second;
    clicked(notice);
}

void DesktopNotifier::onClosed(uint id, uint) {
    shown_.erase(id);
    if (id == callId_) callId_ = 0;
}

}  // namespace korven::gui
