/*
 * Runs a raw terminal port and keeps the replies callers read apart from the data owed to the
 * notification target. Bytes the watch reads wait in unfinished_ until their line ends, then move
 * to pending_, which deliverPending sends; read hands out unfinished_ before anything newer. busy_
 * holds deliveries back while a read, a command or a hold is under way. The lock is recursive
 * because these methods call each other and a target may call back in. It lives in Line, which
 * loop callbacks reach through a weak pointer, so a callback that outlives the port finds nothing
 * to call.
 */
#include "components/cablet/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "components/cablet/OpenPorts.h"
#include "link/exchange/CardExchange.h"
#include "platform/MessageTarget.h"
#include "platform/OwnTerminal.h"

namespace korven::cablet {
namespace {

using Clock = std::chrono::steady_clock;
// Bounds a whole writeAll call, not each wait inside it.
constexpr int kWriteTimeoutMs = 2000;
// poll reports these flags even when they are not requested, so isOpen can ask for no events at
// all.
constexpr short kHangUpFlags = POLLHUP | POLLERR | POLLNVAL;
// An unfinished line longer than this goes out as it is: no card sends one.
constexpr std::size_t kMaxUnfinished = 4096;

struct BaudRow {
    std::uint32_t rate;
    speed_t speed;
};
constexpr BaudRow kBaudRates[] = {
    {1200, B1200},       {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},
    {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},
    {921600, B921600},   {1000000, B1000000}, {2000000, B2000000}, {3000000, B3000000}, {4000000, B4000000},
};

// A rate without a row gives nullopt, and openDevice then refuses the port instead of picking a
// nearby rate.
std::optional<speed_t> speedOf(std::uint32_t rate) {
    for (const auto& row : kBaudRates)
        if (row.rate == rate) return row.speed;
    return std::nullopt;
}

// UTF-16 (NUL-terminated within its field) to a UTF-8 path; nullopt when the
// field has no terminator or holds a broken surrogate.
std::optional<std::string> pathFrom(const char16_t* text, size_t capacity) {
    std::string out;
    for (size_t i = 0; i < capacity; ++i) {
        char32_t c = text[i];
        if (c == 0) return out;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= capacity || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
            // The increment consumes the low half as well. D83D DE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // 0xE9 becomes C3 A9: the top bits 3 go into the lead byte and the low six bits, 0x29,
            // into the next.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Reached only when the field was filled without a NUL; a cut-off path could name another
    // device.
    return std::nullopt;
}

// Never negative, because poll takes a negative timeout as "wait forever". A remainder below one
// millisecond counts as 0.
int millisLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

// A counter rather than a flag, because uses nest: a read inside a hold raises it to 2, and its
// end must not reopen delivery. It is changed only under the line's lock.
class SerialPort::Busy {
public:
    explicit Busy(SerialPort& port) : port_(port) { ++port_.busy_; }
    ~Busy() { --port_.busy_; }

private:
    SerialPort& port_;
};

SerialPort::SerialPort() : line_(std::make_shared<Line>()) { line_->port = this; }

SerialPort::~SerialPort() {
    std::lock_guard guard(line_->mutex);
    // Cleared under the lock, so a callback that gets the lock later sees null and leaves the port
    // alone.
    line_->port = nullptr;
    close();
    log_.close();
}

int SerialPort::setLogFile(const char16_t* path) {
    std::lock_guard guard(line_->mutex);
    if (!path) return 0;
    // The pointer carries no size, so 4096 units is the furthest the search for the terminator
    // goes. A refused path leaves the log as it was.
    auto utf8 = pathFrom(path, 4096);
    if (!utf8 || utf8->empty()) return 0;
    return log_.open(*utf8) ? 1 : 0;
}

int SerialPort::closeLogFile() {
    std::lock_guard guard(line_->mutex);
    log_.close();
    return 1;
}

int SerialPort::open(const PortAttr* attr) {
    std::lock_guard guard(line_->mutex);
    // Comes before the argument checks, so a refused open also leaves the port closed. close takes
    // the lock again, which the recursive mutex allows.
    close();
    if (!attr) return 0;
    auto path = pathFrom(attr->ComName, std::size(attr->ComName));
    if (!path || path->empty()) {
        log_.event("open refused: the port name is empty or not terminated");
        return 0;
    }
    if (!openDevice(*path, attr->BaudRate)) return 0;
    device_ = *path;
    // close keeps pending_ for a delivery already posted; here bytes from an earlier device are
    // dropped so they don't mix with the new one's.
    pending_.clear();
    log_.event("open " + device_ + " at " + std::to_string(attr->BaudRate));
    // The target may be set before or after open; whichever comes second starts the watch.
    if (target_) startWatch();
    return 1;
}

// Members change only after the last check has passed. The three lambdas undo as much as has been
// done so far: refuse only logs, fail also closes the descriptor, failExclusive first clears the
// exclusive flag.
bool SerialPort::openDevice(const std::string& path, std::uint32_t baud) {
    auto refuse = [&](const std::string& why) {
        log_.event("open " + path + " refused: " + why);
        return false;
    };
    auto speed = speedOf(baud);
    if (!speed) return refuse("unsupported baud rate " + std::to_string(baud));
    // Only terminals: a path from a registry or a setting must never make us
    // open (let alone write to) a file, a FIFO or some other device.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return refuse(std::strerror(errno));
    if (!S_ISCHR(before.st_mode)) return refuse("not a character device");
    // O_NOCTTY keeps the device from becoming our controlling terminal. O_NONBLOCK keeps open from
    // waiting for a carrier and makes an empty read return EAGAIN, which takeAvailable needs to
    // end its loop.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(std::strerror(errno));
    auto fail = [&](const std::string& why) {
        ::close(fd);
        return refuse(why);
    };
    struct stat after {};
    // stat and open each look the path up, so it could name another device by now; comparing
    // st_rdev ties the check to the descriptor we hold.
    if (::fstat(fd, &after) != 0 || !S_ISCHR(after.st_mode) || after.st_rdev != before.st_rdev)
        return fail("the device changed while opening");
    if (!::isatty(fd)) return fail("not a terminal");
    if (platform::isOwnTerminal(after.st_rdev)) return fail("the terminal this program runs in");
    int exclusive = 0;
    // Asked before we set the flag ourselves, as a privileged process can open the device in spite
    // of it. It leaves through fail, which does not clear the other holder's flag.
    if (::ioctl(fd, TIOCGEXCL, &exclusive) != 0 || exclusive) return fail("held exclusively by another program");
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) return fail(std::string("tcgetattr: ") + std::strerror(errno));
    // Copied before cfmakeraw changes tio; close puts this copy back.
    const termios found = tio;
    if (::ioctl(fd, TIOCEXCL) != 0) return fail(std::string("no exclusive access: ") + std::strerror(errno));
    auto failExclusive = [&](const std::string& why) {
        ::ioctl(fd, TIOCNXCL);
        return fail(why);
    };
    ::cfmakeraw(&tio);  // 8 data bits, no parity, no translation
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | CRTSCTS);
    // With VMIN at 0 an empty read may return 0, which takeAvailable and read would take for a
    // hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, *speed);
    ::cfsetospeed(&tio, *speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return failExclusive(std::string("tcsetattr: ") + std::strerror(errno));
    ::tcflush(fd, TCIOFLUSH);  // what waited before we came belongs to nobody
    fd_ = fd;
    foundSettings_ = found;
    // Paired with forgetOpenPort, which both close and hangUp call before the descriptor is
    // closed.
    rememberOpenPort(fd, found);
    return true;
}

// Drops only input the driver still holds; bytes already in unfinished_ or pending_ stay.
int SerialPort::purge() {
    std::lock_guard guard(line_->mutex);
    if (fd_ < 0) return 0;
    ::tcflush(fd_, TCIFLUSH);
    return 1;
}

int SerialPort::isOpen() {
    std::lock_guard guard(line_->mutex);
    if (fd_ < 0) return 0;
    pollfd p{fd_, 0, 0};
    // A hang-up found here closes the port, so this query can change state.
    if (::poll(&p, 1, 0) > 0 && (p.revents & kHangUpFlags)) {
        Busy busy(*this);
        std::string rest;
        takeAvailable(rest);  // what is still readable goes out as usual
        pending_ += rest;
        hangUp();
    }
    scheduleDelivery();
    return fd_ >= 0 ? 1 : 0;
}

// Reads until the driver is empty. HungUp can come with bytes already appended to into, so callers
// must keep those whatever the result.
SerialPort::Intake SerialPort::takeAvailable(std::string& into) {
    char chunk[4096];
    bool any = false;
    for (;;) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            log_.received(std::string_view(chunk, static_cast<size_t>(n)));
            into.append(chunk, static_cast<size_t>(n));
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return any ? Intake::Data : Intake::Nothing;
        return Intake::HungUp;  // EOF or EIO: the other side is gone
    }
}

// Returns 0 for bad arguments, a closed port or a hang-up. A timeout returns 1, so callers need
// count to tell it from data.
int SerialPort::read(char* buffer, int capacity, int* count, int timeoutMs) {
    std::lock_guard guard(line_->mutex);
    if (count) *count = 0;
    if (!buffer || capacity <= 0 || !count || fd_ < 0) return 0;
    if (!unfinished_.empty()) {
        // Read from the device already: the reader gets it before anything newer.
        const std::size_t n = std::min(unfinished_.size(), static_cast<std::size_t>(capacity));
        unfinished_.copy(buffer, n);
        // With 10 bytes held and a capacity of 4, four go out now and six wait for the next call.
        unfinished_.erase(0, n);
        *count = static_cast<int>(n);
        return 1;
    }
    Busy busy(*this);
    // Fixed before the loop, so interrupted or empty rounds don't lengthen the wait. A negative
    // timeout counts as 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, millisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return 1;  // nothing within the time: worked, count 0
        // Looked at before any hang-up flag, so data that arrived before the line dropped is still
        // handed out.
        if (p.revents & POLLIN) {
            ssize_t n = ::read(fd_, buffer, static_cast<size_t>(capacity));
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                log_.received(std::string_view(buffer, static_cast<size_t>(n)));
                *count = static_cast<int>(n);
                log_.flushCompleteLines();
                return 1;
            }
        }
        // End of file, a read error, or hang-up flags with nothing left to read.
        hangUp();
        return 0;
    }
}

