#include "store/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"

namespace korven::store {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
constexpr std::size_t kSuffixChars = 8;
constexpr char kTemporaryEnd[] = ".tmp";

std::string randomSuffix() {
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 rng{std::random_device{}()};
    std::string s(kSuffixChars, 'x');
    for (char& c : s) c = kDigits[rng() % (sizeof kDigits - 1)];
    return s;
}

// Writing through a symbolic link replaces the file it names, not the link.
std::filesystem::path resolvedTarget(const std::filesystem::path& target) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

// The process's umask, read without changing it (umask(2) would, for a
// moment, for every thread).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    }
    return 022;
}

// Removes the temporaries of target that a writer left behind when it was
// killed: ours by name and owner, and unlocked, since a living writer holds
// the lock on its temporary until it is renamed or removed.
void removeAbandonedTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::string prefix = temporaryPrefix(target);
    const std::size_t nameLength = prefix.size() + kSuffixChars + sizeof kTemporaryEnd - 1;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        if (name.size() != nameLength || name.rfind(prefix, 0) != 0 || !name.ends_with(kTemporaryEnd)) continue;
        const int fd = ::open(item.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(item.path().c_str());
        ::close(fd);
    }
}

// Blocks SIGXFSZ on this thread while a write may pass the file-size limit,
// so that the write fails with EFBIG; a signal raised meanwhile is taken
// off before the mask is restored.
class FileSizeSignalGuard {
public:
    FileSizeSignalGuard() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~FileSizeSignalGuard() {
        const timespec now{};
        while (sigtimedwait(&set_, nullptr, &now) == SIGXFSZ) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
    FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;

private:
    sigset_t set_;
    sigset_t old_;
};

} // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::createTemporary() {
    const std::filesystem::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path candidate = folder / (temporaryPrefix(target_) + randomSuffix() + kTemporaryEnd);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error_ = errno;
            return false;
        }
        // Between the create and the lock another writer's sweep may have
        // taken the file for abandoned: keep it only if the name is still
        // ours.
        struct stat byFd {}, byName {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &byFd) == 0 && ::lstat(candidate.c_str(), &byName) == 0 &&
            byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino) {
            fd_ = fd;
            temporary_ = candidate;
            return true;
        }
        ::close(fd);
    }
    error_ = EEXIST;
    return false;
}

bool AtomicFile::open(const std::filesystem::path& target) {
    discard();
    error_ = 0;
    target_ = resolvedTarget(target);
    removeAbandonedTemporaries(target_);
    if (!createTemporary()) return false;
    buffer_.reserve(kBufferBytes);
    return true;
}

void AtomicFile::fail(int err) {
    if (!error_) error_ = err ? err : EIO;
}

bool AtomicFile::flush() {
    FileSizeSignalGuard guard;
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        done += std::size_t(n);
    }
    buffer_.clear();
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (fd_ < 0 || error_) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        std::size_t room = kBufferBytes - buffer_.size();
        std::size_t n = size < room ? size : room;
        buffer_.insert(buffer_.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (buffer_.size() == kBufferBytes && !flush()) return false;
    }
    return true;
}

bool AtomicFile::writeU32(std::uint32_t value) {
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    return write(bytes, sizeof bytes);
}

bool AtomicFile::commit() {
    if (fd_ < 0 || error_) {
        discard();
        return false;
    }
    if (!flush() || ::fsync(fd_) != 0) {
        fail(errno);
        discard();
        return false;
    }
    // The file gets its final permissions only now: an existing file keeps
    // its own, a new one 0666 less the umask, as a plain create would give.
    struct stat old {};
    const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~currentUmask();
    if (::fchmod(fd_, mode) != 0) {
        fail(errno);
        discard();
        return false;
    }
    // The lock stays until the rename, so no sweep takes the file meanwhile.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    temporary_.clear();
    // Synced already: a failing close loses nothing.
    ::close(fd_);
    fd_ = -1;
    // The rename itself is durable only once the folder is synced.
    int dir = ::open(target_.parent_path().empty() ? "." : target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    buffer_.clear();
}

std::u16string systemErrorText(int err) {
    char buffer[256];
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return platform::fromUtf8(text);
}

} // namespace korven::store
