#include "link/PortProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/OwnTerminal.h"

namespace korven::link {

ProbeResult probePortExclusive(const std::string& path, const HolderSearch& holders) {
    PortHolderScan scan(holders);
    return probePortExclusive(path, scan);
}

ProbeResult probePortExclusive(const std::string& path, PortHolderScan& holders) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return errno;
    if (!S_ISCHR(before.st_mode)) return ENOTTY;  // never open a file or a FIFO named as a port
    if (platform::isOwnTerminal(before.st_rdev)) return {EPERM, path + " is the terminal this program runs in"};

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EBUSY) {
        // Refused for its exclusive flag: the user still learns who has it
        // when the holder is one of the processes they may look into.
        if (auto holder = holders.find(path)) return {EBUSY, holderText(path, *holder), std::move(holder)};
        return {EBUSY, path + " is held exclusively by another program"};
    }
    if (fd < 0) return errno;
    ProbeResult result;
    struct stat opened {};
    int exclusive = 0;
    if (::fstat(fd, &opened) != 0) {
        result = errno;
    } else if (!S_ISCHR(opened.st_mode) || opened.st_rdev != before.st_rdev || !::isatty(fd)) {
        result = ENOTTY;
    } else if (auto holder = holders.find(path)) {
        // Open without exclusive access it would pass, and we would then
        // take the card from under the program that uses it.
        result = {EBUSY, holderText(path, *holder), std::move(holder)};
    } else if (::ioctl(fd, TIOCGEXCL, &exclusive) != 0) {
        result = errno;
    } else if (exclusive) {
        // Someone holds it exclusively (root opens it anyway): not ours to take.
        result = {EBUSY, path + " is held exclusively by another program"};
    } else if (::ioctl(fd, TIOCEXCL) != 0) {
        result = errno;
    } else {
        // Our flag outlives the close while the pseudo-terminal's other side
        // lives; clearing it keeps the port free for whoever opens it next.
        ::ioctl(fd, TIOCNXCL);
    }
    ::close(fd);
    return result;
}

} // namespace korven::link
