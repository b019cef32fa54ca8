#pragma once
// The process-wide event loop of the Qt-free libraries on Qt's own loop:
// descriptors through QSocketNotifier, tasks queued to the UI thread.
#include <QObject>
#include <map>
#include <memory>

#include "platform/EventLoop.h"

class QSocketNotifier;

namespace korven::gui {

class QtEventLoop final : public QObject, public platform::EventLoop {
    Q_OBJECT
public:
    explicit QtEventLoop(QObject* parent = nullptr);
    ~QtEventLoop() override;

    WatchId watchReadable(int fd, Callback onReadable) override;
    void unwatch(WatchId id) override;
    void postTask(Callback task) override;

private:
    std::map<WatchId, std::unique_ptr<QSocketNotifier>> watches_;
    WatchId nextId_ = 1;
};

} // namespace korven::gui
