// korven and korvenctl told to end by SIGTERM, SIGINT or SIGHUP (kill,
// Ctrl+C, a logout) while they hold the simulated card's port: each gives
// the port back as it found it and ends, and the next run finds it free.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "cardhost/testkit/Korvenctl.h"
#include "cardhost/testkit/SimulatedCard.h"

// Starts the built programs as child processes against a fresh simulated card for each signal,
// waits until the port is held, sends the signal and judges the end from outside. The port's
// settings are read before the child starts and again once it has been reaped, so the two readings
// frame the child's whole life. The card is declared before the child, so a failed assertion
// destroys the child first, while its port still exists. korvenctl has to die by the signal
// itself, while korven has to exit on its own.
extern char** environ;

namespace {

using namespace korven::cardsim::testkit;
using Clock = std::chrono::steady_clock;

std::string binary(const char* name) {
    const char* folder = std::getenv("KORVEN_TEST_BIN");
    return std::string(folder ? folder : ".") + "/" + name;
}

// What a newcomer sees of the port: its settings and the exclusive flag.
struct PortView {
    termios settings{};
    // Stays -1 when the device can't be opened, so a failed look reads neither as held (1) nor as
    // free (0).
    int exclusive = -1;
};
PortView look(const std::string& device) {
    PortView view;
    // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return view;
    ::tcgetattr(fd, &view.settings);
    ::ioctl(fd, TIOCGEXCL, &view.exclusive);
    ::close(fd);
    return view;
}

// Compares the four flag words and the output speed one by one; control characters and the input
// speed don't count.
bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// Owns one spawned process. A positive pid_ means it hasn't been reaped yet, and the destructor
// then kills and reaps it, so a test that stops early leaves nothing holding the port.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
        // Both string lists must be complete before pointers into them are taken: a vector that
        // grows moves its strings and would leave argv or envp dangling.
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = env;
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);  // the given ones come first and win
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // posix_spawn returns its error instead of setting errno, and pid_ has no dependable value
        // after a failure, so it is set back to -1.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The wait status once it ended within time, else nullopt.
    std::optional<int> ended(std::chrono::milliseconds time) {
        const auto until = Clock::now() + time;
        while (Clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the number may be given to another process; forgetting it keeps the
                // destructor from killing that one.
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // pid_ is kept here, so a child that outstays its time is still killed by the destructor.
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
};

// Held, and still held a moment later (discovery's probe sets the flag for
// an instant only).
bool heldWithin(const std::string& device, std::chrono::milliseconds time) {
    // The deadline is checked only between looks, so the 200 ms confirmation may run a little past
    // it.
    const auto until = Clock::now() + time;
    while (Clock::now() < until) {
        if (look(device).exclusive == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (look(device).exclusive == 1) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct Case {
    const char* name;
    int sig;
};
const Case kCases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

}  // namespace

TEST(SignalStop, KorvenctlGivesThePortBackInTheMiddleOfAWait) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SimulatedCard card;
        ASSERT_TRUE(card.started()) << card.error();
        const termios before = look(card.devicePath()).settings;
        // The phonebook never answers: the signal finds korvenctl waiting
        // for it, connected.
        card.ctl({"silent", "AT+CPBS"});
        Child ctl(binary("korvenctl"), {"--json", "phonebook", "list"},
                  {"XDG_RUNTIME_DIR=" + card.runtimeFolder().string()});
        ASSERT_GT(ctl.pid(), 0);
        ASSERT_TRUE(heldWithin(card.devicePath(), std::chrono::seconds(10)));
        ::kill(ctl.pid(), c.sig);
        const auto status = ctl.ended(std::chrono::seconds(5));
        ASSERT_TRUE(status.has_value()) << "still running";
        // Exiting with 143, as shells report SIGTERM (128 + 15), would not pass: the wait status
        // must show a death by that very signal.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.sig) << "ends as the signal ends a program";
        EXPECT_TRUE(sameSettings(look(card.devicePath()).settings, before)) << "the line settings are put back";
        card.ctl({"clear"});
        EXPECT_EQ(korvenctl(card, {"status"}).exitCode, 0) << "the next run finds the port free";
    }
}

TEST(SignalStop, KorvenQuitsAndGivesThePortBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SimulatedCard card;
        ASSERT_TRUE(card.started()) << card.error();
        const termios before = look(card.devicePath()).settings;
        const std::string state = (card.folder() / "state").string();
        Child program(binary("korven"), {},
                      {"XDG_RUNTIME_DIR=" + card.runtimeFolder().string(), "XDG_STATE_HOME=" + state,
                       "QT_QPA_PLATFORM=offscreen"});
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(heldWithin(card.devicePath(), std::chrono::seconds(20)));
        ::kill(program.pid(), c.sig);
        const auto status = program.ended(std::chrono::seconds(5));
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status)) << "its own quit, not the signal's default";
        const PortView after = look(card.devicePath());
        // Asks for 0 and not just for anything but 1, so a port that can't be opened (-1) fails
        // too.
        EXPECT_EQ(after.exclusive, 0);
        EXPECT_TRUE(sameSettings(after.settings, before));
        EXPECT_EQ(korvenctl(card, {"status"}).exitCode, 0);
    }
}
