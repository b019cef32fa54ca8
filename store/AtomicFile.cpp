#include "store/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"

namespace korven::store {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

std::string randomSuffix() {
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 rng{std::random_device{}()};
    std::string s(8, 'x');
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

} // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const std::filesystem::path& target) {
    discard();
    error_ = 0;
    target_ = resolvedTarget(target);
    std::filesystem::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path candidate = folder / ("." + target_.filename().string() + "." + randomSuffix() + ".tmp");
        // 0666 less the umask, as a plain create would give.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = candidate;
            break;
        }
        if (errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    // An existing file keeps its permissions.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
    buffer_.reserve(kBufferBytes);
    return true;
}

void AtomicFile::fail(int err) {
    if (!error_) error_ = err ? err : EIO;
}

bool AtomicFile::flush() {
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
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail(errno);
        discard();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    temporary_.clear();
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
