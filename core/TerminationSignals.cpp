/*
 * Catches three termination signals in one of two modes, with the state in file-level variables
 * because a handler gets no context. In stop mode the handler releases the ports and raises the
 * signal again with its default action. In quit mode it writes a byte to a pipe and starts a
 * timer, whose SIGALRM handler releases the ports and exits. Restoring puts the earlier handlers
 * back and resets the state for either mode.
 */
#include "core/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace korven {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_previous[kSignalCount];
struct sigaction g_previousAlarm;
bool g_installed = false;
std::atomic<PortRelease> g_release{nullptr};
int g_pipe[2] = {-1, -1};
std::atomic<int> g_caught{0};
long g_graceMs = 0;

void releasePorts() {
    if (PortRelease release = g_release.load()) release();
}

void onStopSignal(int sig) {
    releasePorts();
    // Blocked while we run: it ends the process as soon as we return.
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onQuitSignal(int sig) {
    int none = 0;
    // Only the first signal swaps 0 for its number; a later one finds it taken and returns, so the
    // deadline is not started again.
    if (!g_caught.compare_exchange_strong(none, sig)) return;
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    itimerval deadline{};
    deadline.it_value.tv_sec = g_graceMs / 1000;
    // The rest below a second, in microseconds: 2500 ms gives 2 s and 500000 us.
    deadline.it_value.tv_usec = (g_graceMs % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &deadline, nullptr);
}

void onDeadline(int) {
    releasePorts();
    ::_exit(128 + g_caught.load());
}

void install(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    // The earlier actions are saved on the first install only, or a second install would save our
    // own handler as the one to restore.
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, g_installed ? nullptr : &g_previous[i]);
    g_installed = true;
}

}  // namespace

PortRelease findPortRelease() { return reinterpret_cast<PortRelease>(::dlsym(RTLD_DEFAULT, "CabletReleasePorts")); }

void stopOnTerminationSignals(PortRelease release) {
    g_release.store(release);
    install(onStopSignal);
}

int quitOnTerminationSignals(PortRelease release, std::chrono::milliseconds grace) {
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    // Stored before the handlers go in, since a signal may arrive as soon as install has run.
    g_release.store(release);
    g_caught.store(0);
    g_graceMs = static_cast<long>(grace.count());
    struct sigaction alarm {};
    alarm.sa_handler = onDeadline;
    sigemptyset(&alarm.sa_mask);
    ::sigaction(SIGALRM, &alarm, &g_previousAlarm);
    install(onQuitSignal);
    return g_pipe[0];
}

void restoreTerminationSignals() {
    if (!g_installed) return;
    for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    if (g_pipe[0] >= 0) {
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &g_previousAlarm, nullptr);
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
    g_release.store(nullptr);
    g_caught.store(0);
}

}  // namespace korven
