// The card's port behaves as a real device's: the exclusive flag a host sets
// goes with the last host's close, also when the host was killed, and stays
// while another host still has the port open.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "cardhost/testkit/SimulatedCard.h"

using korven::cardsim::testkit::SimulatedCard;

namespace {

// The flag as a newcomer sees it (root opens a flagged port anyway).
int exclusiveFlag(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    int flag = -1;
    ::ioctl(fd, TIOCGEXCL, &flag);
    ::close(fd);
    return flag;
}

int flagWithin(const std::string& device, int wanted, std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    int flag = exclusiveFlag(device);
    while (flag != wanted && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        flag = exclusiveFlag(device);
    }
    return flag;
}

// A host that opens the port, marks it exclusive and waits to be killed.
pid_t exclusiveHost(const std::string& device) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        (void)!::write(ready[1], fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    const bool ok = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
    return ok ? pid : -1;
}

void kill9(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

TEST(CardsimExclusiveFlag, GoesWithTheLastCloseOfAKilledHost) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    const pid_t host = exclusiveHost(card.devicePath());
    ASSERT_GT(host, 0);
    EXPECT_EQ(exclusiveFlag(card.devicePath()), 1) << "a newcomer's open and close leave it";
    EXPECT_EQ(flagWithin(card.devicePath(), 0, std::chrono::milliseconds(300)), 1) << "still held";
    kill9(host);
    EXPECT_EQ(flagWithin(card.devicePath(), 0, std::chrono::seconds(2)), 0);
}

TEST(CardsimExclusiveFlag, StaysWhileAnotherHostHasThePortOpen) {
    SimulatedCard card;
    ASSERT_TRUE(card.started()) << card.error();
    const int other = ::open(card.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    const pid_t host = exclusiveHost(card.devicePath());
    ASSERT_GT(host, 0);
    kill9(host);
    EXPECT_EQ(flagWithin(card.devicePath(), 0, std::chrono::milliseconds(300)), 1);
    ::close(other);
    EXPECT_EQ(flagWithin(card.devicePath(), 0, std::chrono::seconds(2)), 0);
}
