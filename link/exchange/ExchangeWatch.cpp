#include "link/exchange/ExchangeWatch.h"

#include <utility>

namespace korven::atlink {
namespace {

// The program talks to the card from one thread; each thread has its own.
thread_local const ExchangeWatcher* installed = nullptr;

}  // namespace

WatchExchanges::WatchExchanges(ExchangeWatcher watcher) : watcher_(std::move(watcher)), previous_(installed) {
    installed = watcher_ ? &watcher_ : nullptr;
}

WatchExchanges::~WatchExchanges() { installed = previous_; }

void reportExchange(const ExchangeProgress& progress) {
    const ExchangeWatcher* watcher = std::exchange(installed, nullptr);
    if (!watcher) return;
    (*watcher)(progress);
    installed = watcher;
}

bool exchangesWatched() { return installed != nullptr; }

}  // namespace korven::atlink
