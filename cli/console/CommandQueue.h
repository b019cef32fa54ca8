#pragma once
// Runs one outside command per job, one job at a time, each with its input
// on standard input: the command line is fixed when the queue is made and
// is never built from a job's text (no shell). Nothing here blocks: pump()
// feeds the input, drains the output, reaps the command and starts the next,
// so a command that hangs or floods cannot stop the caller. A command that
// runs past its time limit is killed with everything it started; jobs that
// come while too many wait are left out, and each is reported.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace korven::cli {

struct CommandOutcome {
    enum class Kind {
        Exited,  // value: exit status
        Signalled,  // value: the signal
        TimedOut,  // value: the time limit in seconds
        NotStarted,  // value: errno
        LeftOut,  // value: jobs already waiting
    };
    Kind kind;
    int value = 0;
};

class CommandQueue {
public:
    struct Options {
        std::vector<std::string> argv;  // argv[0] is looked up in PATH
        std::chrono::milliseconds timeLimit{30000};
        std::size_t waitingLimit = 16;
    };
    // output: what the command wrote (stdout and stderr), as it comes.
    CommandQueue(Options options, std::function<void(const CommandOutcome&)> report,
                 std::function<void(std::string_view)> output);
    ~CommandQueue();  // kills a running command and everything it started
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    void submit(std::string input);
    // Does what can be done now without waiting.
    void pump();
    bool idle() const { return m_pid <= 0 && m_waiting.empty(); }

private:
    void start(std::string input);
    void feedInput();
    void drainOutput();
    void finish(int status);
    void closeFd(int& fd);

    Options m_options;
    std::function<void(const CommandOutcome&)> m_report;
    std::function<void(std::string_view)> m_output;
    std::deque<std::string> m_waiting;
    pid_t m_pid = -1;
    int m_inFd = -1;
    int m_outFd = -1;
    std::string m_input;
    std::size_t m_written = 0;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_killed = false;
};

}  // namespace korven::cli
