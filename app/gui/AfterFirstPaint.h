#pragma once
// Runs work once a window has painted for the first time, on the next turn
// of the event loop, so slow start-up work never delays what the user sees.
// A window that does not paint within the deadline (hidden, minimised, on
// another desktop) does not hold the work back any longer.
#include <functional>

#include <QObject>
#include <QTimer>

class QWidget;

namespace korven::gui {

class AfterFirstPaint final : public QObject {
public:
    // Deletes itself once the work ran; window is its parent.
    static void run(QWidget* window, int deadlineMs, std::function<void()> work);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstPaint(QWidget* window, int deadlineMs, std::function<void()> work);
    void fire();

    std::function<void()> work_;
    QTimer deadline_;
    bool fired_ = false;
};

} // namespace korven::gui
