// korvenctl monitor --exec against the simulated card: each new message
// reaches the command as JSON on its standard input and never its command
// line; a command that hangs is stopped at its time limit and the next
// message still runs. And the queue itself: a bound on waiting messages, a
// command that cannot start, output drained.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/SimulatedCard.h"
#include "cli/console/CommandQueue.h"
#include "cardhost/testkit/ProgramRun.h"
#include "platform/tests/TempDir.h"

// Runs korvenctl monitor as a background process, sends it messages through the simulated card,
// and also drives CommandQueue directly in the test process. BackgroundMonitor puts the program's
// output into files that the tests poll with waitFor; the command run for each message leaves its
// input in a file of the same folder, where receivedMessages collects it. QueueRun gathers the
// outcomes and output of one queue, which the test has to pump until it is idle.
extern char** environ;

namespace korven::cli {
namespace {

using namespace std::chrono_literals;
using cardsim::testkit::SimulatedCard;

// A file that does not exist yet reads as empty text, so polling may begin before the program has
// written anything.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// done() is asked once more after the limit, so a condition met during the last sleep still
// counts. It runs many times and may do work of its own, as the one in runUntilIdle does.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    return done();
}

// korvenctl monitor running in the background, its output in files, ended
// with Ctrl-C as a user ends it.
class BackgroundMonitor {
public:
    // args is taken by value because argv points into its strings, which must not change once the
    // pointers are collected. posix_spawn does not search PATH, so argv[0] has to be the program's
    // path.
    BackgroundMonitor(const std::filesystem::path& folder, const std::string& runtime, std::vector<std::string> args)
        : out_(folder / "monitor.out"), err_(folder / "monitor.err") {
        args.insert(args.begin(), {cardsim::testkit::korvenctlPath(), "--lang", "en", "monitor"});
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // This is the monitor's whole environment; nothing is inherited. PATH is there so that sh
        // and the tools the script calls are found.
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime, "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        envp.reserve(env.size() + 1);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn returns an error number and on failure leaves the pid unspecified, so -1
        // marks that nothing runs.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Covers a test that returned early at a failed assertion: without this the monitor would
    // outlive it.
    ~BackgroundMonitor() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Ctrl-C; the exit code, or -1.
    int stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGINT);
        int status = 0;
        waitpid(pid_, &status, 0);
        // The pid is reaped and may be given to another process, so the destructor must not signal
        // it.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return fileText(out_); }
    std::string err() const { return fileText(err_); }
    bool started() const { return pid_ > 0; }

private:
    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
};

// Sorts the script's files by last write to get the order of the messages, since
// directory_iterator promises none. With exceptions turned off, text that is not JSON becomes a
// discarded value instead of ending the poll with a throw.
std::vector<nlohmann::json> receivedMessages(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, nlohmann::json>> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("msg.", 0) != 0) continue;
        found.emplace_back(entry.last_write_time(), nlohmann::json::parse(fileText(entry.path()), nullptr, false));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<nlohmann::json> messages;
    messages.reserve(found.size());
    for (auto& [time, message] : found) messages.push_back(message);
    return messages;
}

TEST(MonitorExec, EachMessageReachesTheCommandOnStdinAndAHangingOneIsStopped) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    korven::test::TempDir dir;
    const std::string folder = dir.path().string();
    // The script writes what it got to a file of its own; a message that
    // says "hang" makes it hang.
    const std::string script = R"sh(f=$(mktemp "$0/msg.XXXXXX") && cat > "$f.part" && mv "$f.part" "$f" &&)sh"
                               R"sh( case "$(cat "$f")" in *hang*) exec sleep 60;; esac; echo "saw $f")sh";
    // Everything after --exec is the command. With sh -c the argument after the script becomes $0,
    // which is how the folder gets into the script. The input goes to a .part name first, and mv
    // then puts the finished file in place.
    BackgroundMonitor monitor(dir.path(), card.runtimeFolder().string(),
                              {"--exec-timeout", "1", "--exec", "sh", "-c", script, folder});
    ASSERT_TRUE(monitor.started());
    ASSERT_TRUE(waitFor([&] { return monitor.out().find("connected") != std::string::npos; })) << monitor.err();

    // A shell that got this text as part of a command line would create the file owned. The double
    // quote also has to survive the JSON.
    const std::string hostile = "$(touch " + folder + "/owned); \"`id`";
    ASSERT_TRUE(card.ctl({"sms-new", "sm", "+8613800138000", "please", "hang"}).ok);
    ASSERT_TRUE(card.ctl({"sms-deliver", "10086", hostile}).ok);
    ASSERT_TRUE(card.ctl({"sms-new", "me", "13900139000", "你好"}).ok);
    // The hanging command does not exit by itself, so two exits with status 0 are expected beside
    // the three files. While there is none, npos + 1 wraps to 0 and the second search also finds
    // nothing.
    ASSERT_TRUE(waitFor([&] {
        return receivedMessages(dir.path()).size() == 3 &&
               monitor.err().find("exited with status 0", monitor.err().find("exited with status 0") + 1) !=
                   std::string::npos;
    })) << monitor.err();
    const std::string err = monitor.err();
    EXPECT_EQ(monitor.stop(), 0);

    const auto messages = receivedMessages(dir.path());
    EXPECT_EQ(messages[0]["sender"], "+8613800138000");
    EXPECT_EQ(messages[0]["text"], "please hang");
    EXPECT_EQ(messages[0]["storage"], "SM");
    EXPECT_EQ(messages[0]["index"], 1);
    EXPECT_EQ(messages[0]["time"].get<std::string>().size(), 17u);  // yy-MM-dd hh:mm:ss
    // Delivered directly: not stored, so neither storage nor index.
    EXPECT_EQ(messages[1]["sender"], "10086");
    EXPECT_EQ(messages[1]["text"], hostile);
    EXPECT_TRUE(messages[1]["storage"].is_null());
    EXPECT_TRUE(messages[1]["index"].is_null());
    EXPECT_EQ(messages[2]["text"], "你好");
    EXPECT_EQ(messages[2]["storage"], "ME");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "owned"));

    EXPECT_NE(err.find("korvenctl monitor: sh ran longer than 1 s and was stopped"), std::string::npos) << err;
    EXPECT_NE(err.find("saw " + folder + "/msg."), std::string::npos) << err;  // its output, drained to stderr
}

