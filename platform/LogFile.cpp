#include "platform/LogFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korven::platform {
namespace {

int closeWith(int fd, int err) {
    ::close(fd);
    errno = err;
    return -1;
}

} // namespace

int openLogFile(const std::filesystem::path& path, LogAccess access, LogStart start) {
    const mode_t mode = access == LogAccess::Private ? 0600 : 0644;
    // Not O_TRUNC: the file is emptied only once it is known to be ours to
    // empty. O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return closeWith(fd, errno);
    if (!S_ISREG(st.st_mode)) return closeWith(fd, EINVAL);
    if (access == LogAccess::Private && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    if (start == LogStart::Empty && ::ftruncate(fd, 0) != 0) return closeWith(fd, errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace korven::platform
