/*
 * Opens a terminal device as a raw, non-blocking descriptor and does all waiting itself: reads
 * sleep in poll against a deadline, writes retry until everything is taken. A failed open leaves
 * the descriptor negative, which makes a write do nothing and a read return empty once its time is
 * up, so a test should check isOpen first.
 */
#include "cardsim/tests/LineClient.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace korven::cardsim::test {

LineClient::LineClient(const std::string& device) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    // Raw mode turns off echo, line buffering and CR/LF translation, which would alter the bytes
    // under test.
    termios tio {};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
    ::tcflush(fd_, TCIOFLUSH);
}

LineClient::~LineClient() {
    if (fd_ >= 0) ::close(fd_);
}

void LineClient::write(const std::string& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        else ::usleep(1000);
    }
}

std::string LineClient::readUntil(const std::string& until, std::chrono::milliseconds limit, int* reads) {
    std::string got;
    // Fixed once, so a slow trickle of bytes cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.find(until) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        if (p.revents & (POLLHUP | POLLERR)) break;
        char chunk[4096];
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n <= 0) break;
        // The whole chunk is kept, so the result may run past the awaited text.
        got.append(chunk, static_cast<size_t>(n));
        if (reads) ++*reads;
    }
    return got;
}

bool LineClient::waitHangUp(std::chrono::milliseconds limit) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) > 0 && (p.revents & (POLLHUP | POLLERR));
}

} // namespace korven::cardsim::test