// The descriptor does not block, so a write may take only part of the bytes; done marks where the
// next one goes on. False can therefore mean that some of the bytes were sent.
bool SerialPort::writeAll(const char* bytes, size_t length) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd_, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            // EIO means the device is gone and closes the port; other errors leave it open.
            if (errno == EIO) hangUp();
            return false;
        }
        // The driver's buffer is full: wait for room, but only for what is left of the deadline.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, millisLeft(deadline)) <= 0) return false;
        if (p.revents & kHangUpFlags) {
            hangUp();
            return false;
        }
    }
    return true;
}

int SerialPort::write(const char* bytes, int length, int) {
    std::lock_guard guard(line_->mutex);
    if (!bytes || length < 0 || fd_ < 0) return 0;
    // Logged before writing, so an attempt that fails shows up too. A length of 0 writes nothing
    // and returns 1.
    log_.sent(std::string_view(bytes, static_cast<size_t>(length)));
    log_.flushCompleteLines();
    return writeAll(bytes, static_cast<size_t>(length)) ? 1 : 0;
}

// With a positive timeout, exchange works through this same port and its reply is kept in reply_.
// Otherwise the command is only written and the result is nullptr even on success. The lock is
// held throughout, so other threads' calls wait.
const char* SerialPort::sendCommand(const char* line, int timeoutMs, int raw) {
    std::lock_guard guard(line_->mutex);
    if (!line || fd_ < 0) return nullptr;
    reply_.clear();
    const std::string_view text(line);
    if (timeoutMs > 0) {
        atlink::ExchangeBudget budget;
        budget.readWaitMs = timeoutMs;
        budget.overallMs = timeoutMs;
        budget.separateUnsolicited = raw == 0;
        const atlink::ExchangeResult result = atlink::exchange(*this, text, budget);
        if (!result.final) log_.event("no final result within " + std::to_string(timeoutMs) + " ms");
        reply_ = result.reply;
    } else {
        {
            Busy busy(*this);
            // Bytes that came before the command are not its reply.
            std::string earlier = std::exchange(unfinished_, {});
            // Appends to the held start of a line, so both parts stay joined in the order they
            // came.
            const bool hungUp = takeAvailable(earlier) == Intake::HungUp;
            // Stored before the hang-up is handled, so the last bytes are still owed to the
            // target.
            pending_ += earlier;
            if (hungUp) {
                hangUp();
                return nullptr;
            }
            log_.sent(text);
            if (!writeAll(text.data(), text.size())) log_.event("write failed");
        }
        log_.flushCompleteLines();
    }
    scheduleDelivery();
    return reply_.empty() ? nullptr : reply_.c_str();
}

