#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/RuntimeFolder.h"

namespace korven::platform {

InstanceLock InstanceLock::acquire(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path file = folder / name;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceLock(-1, State::Unavailable, "open " + file.string() + ": " + std::strerror(errno));
    // Every instance keeps a shared hold, as every instance keeps a handle to
    // the mutex; the exclusive probe succeeds only when nobody else holds it.
    State state = State::First;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            std::string reason = "lock " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return InstanceLock(-1, State::Unavailable, std::move(reason));
        }
        state = State::AlreadyRunning;
    }
    // Another instance holds it exclusively only for the moment of its own
    // probe; wait for that briefly, but never hang the start-up on it.
    for (int attempt = 0; attempt < 200 && flock(fd, LOCK_SH | LOCK_NB) != 0; ++attempt) usleep(5000);
    return InstanceLock(fd, state);
}

InstanceLock InstanceLock::acquire(const std::string& name) {
    std::optional<std::filesystem::path> folder = runtimeFolder();
    if (!folder) return InstanceLock(-1, State::Unavailable, "no private runtime folder");
    return acquire(*folder, name);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(other.state_), reason_(std::move(other.reason_)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = other.state_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace korven::platform
