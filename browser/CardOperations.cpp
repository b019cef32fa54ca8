#include "browser/CardOperations.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace korven::browser {
namespace {

// How long a start waits for a modal box or dialog to close before it looks again.
constexpr int kModalRetryMs = 100;

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

CardOperations::CardOperations(QObject* parent) : QObject(parent) {}

CardOperations::~CardOperations() { *alive_ = false; }

void CardOperations::run(const QString& key, Make make, int settleMs) {
    const qint64 notBefore = nowMs() + settleMs;
    if (!key.isEmpty()) {
        for (Waiting& w : waiting_) {
            if (w.key != key) continue;
            w.notBefore = std::max(w.notBefore, notBefore);
            schedule(settleMs);
            return;
        }
    }
    waiting_.push_back({key, std::move(make), notBefore});
    schedule(settleMs);
}

void CardOperations::schedule(int delayMs) {
    if (running_ || scheduled_) return;
    scheduled_ = true;
    // Always from the loop: the caller's menu, box or key handler returns first.
    QTimer::singleShot(std::max(delayMs, 0), this, [this] {
        scheduled_ = false;
        startNext();
    });
}

void CardOperations::startNext() {
    if (running_ || waiting_.empty()) return;
    const qint64 left = waiting_.front().notBefore - nowMs();
    if (left > 0) return schedule(int(left));
    // A question or notice is open: what it asks may be about the very
    // records the operation would change.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return schedule(kModalRetryMs);
    Make make = std::move(waiting_.front().make);
    waiting_.pop_front();
    running_ = true;
    std::shared_ptr<bool> alive = alive_;
    work::start(make(), [this, alive] {
        if (!*alive) return;
        running_ = false;
        if (!waiting_.empty()) return schedule(0);
        for (auto& then : std::exchange(whenIdle_, {})) then();
    });
}

void CardOperations::whenIdle(std::function<void()> then) {
    if (!idle()) {
        whenIdle_.push_back(std::move(then));
        return;
    }
    std::shared_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [alive, then = std::move(then)] {
        if (*alive) then();
    });
}

}  // namespace korven::browser