// Adds to what the target is owed, not to what the next read returns. The bytes are not logged
// here, and a closed port accepts them too.
int SerialPort::handBack(const char* bytes, int length) {
    std::lock_guard guard(line_->mutex);
    if (!bytes || length < 0) return 0;
    pending_.append(bytes, static_cast<std::size_t>(length));
    scheduleDelivery();
    return 1;
}

// Each hold needs one release, from the same thread, because the mutex belongs to the thread that
// locked it.
int SerialPort::hold(int on) {
    if (on) {
        // Kept until the matching release: no other thread's call, and no
        // delivery, comes between the holder's calls.
        line_->mutex.lock();
        ++holds_;
        ++busy_;
        return 1;
    }
    std::lock_guard guard(line_->mutex);
    // Without a hold there is no lock to give back. A release from another thread first waits for
    // the holder at the guard above.
    if (holds_ <= 0) return 0;
    --holds_;
    // What came meanwhile goes out now, in order; the watch sees the rest.
    if (--busy_ == 0) scheduleDelivery();
    // Undoes the lock taken by the hold; the guard undoes its own. For a single hold the depth
    // goes 2, 1, then 0 on return.
    line_->mutex.unlock();
    return 1;
}

int SerialPort::setNotification(platform::MessageTarget* target, int, int, unsigned message) {
    std::lock_guard guard(line_->mutex);
    target_ = target;
    message_ = message;
    // A null target ends notification, and this 0 is the normal answer for it.
    if (!target_) {
        stopWatch();
        return 0;
    }
    if (fd_ >= 0) startWatch();
    // Bytes kept while there was no target go out now.
    scheduleDelivery();
    return 1;
}

