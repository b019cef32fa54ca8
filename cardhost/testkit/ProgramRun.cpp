/*
 * Starts a child process, collects what it prints and turns its end into an exit code. runProgram
 * forks with a pseudo-terminal or two pipes; the child goes into exec and does not return, while
 * the parent calls drain and then reap. Draining comes first because a child blocked on a full
 * pipe could not exit.
 */
#include "cardhost/testkit/ProgramRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korven::cardsim::testkit {
namespace {

// Runs in the forked child. The _exit(127) is reached only when execv fails, and skips the exit
// handlers and stdio buffers inherited from the parent.
[[noreturn]] void exec(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    // putenv keeps the pointer itself, so the strings in env must stay alive until execv.
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Reads every fd until all reach end of file (a pty's master reports EIO
// once the child has gone) or the deadline passes.
void drain(std::vector<std::pair<int, std::string*>> fds, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!fds.empty() && std::chrono::steady_clock::now() < deadline) {
        std::vector<pollfd> polls;
        for (auto& [fd, out] : fds) polls.push_back({fd, POLLIN, 0});
        // The 200 ms limit brings the loop back to its deadline check even when the child stays
        // quiet.
        if (::poll(polls.data(), polls.size(), 200) < 0 && errno != EINTR) break;
        // Going backwards, an erase at i leaves the lower indexes of polls and fds still matching.
        for (std::size_t i = polls.size(); i-- > 0;) {
            // A hang-up counts as an event too: only read can tell leftover bytes from end of
            // file.
            if (!polls[i].revents) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].first, buffer, sizeof buffer);
            if (n > 0) {
                fds[i].second->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].first);
                fds.erase(fds.begin() + static_cast<long>(i));
            }
        }
    }
    for (auto& [fd, out] : fds) ::close(fd);
}

// Gives the child 50 tries of 100 ms, about 5 seconds, to end after draining; then it is killed.
// Death by a signal also gives -1.
int reap(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    ProgramRun run;
    if (options.terminal) {
        int master = -1;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 100;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) return run;
        if (pid == 0) exec(program, args, options.env);
        drain({{master, &run.out}}, options.timeoutSeconds);
        run.exitCode = reap(pid);
        return run;
    }
    // O_CLOEXEC closes these descriptors at execv, while the dup2 copies on standard output and
    // error lack the flag and survive.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        exec(program, args, options.env);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends must be closed by now, or read would not report end of file after
    // the child exits.
    drain({{out[0], &run.out}, {err[0], &run.err}}, options.timeoutSeconds);
    run.exitCode = reap(pid);
    return run;
}

std::string korvenctlPath() {
    const char* bin = std::getenv("KORVEN_TEST_BIN");
    return std::string(bin ? bin : ".") + "/korvenctl";
}

}  // namespace korven::cardsim::testkit
