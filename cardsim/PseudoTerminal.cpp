/*
 * Creates a pseudo-terminal pair in raw mode, with both ends non-blocking, and watches the slave
 * for hosts closing it. A failed step before the watch closes whatever was opened so far and
 * reports the step with its errno text.
 */
#include "cardsim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace korven::cardsim {

bool PseudoTerminal::open(std::string* why) {
    close();
    auto fail = [&](const char* step) {
        // Built before close(), which could change errno.
        if (why) *why = std::string(step) + ": " + std::strerror(errno);
        close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return fail("posix_openpt");
    if (::grantpt(master_) != 0) return fail("grantpt");
    if (::unlockpt(master_) != 0) return fail("unlockpt");
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
    slavePath_ = name;
    // With this descriptor held, the master does not see a hang-up when the last host closes the
    // port. O_NOCTTY keeps it from becoming the card's controlling terminal.
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (heldSlave_ < 0) return fail("open slave");
    // Raw mode, or the line discipline rewrites "\r" and echoes on its own.
    termios tio {};
    if (::tcgetattr(heldSlave_, &tio) != 0) return fail("tcgetattr");
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    if (::tcsetattr(heldSlave_, TCSANOW, &tio) != 0) return fail("tcsetattr");
    int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
    // Without the watch the card still works; only a killed host's flag stays.
    hosts_.start(slavePath_, heldSlave_);
    return true;
}

void PseudoTerminal::close() {
    // The watch goes first because it uses heldSlave_ without owning it.
    hosts_.stop();
    if (heldSlave_ >= 0) ::close(heldSlave_);
    if (master_ >= 0) ::close(master_);
    heldSlave_ = master_ = -1;
    slavePath_.clear();
}

} // namespace korven::cardsim
