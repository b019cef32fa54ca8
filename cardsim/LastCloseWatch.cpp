/*
 * Clears the exclusive flag of a pseudo-terminal's slave once no other process is found holding
 * it. An inotify watch on the slave's path supplies a descriptor to poll; when it is readable,
 * service drains it and then scans /proc for open descriptors of the same device.
 */
#include "cardsim/LastCloseWatch.h"

#include <cctype>
#include <dirent.h>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korven::cardsim {

bool openElsewhere(dev_t device) {
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc) return true;  // cannot tell: leave the flag as it is
    bool found = false;
    while (const dirent* process = ::readdir(proc)) {
        // Only numeric names are processes; this one is skipped because its held slave would
        // always match.
        if (!std::isdigit(static_cast<unsigned char>(process->d_name[0])) || self == process->d_name) continue;
        const std::string fdDir = std::string("/proc/") + process->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue;
        while (const dirent* fd = ::readdir(fds)) {
            struct stat st {};
            if (fd->d_name[0] == '.' || ::stat((fdDir + "/" + fd->d_name).c_str(), &st) != 0) continue;
            // stat follows the link, and comparing device numbers finds the port whatever path it
            // was opened by.
            if (S_ISCHR(st.st_mode) && st.st_rdev == device) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
        if (found) break;
    }
    ::closedir(proc);
    return found;
}

bool LastCloseWatch::start(const std::string& slavePath, int heldSlave) {
    stop();
    struct stat st {};
    if (::fstat(heldSlave, &st) != 0) return false;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    // IN_CLOSE covers descriptors opened for writing and read-only ones.
    if (::inotify_add_watch(fd_, slavePath.c_str(), IN_CLOSE) < 0) {
        stop();
        return false;
    }
    heldSlave_ = heldSlave;
    device_ = st.st_rdev;
    return true;
}

void LastCloseWatch::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = heldSlave_ = -1;
}

void LastCloseWatch::service() {
    if (fd_ < 0) return;
    // Events are only a cue (the kernel merges repeated ones): whether a
    // host is left is read from /proc.
    alignas(inotify_event) char buffer[4096];
    bool closed = false;
    while (::read(fd_, buffer, sizeof buffer) > 0) closed = true;
    if (!closed) return;
    int exclusive = 0;
    // The flag is checked first, so /proc is scanned only when there is something to clear.
    if (::ioctl(heldSlave_, TIOCGEXCL, &exclusive) == 0 && exclusive && !openElsewhere(device_))
        ::ioctl(heldSlave_, TIOCNXCL);
}

}  // namespace korven::cardsim
