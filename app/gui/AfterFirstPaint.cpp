/*
 * Waits for a paint event or a timer, whichever comes first, and then runs the work a single time
 * and deletes itself.
 */
#include "app/gui/AfterFirstPaint.h"

#include <QEvent>
#include <QWidget>

namespace korven::gui {

void AfterFirstPaint::run(QWidget* window, int deadlineMs, std::function<void()> work) {
    // The window owns the object as its parent; if the window is destroyed first, the work never
    // runs.
    new AfterFirstPaint(window, deadlineMs, std::move(work));
}

AfterFirstPaint::AfterFirstPaint(QWidget* window, int deadlineMs, std::function<void()> work)
    : QObject(window), work_(std::move(work)) {
    window->installEventFilter(this);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &AfterFirstPaint::fire);
    // Even a delay of 0 waits for the event loop, so the work never runs inside run itself.
    deadline_.start(window->isVisible() ? deadlineMs : 0);
}

bool AfterFirstPaint::eventFilter(QObject*, QEvent* event) {
    // The paint itself goes on; the work waits for the next turn.
    if (event->type() == QEvent::Paint && !fired_) QTimer::singleShot(0, this, &AfterFirstPaint::fire);
    return false;
}

void AfterFirstPaint::fire() {
    // Several paints can each queue a call before the first one runs; the later ones end here.
    if (fired_) return;
    fired_ = true;
    deadline_.stop();
    parent()->removeEventFilter(this);
    work_();
    deleteLater();
}

} // namespace korven::gui