// pending_ is kept, and unread bytes stay in the driver, so a later setNotification still gets
// them.
int SerialPort::stopNotification() {
    std::lock_guard guard(line_->mutex);
    stopWatch();
    target_ = nullptr;
    return 1;
}

int SerialPort::close() {
    std::lock_guard guard(line_->mutex);
    // Must come before the descriptor is closed, since the system may reuse its number for another
    // file the loop would then watch.
    stopWatch();
    unfinished_.clear();
    if (fd_ < 0) return 1;
    // Leave the terminal as we found it, and clear the exclusive flag we set
    // (it outlives our descriptor while anyone else holds the device, as the
    // simulated card does); open refused a flag that someone else had set.
    forgetOpenPort(fd_);
    // Needs the open descriptor, so it comes before the close.
    if (foundSettings_) ::tcsetattr(fd_, TCSANOW, &*foundSettings_);
    foundSettings_.reset();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    log_.flush();
    log_.event("close " + device_);
    return 1;
}

// The pointer is dead afterwards. Inside a delivery this works because the loop callback keeps
// Line, and so the locked mutex, alive until it returns.
void SerialPort::release() { delete this; }

// Unlike close, keeps the unfinished line, which will get no end now, and leaves the terminal's
// settings alone.
void SerialPort::hangUp() {
    if (fd_ < 0) return;
    pending_ += std::exchange(unfinished_, {});
    stopWatch();
    foundSettings_.reset();  // the device is gone with its settings
    forgetOpenPort(fd_);
    ::close(fd_);
    fd_ = -1;
    log_.flush();
    log_.event("hang-up on " + device_);
}

