/*
 * Simulates a card around a single poll loop. Bytes the host writes to the pseudo-terminal go to
 * CardCore, and collectOutput() sorts what comes back: replies wait in delayed_, callbacks in
 * later_, and immediate unsolicited bytes join wire_, which writeToHost() empties at the paced
 * rate. Control clients send one request per connection over a Unix socket, and control() acts on
 * the same core, settings and queues. start() must succeed before run(), because it opens the
 * descriptors that run() polls. unplug() drops the line's queues but leaves the control socket up,
 * so a plug can follow.
 */
#include "cardsim/CardServer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "cardsim/Escapes.h"
#include "cardsim/Registry.h"

namespace korven::cardsim {
namespace {

// A host that never reads must not make the card grow without end; the
// limit leaves room for the 1 MiB line of the longline fault.
constexpr size_t kMaxPendingOutput = 4 << 20;
// A reply that never ends is topped up to this many bytes at most every
// tick, so the card does not spin when the host reads fast.
constexpr size_t kEndlessChunk = std::size_t{16} * 1024;
// With 16 KiB per tick, an unpaced endless reply is held to roughly 50 x 16 KiB = 800 KiB a
// second.
constexpr std::chrono::milliseconds kEndlessTick{20};
constexpr std::chrono::seconds kDripInterval{1};
// A client that has sent more than this 1 MiB without a newline is disconnected.
constexpr size_t kMaxControlRequest = 1 << 20;

// Rebuilds free text from request words with one space between them: {"send", "a", "b"} from 1
// gives "a b". The result is empty when from is past the last word.
std::string joinWords(const std::vector<std::string>& words, size_t from) {
    std::string text;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) text += ' ';
        text += words[i];
    }
    return text;
}

// Also quoted in the answer to an unknown command. The list is kept by hand, so a verb added to
// control() has to be added here too.
const char* const kHelp =
    "path | plug | unplug | send TEXT | urc TEXT | fail [CMD|*] [N] | silent [CMD|*] [N] | "
    "delay MS [CMD|*] [N] | drip|garbage|longline|nuls|truncate|absurd|storm|endless [CMD|*] [N] | clear | "
    "baud N | bytes [reset] | unplug-at sent|received N | inside|inside-text CMD|* N TEXT | mmi [TEXT] | echo | "
    "state | save | quit";

} // namespace

CardServer::CardServer(ServerOptions options, std::vector<std::unique_ptr<CommandFamily>> families)
    : options_(std::move(options)), core_(std::move(families)) {
    // Capturing this is sound because the server owns core_ and can't be copied.
    core_.onSaveRequest([this] { saveState(); });
}

// Unplugging first withdraws the registry entry while the control socket it names still exists.
// The socket file is unlinked only if listenFd_ is open, so a path that start() refused as in use
// stays with its owner.
CardServer::~CardServer() {
    unplug();
    for (auto& [fd, client] : clients_) ::close(fd);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(controlPath_.c_str());
    }
    if (signalFd_ >= 0) ::close(signalFd_);
}

bool CardServer::start(std::string* why) {
    if (!options_.stateFile.empty()) {
        auto doc = readStateFile(options_.stateFile, why);
        if (!doc) return false;
        stateDoc_ = std::move(*doc);
    }
    if (auto error = loadCardSection(stateDoc_, settings_, core_.context())) {
        if (why) *why = "state file: " + *error;
        return false;
    }
    try {
        // An exception from a family that can't read its keys becomes a start error with a reason,
        // as for the card section.
        core_.loadFamilies(stateDoc_);
    } catch (const std::exception& e) {
        if (why) *why = std::string("state file: ") + e.what();
        return false;
    }
    // Options come after the state file so that they win over it. They land in the same settings
    // and context that saveState() writes, so a later save stores them too.
    if (options_.friendlyName) settings_.friendlyName = *options_.friendlyName;
    if (options_.mmiText) setMmiText(core_.context(), *options_.mmiText);
    if (options_.baud) settings_.baud = *options_.baud;
    if (options_.noRegister) settings_.registerForDiscovery = false;
    pacer_.setBaud(settings_.baud);

    // Blocked signals stay pending and can be read from signalFd_. Left unblocked, their default
    // action would end the process before the destructor removes the socket and the registry
    // entry.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    signalFd_ = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd_ < 0) {
        if (why) *why = std::string("signalfd: ") + std::strerror(errno);
        return false;
    }
    // The control socket comes first because plug() writes controlPath_ into the registry entry.
    if (!openControlSocket(why) || !plug(why)) return false;
    std::printf("%s\n%s\n", pty_.slavePath().c_str(), controlPath_.c_str());
    // On a pipe stdout is fully buffered, so without the flush a program waiting for the two paths
    // would not see them.
    std::fflush(stdout);
    return true;
}