TEST(MonitorExec, UsageErrors) {
    const auto noCommand =
        cardsim::testkit::runProgram(cardsim::testkit::korvenctlPath(), {"--lang", "en", "monitor", "--exec"});
    EXPECT_EQ(noCommand.exitCode, 2);
    EXPECT_NE(noCommand.err.find("--exec"), std::string::npos) << noCommand.err;
    const auto badLimit = cardsim::testkit::runProgram(cardsim::testkit::korvenctlPath(),
                                                       {"monitor", "--exec-timeout", "0", "--exec", "true"});
    EXPECT_EQ(badLimit.exitCode, 2);
}

// The callbacks hold this, so a QueueRun must stay where it was built. queue is declared last and
// so destroyed first, while outcomes and output still exist.
struct QueueRun {
    std::vector<CommandOutcome> outcomes;
    std::string output;
    std::unique_ptr<CommandQueue> queue;

    explicit QueueRun(std::vector<std::string> argv, std::chrono::milliseconds limit = 5s, std::size_t waiting = 16) {
        // Writing to a command that has ended without reading would otherwise raise SIGPIPE and
        // end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        queue = std::make_unique<CommandQueue>(
            CommandQueue::Options{std::move(argv), limit, waiting},
            [this](const CommandOutcome& o) { outcomes.push_back(o); },
            [this](std::string_view text) { output += text; });
    }
    bool runUntilIdle(std::chrono::milliseconds limit = 10s) {
        return waitFor(
            [&] {
                queue->pump();
                return queue->idle();
            },
            limit);
    }
};

TEST(CommandQueue, WaitingMessagesAreBoundedAndEachOutcomeReported) {
    QueueRun run({"sh", "-c", "cat; exit 3"}, 5s, 2);
    // Nothing is pumped between the submits, so m0 still counts as running when m3 and m4 arrive.
    for (int i = 0; i < 5; ++i) run.queue->submit("m" + std::to_string(i) + "\n");
    ASSERT_TRUE(run.runUntilIdle());
    // One ran at once, two waited, two were left out, in order.
    EXPECT_EQ(run.output, "m0\nm1\nm2\n");
    ASSERT_EQ(run.outcomes.size(), 5u);
    // The messages left out are reported first, before the commands that did run have finished.
    // The value 2 equals the limit on waiting messages passed above.
    EXPECT_EQ(run.outcomes[0].kind, CommandOutcome::Kind::LeftOut);
    EXPECT_EQ(run.outcomes[0].value, 2);
    EXPECT_EQ(run.outcomes[1].kind, CommandOutcome::Kind::LeftOut);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(run.outcomes[i].kind, CommandOutcome::Kind::Exited);
        EXPECT_EQ(run.outcomes[i].value, 3);
    }
}

TEST(CommandQueue, FloodsMissingCommandsAndUnreadInputNeverBlock) {
    // Far more output than a pipe holds, and input it never reads.
    QueueRun flood({"sh", "-c", "head -c 3000000 /dev/zero"});
    // This is 1,048,576 bytes, while a Linux pipe takes 64 KiB by default. A queue that wrote it
    // all before reading any output would block here.
    flood.queue->submit(std::string(1 << 20, 'x'));
    ASSERT_TRUE(flood.runUntilIdle());
    EXPECT_EQ(flood.output.size(), 3000000u);
    ASSERT_EQ(flood.outcomes.size(), 1u);
    EXPECT_EQ(flood.outcomes[0].kind, CommandOutcome::Kind::Exited);

    QueueRun missing({"korven-no-such-command"});
    missing.queue->submit("{}");
    // A command that cannot start still has to give an outcome and let the queue become idle.
    ASSERT_TRUE(missing.runUntilIdle());
    ASSERT_EQ(missing.outcomes.size(), 1u);
    EXPECT_EQ(missing.outcomes[0].kind, CommandOutcome::Kind::NotStarted);

    // A command and what it started are both ended at the time limit.
    QueueRun hang({"sh", "-c", "sleep 60 & sleep 60"}, 300ms);
    hang.queue->submit("{}");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(hang.runUntilIdle());
    // Each sleep would last 60 s, so waiting for either, or for the output pipe the background one
    // holds open, would miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    ASSERT_EQ(hang.outcomes.size(), 1u);
    EXPECT_EQ(hang.outcomes[0].kind, CommandOutcome::Kind::TimedOut);
}

}  // namespace
}  // namespace korven::cli