void SerialPort::startWatch() {
    // Ends an earlier watch first, so that there is never more than one.
    stopWatch();
    watchLoop_ = platform::eventLoop();
    if (!watchLoop_ || fd_ < 0) return;
    std::weak_ptr<Line> alive = line_;
    watch_ = watchLoop_->watchReadable(fd_, [alive] {
        if (auto line = alive.lock()) {
            // The local shared pointer outlives this guard, so the mutex still exists at unlock
            // even if onReadable led to the port's deletion.
            std::lock_guard guard(line->mutex);
            if (line->port) line->port->onReadable();
        }
    });
}

void SerialPort::stopWatch() {
    // Uses the remembered loop, the one that issued the id, as eventLoop() may return another by
    // now.
    if (watchLoop_ && watch_) watchLoop_->unwatch(watch_);
    watch_ = 0;
    watchLoop_ = nullptr;
}

void SerialPort::onReadable() {
    // A read or command in progress takes the bytes itself.
    if (busy_ || fd_ < 0 || !target_) return;
    std::string chunk;
    Intake got;
    {
        Busy busy(*this);
        got = takeAvailable(chunk);
        // The read stops at "no more data", which does not show a hang-up, so poll is asked as
        // well.
        pollfd p{fd_, 0, 0};
        if (got != Intake::HungUp && ::poll(&p, 1, 0) > 0 && (p.revents & kHangUpFlags)) got = Intake::HungUp;
    }
    // Whole lines go out; an unfinished one waits for its end here, or goes
    // to the next reader first, so that a command starting meanwhile reads
    // the line's start with its rest and hands both back together.
    std::string text = std::exchange(unfinished_, {}) + chunk;
    // For "\r\n+CM" the end is at 1: "\r\n" goes out and "+CM" stays until "TI: ..." completes it.
    const std::size_t lineEnd = text.rfind('\n');
    if (got != Intake::HungUp && text.size() < kMaxUnfinished) {
        const std::size_t whole = lineEnd == std::string::npos ? 0 : lineEnd + 1;
        unfinished_ = text.substr(whole);
        text.resize(whole);
    }
    pending_ += text;
    log_.flushCompleteLines();
    if (got == Intake::HungUp) hangUp();
    // Has to stay the last step, because the target may release the port during the delivery.
    deliverPending();
}

// Posts a task instead of sending at once, so the target never runs inside a caller's call, where
// it could replace reply_ or delete the port. Without a target or a loop the bytes simply wait.
void SerialPort::scheduleDelivery() {
    if (pending_.empty() || !target_ || deliveryPosted_) return;
    auto* loop = platform::eventLoop();
    if (!loop) return;
    deliveryPosted_ = true;
    std::weak_ptr<Line> alive = line_;
    loop->postTask([alive] {
        auto line = alive.lock();
        if (!line) return;
        std::lock_guard guard(line->mutex);
        if (!line->port) return;
        // Cleared before delivering: bytes that arrive during the send can post a new task, and
        // the port may be gone afterwards.
        line->port->deliveryPosted_ = false;
        line->port->deliverPending();
    });
}

void SerialPort::deliverPending() {
    // Bytes kept back here are posted again at the end of sendCommand or of the outermost hold.
    if (busy_ || !target_ || pending_.empty()) return;
    // Moved out first: the target may call back into the port (even release it).
    std::string bytes = std::exchange(pending_, {});
    // The target gets a pointer and a length, valid only during this call. No member may be used
    // after it.
    target_->send(message_, reinterpret_cast<std::uintptr_t>(bytes.data()), static_cast<std::intptr_t>(bytes.size()));
}

} // namespace korven::cablet