bool CardServer::openControlSocket(std::string* why) {
    controlPath_ = options_.controlPath;
    if (controlPath_.empty()) {
        auto folder = registryFolder(why);
        if (!folder) return false;
        // The process id in the default name lets several cards run side by side.
        controlPath_ = *folder / ("card-" + std::to_string(::getpid()) + ".sock");
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = controlPath_.string();
    // The test is >= because the terminating NUL must fit too: with the 108 bytes Linux gives
    // sun_path, the longest path is 107.
    if (path.size() >= sizeof address.sun_path) {
        if (why) *why = path + ": socket path too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    // lstat() looks at the link itself, so a symbolic link at this path is not a socket and is
    // refused even if it points to one.
    if (::lstat(path.c_str(), &st) == 0) {
        // A socket left by a card that died may be replaced; nothing else is touched.
        if (!S_ISSOCK(st.st_mode) || callControl(path, {"path"}, 500).ok) {
            if (why) *why = path + " is in use";
            return false;
        }
        ::unlink(path.c_str());
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) {
        if (why) *why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Only the user may drive the card: the socket is born 0600.
    mode_t old = ::umask(0177);
    int bound = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(listenFd_, 8) != 0) {
        if (why) *why = path + ": " + std::strerror(errno);
        ::close(listenFd_);
        // Back to -1 so that the destructor neither closes the descriptor again nor unlinks the
        // path.
        listenFd_ = -1;
        return false;
    }
    ::chmod(path.c_str(), 0600);
    return true;
}

// Does nothing and succeeds when the card is already plugged. If registration fails the terminal
// is closed again, so the card is never left half plugged and a later plug starts from the
// beginning.
bool CardServer::plug(std::string* why) {
    if (pty_.isOpen()) return true;
    if (!pty_.open(why)) return false;
    core_.powerUp(settings_.echoAtStart);
    if (settings_.registerForDiscovery) {
        SimulatedCardEntry entry{pty_.slavePath(), settings_.friendlyName, static_cast<int>(::getpid()),
                                 controlPath_.string()};
        auto file = registerSimulatedCard(entry, why);
        if (!file) {
            pty_.close();
            return false;
        }
        registryEntry_ = *file;
    }
    return true;
}

// Queued output is dropped with the terminal, so a reply or callback waiting here does not turn up
// after the next plug. Pending unplug-at limits are dropped as well, while the byte counters and
// the fault rules carry on.
void CardServer::unplug() {
    unregisterSimulatedCard(registryEntry_);
    registryEntry_.clear();
    pty_.close();
    wire_.clear();
    delayed_.clear();
    later_.clear();
    endless_.clear();
    unplugAtSent_.reset();
    unplugAtReceived_.reset();
}

// Each pass first moves due output to wire_ and writes what pacing allows, then works out how long
// poll() may sleep. Doing it in this order means the timeout reflects what is still waiting after
// the write.
int CardServer::run() {
    while (!quit_) {
        auto now = Clock::now();
        releaseDueReplies(now);
        releaseLaterOutput(now);
        refillEndless(now);
        writeToHost(now);

        int timeoutMs = -1;
        // Keeps the earliest wake-up; -1 means no deadline. Rounding up matters: for something due
        // in 0.3 ms a timeout of 0 would spin until then, while 1 ms sleeps past it. A time
        // already gone by gives 0.
        auto wakeAt = [&](Clock::time_point when) {
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
            ms = std::max<long long>(ms, 0);
            timeoutMs = timeoutMs < 0 ? static_cast<int>(ms) : std::min(timeoutMs, static_cast<int>(ms));
        };
        if (!delayed_.empty()) wakeAt(delayed_.front().due);
        if (!later_.empty()) wakeAt(later_.front().due);
        // POLLOUT is asked for only when the pacer has room. Otherwise a writable terminal would
        // wake poll() at once, over and over, until the next slot.
        const bool canWrite = !wire_.empty() && pacer_.allowance(now) > 0;
        if (!wire_.empty() && !canWrite) wakeAt(pacer_.nextSlot());
        // With wire_ still full a refill would do nothing, so no timer is set; draining wire_
        // wakes the loop instead.
        if (!endless_.empty() && wire_.size() < kEndlessChunk) wakeAt(endlessNext_);

        // The first four positions are fixed and read by index below; clients start at 4. A new
        // fixed descriptor means changing that start as well.
        std::vector<pollfd> fds;
        fds.push_back({signalFd_, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({pty_.master(), static_cast<short>(POLLIN | (canWrite ? POLLOUT : 0)), 0});
        fds.push_back({pty_.hostWatch(), POLLIN, 0});
        for (auto& [fd, client] : clients_)
            fds.push_back({fd, static_cast<short>(POLLIN | (client.out.empty() ? 0 : POLLOUT)), 0});
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0) {
            if (errno == EINTR) continue;
            std::perror("korven-cardsim: poll");
            return 1;
        }
        if (fds[0].revents) {
            signalfd_siginfo info {};
            while (::read(signalFd_, &info, sizeof info) == sizeof info) quit_ = true;
        }
        if (fds[1].revents & POLLIN) acceptClients();
        // pty_.isOpen() is tested again before each use because readFromHost() may unplug the card
        // in the same pass.
        if (pty_.isOpen() && (fds[2].revents & POLLIN)) readFromHost();
        if (pty_.isOpen() && (fds[3].revents & POLLIN)) pty_.serviceHosts();
        // Walks the fds snapshot rather than clients_, since serviceClient() may erase the entry
        // it is serving.
        for (size_t i = 4; i < fds.size(); ++i)
            if (fds[i].revents) serviceClient(fds[i].fd, fds[i].revents);
    }
    return 0;
}

// Reads until the terminal has no more to give, then collects the core's answers once for the
// whole batch.
void CardServer::readFromHost() {
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(pty_.master(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        auto taken = static_cast<unsigned long long>(n);
        const bool unplugNow = unplugAtReceived_ && bytesReceived_ + taken >= *unplugAtReceived_;
        // Cuts the chunk exactly at the limit: with a limit of 10, 7 bytes counted and 5 just
        // read, the core gets 10 - 7 = 3 bytes and the other 2 are lost with the unplug.
        if (unplugNow) taken = *unplugAtReceived_ - bytesReceived_;
        bytesReceived_ += taken;
        endless_.clear();  // the host gave up on the reply
        core_.receive(std::string_view(chunk, static_cast<size_t>(taken)));
        if (unplugNow) {
            unplug();
            break;
        }
    }
    collectOutput(Clock::now());
}

// Must run after whatever may make the core produce output, since the core only queues it;
// readFromHost() and serviceClient() both end their work with it.
void CardServer::collectOutput(Clock::time_point now) {
    for (auto& emission : core_.takeOutput()) {
        if (emission.unsolicited && emission.produce) {
            LaterOutput item{now + std::chrono::milliseconds(emission.delayMs), std::move(emission.produce)};
            // upper_bound places an item after those due at the same time, so equal times keep
            // their order of arrival.
            const auto at = std::upper_bound(later_.begin(), later_.end(), item.due,
                                             [](Clock::time_point due, const LaterOutput& o) { return due < o.due; });
            later_.insert(at, std::move(item));
            continue;
        }
        // Goes straight to wire_, past any replies still waiting in delayed_.
        if (emission.unsolicited) {
            queueForHost(emission.bytes);
            continue;
        }
        // A reply never overtakes an earlier one that is still held back.
        auto due = now + std::chrono::milliseconds(emission.delayMs);
        if (!delayed_.empty()) due = std::max(due, delayed_.back().due);
        switch (emission.pace) {
        case Emission::Pace::Normal: delayed_.push_back({due, std::move(emission.bytes)}); break;
        case Emission::Pace::Endless: delayed_.push_back({due, std::move(emission.bytes), true}); break;
        case Emission::Pace::Drip:
            // Each byte becomes its own entry: four bytes of a reply due at t leave at t+1, t+2,
            // t+3 and t+4 seconds. A reply queued next is held to t+4 by the max() above.
            for (char c : emission.bytes) {
                due += kDripInterval;
                delayed_.push_back({due, std::string(1, c)});
            }
            break;
        }
    }
    // Replies without a delay are due at this very now and move on to wire_ without waiting for
    // another pass.
    releaseDueReplies(now);
}

// Looking at the front is enough because collectOutput() keeps due times from decreasing.
void CardServer::releaseDueReplies(Clock::time_point now) {
    while (!delayed_.empty() && delayed_.front().due <= now) {
        if (delayed_.front().endless) {
            endless_ = std::move(delayed_.front().bytes);
            // Due at once, so the next refillEndless() starts the reply without waiting a tick.
            endlessNext_ = now;
        } else {
            queueForHost(delayed_.front().bytes);
        }
        delayed_.pop_front();
    }
}

void CardServer::releaseLaterOutput(Clock::time_point now) {
    while (!later_.empty() && later_.front().due <= now) {
        // The callback is moved out first because erase() destroys the entry that holds it. It
        // runs only now, so its bytes reflect the state at the due time.
        auto produce = std::move(later_.front().produce);
        later_.erase(later_.begin());
        queueForHost(produce());
    }
}

// Whole copies are appended, so wire_ may end slightly above the chunk size: from empty, a
// 100-byte text is added 164 times, giving 16400 bytes against 16384.
void CardServer::refillEndless(Clock::time_point now) {
    if (endless_.empty() || !pty_.isOpen() || now < endlessNext_ || wire_.size() >= kEndlessChunk) return;
    while (wire_.size() < kEndlessChunk) wire_ += endless_;
    endlessNext_ = now + kEndlessTick;
}

// Bytes for an unplugged card are discarded. Over the limit the oldest bytes go first, so a host
// that starts reading again gets the newest output, possibly from the middle of a line.
void CardServer::queueForHost(const std::string& bytes) {
    if (!pty_.isOpen()) return;
    wire_ += bytes;
    if (wire_.size() > kMaxPendingOutput) {
        std::fprintf(stderr, "korven-cardsim: the host does not read; dropping %zu bytes\n",
                     wire_.size() - kMaxPendingOutput);
        wire_.erase(0, wire_.size() - kMaxPendingOutput);
    }
}

void CardServer::writeToHost(Clock::time_point now) {
    if (!pty_.isOpen() || wire_.empty()) return;
    size_t allowed = std::min(pacer_.allowance(now), wire_.size());
    // Capping the write here keeps bytesSent_ from passing the limit, so the subtraction can't
    // wrap and the host gets exactly the bytes asked for before the unplug.
    if (unplugAtSent_) allowed = std::min<size_t>(allowed, *unplugAtSent_ - bytesSent_);
    if (allowed > 0) {
        ssize_t n = ::write(pty_.master(), wire_.data(), allowed);
        if (n <= 0) return;  // EAGAIN: the host's buffer is full; try again later
        wire_.erase(0, static_cast<size_t>(n));
        bytesSent_ += static_cast<unsigned long long>(n);
        // Only bytes the terminal accepted are charged to the pacer, so a short write does not
        // cost line time for the rest.
        pacer_.sent(static_cast<size_t>(n), now);
    }
    if (unplugAtSent_ && bytesSent_ >= *unplugAtSent_) unplug();
}

// The listening socket is non-blocking, so accept4() fails once the backlog is empty and ends the
// loop.
void CardServer::acceptClients() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        clients_[fd] = Client{};
    }
}

// Handles one request per connection: read up to a newline, answer, close when the answer is fully
// sent. Anything after the first newline is ignored.
void CardServer::serviceClient(int fd, short events) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Client& client = it->second;
    bool done = false;
    if (events & POLLIN) {
        char chunk[4096];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            done = n == 0 || (errno != EAGAIN && errno != EINTR);
        } else {
            client.in.append(chunk, static_cast<size_t>(n));
            auto end = client.in.find('\n');
            // The empty out test keeps a second command from running while the first answer is
            // still being sent.
            if (end != std::string::npos && client.out.empty()) {
                auto words = decodeControlRequest(client.in.substr(0, end));
                ControlAnswer answer = words ? control(*words) : ControlAnswer{false, "malformed request"};
                client.out = encodeControlAnswer(answer);
                // Commands such as send leave their bytes in the core; without this they would sit
                // there until the next collection.
                collectOutput(Clock::now());
            } else if (client.in.size() > kMaxControlRequest) {
                done = true;
            }
        }
    }
    if (!done && (events & (POLLHUP | POLLERR)) && client.out.empty()) done = true;
    if (!done && !client.out.empty()) {
        // Tried at once without waiting for POLLOUT, as a short answer usually fits. What remains
        // stays in out, and run() then polls for writability.
        ssize_t n = ::send(fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (n > 0) client.out.erase(0, static_cast<size_t>(n));
        done = client.out.empty() || (n < 0 && errno != EAGAIN);
    }
    if (done) {
        ::close(fd);
        clients_.erase(it);
    }
}

// Server verbs are matched first, then fault words, then the families, so a family can't take over
// a name used earlier in the chain.
ControlAnswer CardServer::control(const std::vector<std::string>& words) {
    if (words.empty()) return {false, "empty command"};
    const std::string& verb = words[0];
    if (verb == "help") return {true, kHelp};
    if (verb == "path") return {true, pty_.slavePath()};
    if (verb == "unplug") {
        unplug();
        return {true, "unplugged"};
    }
    if (verb == "plug") {
        std::string why;
        if (!plug(&why)) return {false, why};
        std::printf("%s\n", pty_.slavePath().c_str());
        std::fflush(stdout);
        return {true, pty_.slavePath()};
    }
    if (verb == "send" || verb == "urc") {
        auto text = unescapeControlText(joinWords(words, 1));
        if (!text) return {false, "bad escape in text"};
        if (!pty_.isOpen()) return {false, "the card is unplugged"};
        // The line breaks count in the answer too: a four-character text is reported as 8 bytes.
        if (verb == "urc") *text = "\r\n" + *text + "\r\n";
        core_.unsolicited(*text);
        return {true, "sent " + std::to_string(text->size()) + " bytes"};
    }
    if (verb == "inside" || verb == "inside-text") {
        // inside CMD|* N TEXT...: the next reply to CMD gets TEXT after its first N lines.
        std::size_t after = 0;
        // The number must use up its whole word: for "3x" from_chars stops at the x, short of the
        // end, and the usage text is returned.
        const bool valid =
            words.size() >= 4 && std::from_chars(words[2].data(), words[2].data() + words[2].size(), after).ptr ==
                                     words[2].data() + words[2].size();
        if (!valid) return {false, "usage: " + verb + " CMD|* N TEXT..."};
        auto text = unescapeControlText(joinWords(words, 3));
        if (!text) return {false, "bad escape in text"};
        // An empty command means any, and upper case is what CardCore::Inside asks for.
        std::string command = words[1] == "*" ? std::string() : words[1];
        for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        core_.putInsideNextReply({std::move(command), after, std::move(*text), verb == "inside-text"});
        return {true, "ok"};
    }
    // Bytes already in wire_ are still sent.
    if (verb == "clear") {
        core_.faults().clear();
        endless_.clear();
        unplugAtSent_.reset();
        unplugAtReceived_.reset();
        return {true, "ok"};
    }
    if (verb == "unplug-at") {
        unsigned long long n = 0;
        const bool valid = words.size() == 3 && (words[1] == "sent" || words[1] == "received") &&
                           std::from_chars(words[2].data(), words[2].data() + words[2].size(), n).ptr ==
                               words[2].data() + words[2].size();
        if (!valid) return {false, "usage: unplug-at sent|received N"};
        // The count starts now: with 90 bytes sent so far, "unplug-at sent 10" sets the limit to
        // 100.
        if (words[1] == "sent") unplugAtSent_ = bytesSent_ + n;
        else unplugAtReceived_ = bytesReceived_ + n;
        return {true, "ok"};
    }
    if (verb == "bytes") {
        if (words.size() == 2 && words[1] == "reset") {
            bytesSent_ = bytesReceived_ = 0;
        } else if (words.size() != 1) {
            return {false, "usage: bytes [reset]"};
        }
        return {true, "sent " + std::to_string(bytesSent_) + " received " + std::to_string(bytesReceived_)};
    }
    if (verb == "baud") {
        int baud = -1;
        if (words.size() == 2) baud = std::atoi(words[1].c_str());
        // atoi() gives 0 for text that is no number, so 0 is accepted only when written as "0". A
        // missing argument leaves -1, which is refused before words[1] is looked at.
        if (baud < 0 || (baud == 0 && words[1] != "0")) return {false, "usage: baud N (0 = unpaced)"};
        settings_.baud = baud;
        pacer_.setBaud(baud);
        saveState();
        return {true, std::to_string(baud)};
    }
    if (verb == "mmi") {
        setMmiText(core_.context(), joinWords(words, 1));
        saveState();
        return {true, core_.context().mmiText};
    }
    if (verb == "echo") return {true, core_.context().echo ? "1" : "0"};
    if (verb == "state" || verb == "save") {
        // Works on a copy of the loaded document, so keys that neither the card section nor a
        // family writes survive. "state" shows the result without keeping it; "save" takes it over
        // once the file is written.
        nlohmann::json doc = stateDoc_;
        saveCardSection(doc, settings_, core_.context());
        core_.saveFamilies(doc);
        if (verb == "state") return {true, doc.dump(2)};
        std::string why;
        if (options_.stateFile.empty()) return {false, "no state file"};
        if (!writeStateFile(options_.stateFile, doc, &why)) return {false, why};
        stateDoc_ = std::move(doc);
        return {true, options_.stateFile.string()};
    }
    if (verb == "quit") {
        quit_ = true;
        return {true, "bye"};
    }
    if (FaultRules::isFaultWord(verb)) {
        if (auto error = core_.faults().add(words)) return {false, *error};
        return {true, "ok"};
    }
    try {
        // A family answers "usage: ..." or "error: ..." when it refuses.
        if (auto answer = core_.familyControl(words))
            return {!(answer->starts_with("usage:") || answer->starts_with("error:")), *answer};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
    return {false, "unknown control command: " + verb + " (" + kHelp + ")"};
}

// Without a state file this quietly does nothing, whereas the save command reports an error. A
// failed write is printed to stderr and the card keeps running with the old stateDoc_.
void CardServer::saveState() {
    if (options_.stateFile.empty()) return;
    nlohmann::json doc = stateDoc_;
    saveCardSection(doc, settings_, core_.context());
    core_.saveFamilies(doc);
    std::string why;
    if (!writeStateFile(options_.stateFile, doc, &why)) {
        std::fprintf(stderr, "korven-cardsim: %s\n", why.c_str());
        return;
    }
    stateDoc_ = std::move(doc);
}

} // namespace korven::cardsim
