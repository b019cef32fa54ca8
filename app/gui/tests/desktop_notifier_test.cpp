// The desktop notifier against a notification service of our own on a
// private bus (dbus-daemon): what it sends, a call's notice replaced, markup
// in a message kept as text, and a click taken only from the service.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/gui/DesktopNotifier.h"
#include "app/gui/tests/GuiTestSupport.h"

// Starts a dbus-daemon of its own, puts a recording notification service on it and drives
// DesktopNotifier through separate client, service and impostor connections. A show() travels over
// the bus into FakeNotifications, where the test reads back the arguments; ActionInvoked signals
// travel the other way and end in the click handler. Both directions are asynchronous, so the test
// waits after each send before it checks. The service name has to be on the bus before the second
// notifier is made.
extern char** environ;

namespace {

using korven::gui::DesktopNotifier;
using korven::gui::test::waitFor;
namespace notify = korven::notify;

struct Sent {
    QString app;
    uint replaces;
    QString summary;
    QString body;
    QStringList actions;
};

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Sent> sent;
    uint lastId = 0;

public slots:
    QStringList GetCapabilities() {
        return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
    }
    // The parameter types form the D-Bus signature of the call, so they have to stay as the
    // notification interface defines them. Ids follow the service's rule: a call with replaces 0
    // gets the next number, one with replaces 2 gets 2 back.
    uint Notify(const QString& app, uint replaces, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        sent.push_back({app, replaces, summary, body, actions});
        return replaces ? replaces : ++lastId;
    }
};

// dbus-daemon on a bus of its own for this test; stopped with it.
class PrivateBus {
public:
    PrivateBus() {
        int out[2];
        // On failure the address stays empty, which the test takes as a reason to skip.
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = "dbus-daemon";
        char session[] = "--session";
        // Without a fork pid_ stays the daemon's own process, the one the destructor has to stop.
        char nofork[] = "--nofork";
        char print[] = "--print-address=1";
        char* argv[] = {program, session, nofork, print, nullptr};
        // The pid is unspecified after a failed spawn, so it is put back to -1 for the
        // destructor's check.
        if (posix_spawnp(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write end must go before the read: if the daemon ends without printing,
        // fgets then sees end of file instead of blocking forever.
        close(out[1]);
        // After fdopen the stream owns the descriptor and fclose closes it; only the failed case
        // closes it by hand.
        if (FILE* in = fdopen(out[0], "r")) {
            char line[512] = {};
            if (pid_ > 0 && std::fgets(line, sizeof line, in)) address_ = QString::fromLocal8Bit(line).trimmed();
            std::fclose(in);
        } else {
            close(out[0]);
        }
    }
    ~PrivateBus() {
        // The check matters: kill with pid -1 would signal every process this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const QString& address() const { return address_; }

private:
    pid_t pid_ = -1;
    QString address_;
};

notify::Notice notice(notify::NoticeKind kind, std::u16string title, std::u16string body, int index = 0) {
    notify::Notice n;
    n.kind = kind;
    n.title = std::move(title);
    n.body = std::move(body);
    // Only a notice with an index gets a storage, so the call notices below carry "" and 0.
    n.storage = index ? "SM" : "";
    n.index = index;
    return n;
}

TEST(DesktopNotifier, TalksToTheNotificationServiceAndTakesClicksOnlyFromIt) {
    korven::gui::test::app();
    // Declared first and so destroyed last, after the notifiers and connections that use the bus.
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // connectToBus returns the existing connection for a name already in use; three names give
    // three senders on the bus.
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("korven-client"));
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("korven-service"));
    QDBusConnection impostor = QDBusConnection::connectToBus(bus.address(), QStringLiteral("korven-impostor"));
    ASSERT_TRUE(client.isConnected() && service.isConnected() && impostor.isConnected());

    DesktopNotifier notifier(client, QStringLiteral("Open"));
    EXPECT_FALSE(notifier.serviceRunning());
    FakeNotifications fake;
    // The object is exported before the name is taken, so a caller that finds the name also finds
    // the object.
    ASSERT_TRUE(service.registerObject(DesktopNotifier::kPath, &fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(DesktopNotifier::kService));
    EXPECT_TRUE(notifier.serviceRunning());
    // The capabilities are asked when the notifier is made; ask again now the service runs.
    DesktopNotifier withService(client, QStringLiteral("Open"));
    std::vector<notify::Notice> clicks;
    withService.setClickHandler([&](const notify::Notice& n) { clicks.push_back(n); });

    withService.show(notice(notify::NoticeKind::Message, u"来自 Alice 的新短信", u"<b>win</b> & <a href='x'>", 7));
    ASSERT_TRUE(waitFor([&] { return fake.sent.size() == 1; }));
    EXPECT_EQ(fake.sent[0].app, QStringLiteral("KORVEN"));
    EXPECT_EQ(fake.sent[0].replaces, 0u);
    EXPECT_EQ(fake.sent[0].summary, QStringLiteral("来自 Alice 的新短信"));
    EXPECT_EQ(fake.sent[0].body, QStringLiteral("&lt;b&gt;win&lt;/b&gt; &amp; &lt;a href='x'&gt;"));
    EXPECT_EQ(fake.sent[0].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));

    // A call's second notice replaces its first, also when it comes at once
    // (+CLIP right behind RING, before the service has said the first's id).
    withService.show(notice(notify::NoticeKind::Call, u"来电", u""));
    withService.show(notice(notify::NoticeKind::Call, u"Alice 来电", u"13800138000"));
    ASSERT_TRUE(waitFor([&] { return fake.sent.size() == 3; }));
    // The message took id 1 and the first call notice id 2, so both later call notices must ask to
    // replace 2.
    EXPECT_EQ(fake.sent[1].replaces, 0u);
    EXPECT_EQ(fake.sent[2].replaces, 2u);
    EXPECT_EQ(fake.sent[2].summary, QStringLiteral("Alice 来电"));
    // Later: replaced as before.
    withService.show(notice(notify::NoticeKind::Call, u"Bob 来电", u"555"));
    ASSERT_TRUE(waitFor([&] { return fake.sent.size() == 4; }));
    EXPECT_EQ(fake.sent[3].replaces, 2u);

    auto actionInvoked = [](uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(DesktopNotifier::kPath, DesktopNotifier::kInterface,
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        return signal;
    };
    // Another program on the bus cannot click for the service.
    ASSERT_TRUE(impostor.send(actionInvoked(1, QStringLiteral("default"))));
    // The condition is never true: this just keeps events running for 300 ms, long enough for a
    // wrongly accepted click to show up.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(clicks.empty());
    // Signals from one connection arrive in order, so once the valid click is seen the wrong key
    // and the unknown id have already been handled.
    ASSERT_TRUE(service.send(actionInvoked(1, QStringLiteral("other"))));
    ASSERT_TRUE(service.send(actionInvoked(99, QStringLiteral("default"))));  // not ours
    ASSERT_TRUE(service.send(actionInvoked(1, QStringLiteral("default"))));
    ASSERT_TRUE(waitFor([&] { return !clicks.empty(); }));
    waitFor([] { return false; }, 100);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].index, 7);
    EXPECT_EQ(clicks[0].storage, "SM");

    service.unregisterService(DesktopNotifier::kService);
    QDBusConnection::disconnectFromBus(QStringLiteral("korven-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("korven-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("korven-impostor"));
}

}  // namespace

#include "desktop_notifier_test.moc"
