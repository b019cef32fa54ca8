/*
 * Starts a card process in a temporary folder of its own and steers it through a control socket.
 * The constructor makes the folders and the state file, spawn launches the child, and
 * readStartLines waits for it to print its device path and socket path. After that, send, urc,
 * plug, unplug and state all go through ctl, which needs a positive pid_. Once the child has been
 * waited for, stop and readStartLines set pid_ to -1, so that the destructor does not signal a
 * number the system may have reused.
 */
#include "cardhost/testkit/SimulatedCard.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "cardsim/Escapes.h"
#include "cardhost/RegistryPortSource.h"

extern char** environ;

namespace korven::cardsim::testkit {
namespace fs = std::filesystem;

fs::path SimulatedCard::programPath() {
    const char* bin = std::getenv("KORVEN_TEST_BIN");
    return fs::path(bin && *bin ? bin : ".") / "korven-cardsim";
}

SimulatedCard::SimulatedCard(CardOptions options) {
    // A test with a simulated card finds it as the program does.
    if (options.registerForDiscovery) cardhost::addRegistryPortSource();
    // Short and under /tmp: a UNIX socket path must stay below 108 bytes.
    char pattern[] = "/tmp/korven-card-XXXXXX";
    // mkdtemp fills in the Xs in place, so pattern holds the real folder name only after this
    // call.
    if (!::mkdtemp(pattern)) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    if (::mkdir(runtimeFolder().c_str(), 0700) != 0) {
        error_ = std::string("mkdir runtime: ") + std::strerror(errno);
        return;
    }
    // The unnamed stream closes at the end of this statement, so the file is written out before
    // spawn starts the card.
    std::ofstream(stateFile()) << options.state.dump(2) << "\n";
    controlSocket_ = (folder_ / "control.sock").string();
    if (spawn(options)) readStartLines(options.startTimeoutMs);
}

SimulatedCard::~SimulatedCard() {
    // A child that missed its start deadline still has its pid_ here, so it is ended too.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (stdoutFd_ >= 0) ::close(stdoutFd_);
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool SimulatedCard::spawn(const CardOptions& options) {
    std::vector<std::string> args = {programPath().string(), "--state", stateFile().string(),        "--control",
                                     controlSocket_,         "--baud",  std::to_string(options.baud)};
    if (!options.friendlyName.empty()) args.insert(args.end(), {"--name", options.friendlyName});
    if (!options.registerForDiscovery) args.push_back("--no-register");
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());

    std::vector<std::string> env;
    // The inherited XDG_RUNTIME_DIR is left out before the private one is added, since with two
    // entries of one name it would be unclear which the child reads. 16 is the length of
    // "XDG_RUNTIME_DIR=" with its equals sign.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.emplace_back(*e);
    env.push_back("XDG_RUNTIME_DIR=" + runtimeFolder().string());

    // These pointers lead into the strings of args and env, so neither vector may change before
    // posix_spawn has run.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string errPath = (folder_ / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on standard output lacks O_CLOEXEC, so it stays open in the child when the original
    // pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
    int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    stdoutFd_ = out[0];
    if (rc != 0) {
        // A failed spawn leaves the pid unspecified, and it must not reach kill or waitpid.
        pid_ = -1;
        error_ = "cannot start " + args[0] + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

// Gathers output until two newlines have arrived, because one read may bring half a line or both
// lines at once.
bool SimulatedCard::readStartLines(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text;
    auto lines = [&] { return std::count(text.begin(), text.end(), '\n'); };
    while (lines() < 2) {
        // Worked out anew on each pass, so partial reads and interrupted polls do not lengthen the
        // total wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{stdoutFd_, POLLIN, 0};
        // A negative timeout would make poll wait without limit, so a passed deadline yields 0 and
        // takes the timeout branch below.
        int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            error_ = "korven-cardsim did not start in time: " + stderrText();
            return false;
        }
        char chunk[512];
        ssize_t n = ::read(stdoutFd_, chunk, sizeof chunk);
        if (n <= 0) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            error_ = "korven-cardsim ended at start: " + stderrText();
            return false;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    std::istringstream in(text);
    std::string control;
    std::getline(in, devicePath_);
    std::getline(in, control);
    // The second line must repeat the path given with --control; anything else means the output
    // was not the expected greeting.
    if (devicePath_.empty() || control != controlSocket_) {
        error_ = "unexpected start lines from korven-cardsim: " + text;
        return false;
    }
    return true;
}

ControlAnswer SimulatedCard::ctl(const std::vector<std::string>& words, int timeoutMs) {
    if (pid_ <= 0) return {false, "the card is not running"};
    // A refused command leaves its reply in error_, and a later success does not clear it.
    auto answer = callControl(controlSocket_, words, timeoutMs);
    if (!answer.ok) error_ = answer.reply;
    return answer;
}

bool SimulatedCard::send(const std::string& bytes) { return ctl({"send", escapeControlText(bytes)}).ok; }

bool SimulatedCard::urc(const std::string& line) { return send("\r\n" + line + "\r\n"); }

bool SimulatedCard::unplug() {
    if (!ctl({"unplug"}).ok) return false;
    // Cleared only once the card has agreed, so a refused unplug keeps the path.
    devicePath_.clear();
    return true;
}

bool SimulatedCard::plug() {
    auto answer = ctl({"plug"});
    if (!answer.ok) return false;
    // The reply to "plug" is the path of the new terminal, which may differ from the one before.
    devicePath_ = answer.reply;
    return true;
}

// A null document stands for both a refused command and a reply that does not parse.
nlohmann::json SimulatedCard::state() {
    auto answer = ctl({"state"});
    if (!answer.ok) return nlohmann::json();
    auto doc = nlohmann::json::parse(answer.reply, nullptr, false);
    return doc.is_discarded() ? nlohmann::json() : doc;
}

std::string SimulatedCard::stderrText() const {
    std::ifstream in(folder_ / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls with WNOHANG because a blocking wait could not keep the time limit. The folder stays until
// the destructor runs, so stderrText() still works after a stop.
int SimulatedCard::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    devicePath_.clear();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace korven::cardsim::testkit
