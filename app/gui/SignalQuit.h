#pragma once
// SIGTERM, SIGINT and SIGHUP as the program's quit: the windows go without
// questions (unsaved data kept in a recovery copy), the event loop ends and
// the exit path releases the port. When that has not happened within the
// grace time the port is released and the process ends anyway.
#include <QSocketNotifier>
#include <chrono>
#include <memory>

namespace korven::gui {

class CFerrolinkApp;

class SignalQuit {
public:
    SignalQuit(CFerrolinkApp& program, std::chrono::milliseconds grace);
    ~SignalQuit();  // the handlers from before come back
    SignalQuit(const SignalQuit&) = delete;
    SignalQuit& operator=(const SignalQuit&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace korven::gui
