/*
 * Feeds each job to a spawned command through one pipe and reads its output back through another,
 * all from the caller's thread. submit starts a job at once if the queue is idle and otherwise
 * lets it wait; repeated pump calls then move the data, enforce the deadline, reap the command and
 * start the next. A running command is marked by m_pid above 0, and the pipe ends, input position
 * and deadline belong to that command alone. Without further pump calls nothing advances, not even
 * the time limit.
 */
#include "cli/console/CommandQueue.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korven::cli {
namespace {

// Read per pump at most this much, so a flooding command cannot keep the
// caller from its own work; the pipe holds the rest until the next pump.
constexpr std::size_t kOutputPerPump = std::size_t{64} * 1024;

}  // namespace

// report is called without a check and must be callable; output may be empty, and the command's
// output is then read and dropped.
CommandQueue::CommandQueue(Options options, std::function<void(const CommandOutcome&)> report,
                           std::function<void(std::string_view)> output)
    : m_options(std::move(options)), m_report(std::move(report)), m_output(std::move(output)) {}

// The command leads its own group, so the negative pid reaches its children too. waitpid then
// reaps it, so no zombie stays behind. No outcome is reported.
CommandQueue::~CommandQueue() {
    if (m_pid > 0) {
        kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    closeFd(m_inFd);
    closeFd(m_outFd);
}

// Sets the descriptor to -1, so a second call does nothing and cannot close a number that has been
// reused since.
void CommandQueue::closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void CommandQueue::submit(std::string input) {
    // The waiting list counts too: a report callback may submit while no command runs but older
    // jobs wait, and those go first.
    if (m_pid <= 0 && m_waiting.empty()) {
        start(std::move(input));
        return;
    }
    // With a limit of 16, one job runs and 16 wait; the next is left out and reported with 16.
    if (m_waiting.size() >= m_options.waitingLimit) {
        m_report({CommandOutcome::Kind::LeftOut, static_cast<int>(m_waiting.size())});
        return;
    }
    m_waiting.push_back(std::move(input));
}

void CommandQueue::start(std::string input) {
    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    if (pipe2(in.data(), O_CLOEXEC) != 0 || pipe2(out.data(), O_CLOEXEC) != 0) {
        // Saved first, because close may change errno. The -1 values show which descriptors were
        // never opened.
        const int error = errno;
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) close(fd);
        m_report({CommandOutcome::Kind::NotStarted, error});
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag, so these three stay open in the
    // command.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    // Nothing of ours (the card's port, the loop's pipes) reaches the command.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so the time limit ends what it started too.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Blocked and ignored signals are inherited through exec, so the command gets an empty mask
    // and default handling for these three.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (auto& arg : m_options.argv) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The command's ends must be closed here: while we held out[1] open, reading its output would
    // never reach the end.
    close(in[0]);
    close(out[1]);
    if (error != 0) {
        close(in[1]);
        close(out[0]);
        m_report({CommandOutcome::Kind::NotStarted, error});
        return;
    }
    // Only our ends become non-blocking; the command's ends are separate and keep blocking as
    // programs expect.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    m_pid = pid;
    m_inFd = in[1];
    m_outFd = out[0];
    m_input = std::move(input);
    m_written = 0;
    m_killed = false;
    m_deadline = std::chrono::steady_clock::now() + m_options.timeLimit;
    feedInput();
}

void CommandQueue::feedInput() {
    while (m_inFd >= 0 && m_written < m_input.size()) {
        // Continues at m_written, since a pipe may take only part of the input. A closed reader
        // shows as an error here only while this process ignores SIGPIPE.
        const ssize_t n = write(m_inFd, m_input.data() + m_written, m_input.size() - m_written);
        if (n > 0) {
            m_written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            break;  // it closed its input: the rest is not wanted
        }
    }
    // The end of the input tells the command the message is complete.
    closeFd(m_inFd);
}

void CommandQueue::drainOutput() {
    std::array<char, 4096> buffer{};
    std::size_t taken = 0;
    // The cap is tested before each read, so 16 full reads of 4096 reach it, and short reads can
    // pass it by less than one buffer.
    while (m_outFd >= 0 && taken < kOutputPerPump) {
        const ssize_t n = read(m_outFd, buffer.data(), buffer.size());
        if (n > 0) {
            taken += static_cast<std::size_t>(n);
            if (m_output) m_output(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            closeFd(m_outFd);  // end of output (or an error reading it)
        }
    }
}

void CommandQueue::pump() {
    if (m_pid > 0) {
        feedInput();
        drainOutput();
        // Only the kill happens here; the outcome is reported once waitpid has reaped the command,
        // perhaps in a later pump.
        if (!m_killed && std::chrono::steady_clock::now() >= m_deadline) {
            kill(-m_pid, SIGKILL);
            m_killed = true;
        }
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Whatever it still had written, and nothing after: what it
            // started has gone with its group or keeps the pipe to itself.
            drainOutput();
            if (m_killed) kill(-m_pid, SIGKILL);
            finish(status);
        }
    }
    // A job that cannot start is reported and leaves m_pid at -1, so the loop goes straight on to
    // the next.
    while (m_pid <= 0 && !m_waiting.empty()) {
        std::string next = std::move(m_waiting.front());
        m_waiting.pop_front();
        start(std::move(next));
    }
}

void CommandQueue::finish(int status) {
    // Cleared before the report, so a callback that asks idle() or submits sees the command as
    // gone.
    m_pid = -1;
    closeFd(m_inFd);
    closeFd(m_outFd);
    m_input.clear();
    // Tested before the signal, since our own SIGKILL would otherwise be reported as Signalled.
    // Seconds are rounded down: 1500 ms gives 1.
    if (m_killed) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_options.timeLimit).count();
        m_report({CommandOutcome::Kind::TimedOut, static_cast<int>(seconds)});
    } else if (WIFSIGNALED(status)) {
        m_report({CommandOutcome::Kind::Signalled, WTERMSIG(status)});
    } else {
        m_report({CommandOutcome::Kind::Exited, WEXITSTATUS(status)});
    }
}

}  // namespace korven::cli
