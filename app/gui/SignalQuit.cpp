/*
 * Turns activity on the termination-signal descriptor into one unattended quit run from the event
 * loop, outside any signal handler.
 */
#include "app/gui/SignalQuit.h"

#include <unistd.h>

#include "app/gui/FerrolinkApp.h"
#include "core/TerminationSignals.h"

namespace korven::gui {

SignalQuit::SignalQuit(CFerrolinkApp& program, std::chrono::milliseconds grace) {
    const int fd = quitOnTerminationSignals(findPortRelease(), grace);
    if (fd < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this, fd, &program] {
        char sig = 0;
        [[maybe_unused]] const ssize_t n = ::read(fd, &sig, 1);
        notifier_->setEnabled(false);  // one quit
        program.quitUnattended();
    });
}

SignalQuit::~SignalQuit() {
    // The notifier goes first, so it no longer watches the descriptor when the signal handling is
    // restored.
    notifier_.reset();
    restoreTerminationSignals();
}

}  // namespace korven::gui
