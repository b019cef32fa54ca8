#pragma once
// Lets a window keep painting while the card answers one long command (a
// whole storage read at 9600 baud takes a minute): every exchange on this
// thread reports to the watcher installed here after each piece of its reply
// and at least every kWatchSliceMs while it waits. The exchange keeps the
// port held meanwhile, so the watcher may run paint and timer events, never
// the port's own notifications.
#include <cstddef>
#include <functional>

namespace korven::atlink {

inline constexpr int kWatchSliceMs = 50;

struct ExchangeProgress {
    std::size_t replyBytes = 0;  // the command's own bytes so far
    int replyLines = 0;  // its complete, non-empty lines so far (the final result too)
};

using ExchangeWatcher = std::function<void(const ExchangeProgress&)>;

// Installs a watcher for its lifetime; the previous one comes back after.
class WatchExchanges {
public:
    explicit WatchExchanges(ExchangeWatcher watcher);
    ~WatchExchanges();
    WatchExchanges(const WatchExchanges&) = delete;
    WatchExchanges& operator=(const WatchExchanges&) = delete;

private:
    ExchangeWatcher watcher_;
    const ExchangeWatcher* previous_;
};

// Calls the installed watcher, if any. An exchange the watcher itself starts
// (through the events it runs) reports to nobody: no watcher is re-entered.
void reportExchange(const ExchangeProgress& progress);
bool exchangesWatched();

}  // namespace korven::atlink
