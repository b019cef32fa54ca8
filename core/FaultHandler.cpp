#include "core/FaultHandler.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "contracts/IAtorix.h"

namespace korven {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];
std::terminate_handler g_previousTerminate = nullptr;
std::atomic<IAtorix*> g_router{nullptr};
std::atomic<bool> g_installed{false};
std::atomic_flag g_stopped = ATOMIC_FLAG_INIT;

void stopRouterOnce() {
    if (g_stopped.test_and_set()) return;
    if (IAtorix* router = g_router.load()) router->stop();
}

void onFatalSignal(int sig) {
    stopRouterOnce();
    // Put back what was there before and let it see the same signal: it is
    // blocked while we run, so it arrives as soon as we return.
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
        if (kFatalSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
    }
    raise(sig);
}

void onTerminate() {
    stopRouterOnce();
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

} // namespace

void installFaultHandler() {
    if (g_installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        sigaction(kFatalSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(onTerminate);
}

void setFaultRouter(IAtorix* router) { g_router.store(router); }

} // namespace korven
