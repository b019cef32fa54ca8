#include "link/PortProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace korven::link {

int probePortExclusive(const std::string& path) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return errno;
    if (!S_ISCHR(before.st_mode)) return ENOTTY;  // never open a file or a FIFO named as a port

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = 0;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        result = errno;
    } else if (!S_ISCHR(opened.st_mode) || !::isatty(fd)) {
        result = ENOTTY;
    } else if (::ioctl(fd, TIOCEXCL) != 0) {
        result = errno;
    } else {
        // A pseudo-terminal keeps the exclusive flag after close while its
        // other side lives; leaving it set would lock the port for the
        // program that opens it next.
        ::ioctl(fd, TIOCNXCL);
    }
    ::close(fd);
    return result;
}

} // namespace korven::link
