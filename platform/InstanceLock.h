#pragma once
// The named mutex "KORVEN" of the Windows program: an advisory lock on a file
// of that name in the user's runtime folder. Like the mutex, every instance
// holds it; the result says whether another instance already held it, and
// the caller decides whether that is fatal (Window/Mutex).
#include <filesystem>
#include <string>
#include <utility>

namespace korven::platform {

class InstanceLock {
public:
    enum class State {
        First,           // no other instance holds the name
        AlreadyRunning,  // another instance held it before us
        Unavailable,     // no private runtime folder or the file cannot be opened
    };

    // Takes the lock named name in folder.
    static InstanceLock acquire(const std::filesystem::path& folder, const std::string& name);
    // In runtimeFolder(); Unavailable when there is none.
    static InstanceLock acquire(const std::string& name);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    State state() const { return state_; }
    bool alreadyRunning() const { return state_ == State::AlreadyRunning; }
    // Why the lock is Unavailable ("open /run/user/1000/KORVEN: Permission
    // denied"); empty otherwise.
    const std::string& reason() const { return reason_; }

private:
    InstanceLock(int fd, State state, std::string reason = {}) : fd_(fd), state_(state), reason_(std::move(reason)) {}
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string reason_;
};

} // namespace korven::platform
