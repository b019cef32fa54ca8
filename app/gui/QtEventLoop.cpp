/*
 * Maps descriptor watches and posted tasks onto Qt: each watch is a notifier held in watches_
 * under its id until unwatch, and tasks run later on this object's thread.
 */
#include "app/gui/QtEventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

namespace korven::gui {

QtEventLoop::QtEventLoop(QObject* parent) : QObject(parent) {}

QtEventLoop::~QtEventLoop() = default;

platform::EventLoop::WatchId QtEventLoop::watchReadable(int fd, Callback onReadable) {
    // Ids start at 1, so 0 tells the caller that nothing is being watched.
    if (fd < 0 || !onReadable)
        return 0;
    WatchId id = nextId_++;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The callback may unwatch (and so delete this notifier): keep it alive
    // until the signal handler has returned.
    connect(notifier.get(), &QSocketNotifier::activated, this, [callback = std::move(onReadable)] { callback(); });
    watches_.emplace(id, std::move(notifier));
    return id;
}

void QtEventLoop::unwatch(WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end())
        return;
    it->second->setEnabled(false);
    // Released before the erase, or the map would delete the notifier at once.
    it->second.release()->deleteLater();
    watches_.erase(it);
}

void QtEventLoop::postTask(Callback task) {
    QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

} // namespace korven::gui
