/*
 * Runs korvenctl as a child process from a private program folder and reduces a card's saved state
 * to records that can be compared. The constructor fills the folder; run() then starts a child
 * from it, drains both output pipes against one deadline and reaps the child for its exit status
 * and peak memory. cardRecords() turns states into multisets of text, and partialChangeFault()
 * compares three of them: before, after a complete run and after the run under test.
 * KORVEN_TEST_BIN has to be set before a folder is made.
 */
#include "cardsim/tests/CtlRun.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korven::cardsim::test {
namespace fs = std::filesystem;

namespace {

// When the variable is unset the path is empty, and directory_iterator in the constructor throws
// on it.
fs::path testBin() {
    const char* bin = std::getenv("KORVEN_TEST_BIN");
    return bin ? fs::path(bin) : fs::path();
}

}  // namespace

ProgramFolder::ProgramFolder(const std::string& timeoutIni) {
    std::string pattern = (fs::temp_directory_path() / "korvenctl-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string. On failure
    // path_ stays empty and the destructor removes nothing.
    if (!::mkdtemp(pattern.data())) return;
    path_ = pattern;
    for (const auto& entry : fs::directory_iterator(testBin())) {
        const auto name = entry.path().filename();
        // A linked program could resolve its own location to the original folder and read the
        // settings there. Timeout.ini is left out of the links because the write below would go
        // through the link and overwrite the original.
        if (name == "korvenctl") fs::copy_file(entry.path(), path_ / name);
        else if (name != "Timeout.ini") fs::create_symlink(entry.path(), path_ / name);
    }
    std::ofstream(path_ / "Timeout.ini") << timeoutIni;
}

ProgramFolder::~ProgramFolder() {
    std::error_code ignored;
    // remove_all deletes the links themselves, not the files they point to. The error code keeps
    // the destructor from throwing.
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

CtlResult ProgramFolder::run(const std::vector<std::string>& args, const fs::path& runtime,
                             std::chrono::milliseconds limit) const {
    CtlResult result;
    int outPipe[2], errPipe[2];
    // With O_CLOEXEC the child loses the original pipe ends at execv, while the copies dup2 makes
    // on 1 and 2 stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return result;
    const std::string program = (path_ / "korvenctl").string();
    // argv holds pointers into program and args, so both must stay unchanged until execv. The
    // closing null pointer marks the end of the list.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string runtimeDir = runtime.string();
    // A state folder of its own for every run: the SMS references korvenctl
    // keeps across runs would otherwise differ between the clean run and the
    // run compared with it.
    static int runs = 0;
    const fs::path stateFolder = path_ / ("state-" + std::to_string(++runs));
    std::error_code ignored;
    fs::create_directories(stateFolder, ignored);
    const std::string stateDir = stateFolder.string();

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    // If execv fails the child ends with 127, as a shell reports a command it cannot run. _exit
    // keeps it from flushing buffers and running exit handlers inherited from the test.
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        ::setenv("XDG_STATE_HOME", stateDir.c_str(), 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Both write ends were closed in the parent just above; otherwise read would not report the
    // end of the output while the parent held them.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        // The remaining time is computed anew on each pass, so steady output cannot extend the
        // limit: of 5000 ms, 1200 ms after the start leave 3800.
        const auto left =
            limit - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            result.killed = true;
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is followed by a read too, because the pipe may still hold data; only a read
            // of 0 ends the stream. Its descriptor then becomes -1, which poll ignores.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            // Reading goes on past the cap, since a full pipe would block the child. The size is
            // checked before appending, so the kept text can reach 1114111 bytes.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // Output is kept to 1 MiB: a runaway child must not fill the test's memory.
            if (n > 0 && sinks[i]->size() < (1u << 20)) sinks[i]->append(buffer, static_cast<std::size_t>(n));
            if (n == 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // wait4 reports the usage of this one child, whereas getrusage for children would give the
    // peak over all of them.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    result.maxRssKb = usage.ru_maxrss;
    // At most one of the two applies: a run killed at the limit has signal 9 and keeps exitCode
    // -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

std::multiset<std::string> cardRecords(const nlohmann::json& state) {
    std::multiset<std::string> records;
    auto add = [&](const std::string& where, const nlohmann::json& list, bool dropStatus) {
        if (!list.is_array()) return;
        // The record is copied so that erasing the status leaves the caller's state alone.
        for (nlohmann::json record : list) {
            if (dropStatus && record.is_object()) record.erase("status");
            // The prefix keeps equal records in different storages apart. dump() writes object
            // keys in sorted order, so equal records give equal text whatever their order in the
            // file.
            records.insert(where + " " + record.dump());
        }
    };
    if (auto pb = state.find("phonebook"); pb != state.end() && pb->is_object())
        for (const auto& [storage, book] : pb->items())
            if (book.is_object() && book.contains("entries")) add("phonebook/" + storage, book["entries"], false);
    if (auto groups = state.find("groups"); groups != state.end() && groups->contains("entries"))
        add("groups", (*groups)["entries"], false);
    if (auto memos = state.find("memos"); memos != state.end() && memos->contains("entries"))
        add("memos", (*memos)["entries"], false);
    if (auto sms = state.find("sms"); sms != state.end() && sms->contains("storages"))
        for (const auto& [storage, store] : (*sms)["storages"].items())
            if (store.is_object() && store.contains("messages")) add("sms/" + storage, store["messages"], true);
    return records;
}

std::string partialChangeFault(const std::multiset<std::string>& before, const std::multiset<std::string>& complete,
                               const std::multiset<std::string>& after) {
    std::string fault;
    // Counts matter, not mere presence: with one copy before and two after the complete run, a
    // third is unexpected. A record at fault is listed once for every copy.
    for (const auto& r : after)
        if (after.count(r) > std::max(before.count(r), complete.count(r))) fault += "unexpected: " + r + "\n";
    for (const auto& r : before)
        if (complete.count(r) && after.count(r) < std::min(before.count(r), complete.count(r)))
            fault += "lost: " + r + "\n";
    return fault;
}

nlohmann::json demoCardState() {
    const char* source = std::getenv("KORVEN_SOURCE_DIR");
    std::ifstream in(fs::path(source ? source : ".") / "scripts" / "demo-state.json");
    // With exceptions off, a missing or broken file gives a discarded value, and the caller gets
    // an empty object.
    nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    if (state.is_discarded()) return nlohmann::json::object();
    state["card"]["baud"] = 0;
    return state;
}

std::string withoutPtyNumber(const std::string& out) {
    static const std::regex pty("/dev/pts/[0-9]+");
    return std::regex_replace(out, pty, "/dev/pts/N");
}

}  // namespace korven::cardsim::test
