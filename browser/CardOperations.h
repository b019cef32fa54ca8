#pragma once
// The information window's card operations, one at a time. A command starts
// its operation from the window's own loop, after the menu, button or key
// that asked for it has returned, and never while a modal box or dialog is
// open; the next waits for the one running to end. The same request made
// again while it still waits joins it: a long message's parts, each with its
// own arrival line, bring one download and one summary.
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/work/Task.h"

namespace korven::browser {

class CardOperations final : public QObject {
    Q_OBJECT
public:
    using Make = std::function<work::Task<void>()>;

    explicit CardOperations(QObject* parent = nullptr);
    ~CardOperations() override;

    // Queues make's operation under key (empty: never joined). settleMs
    // holds its start back a little, so that requests arriving together
    // (the parts of one message) become one.
    void run(const QString& key, Make make, int settleMs = 0);
    bool running() const { return running_; }
    bool idle() const { return !running_ && waiting_.empty(); }
    // Runs once when the operations now running or waiting have ended (at
    // once from the loop when there are none).
    void whenIdle(std::function<void()> then);

private:
    struct Waiting {
        QString key;
        Make make;
        qint64 notBefore = 0;
    };
    void schedule(int delayMs);
    void startNext();

    std::deque<Waiting> waiting_;
    bool running_ = false;
    bool scheduled_ = false;
    std::vector<std::function<void()>> whenIdle_;
    // Outlives this object in the tasks that may still end after it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korven::browser
