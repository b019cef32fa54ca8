/*
 * Checks how the program decides whether a terminal is its own. One test parses sample process
 * stat lines for the controlling terminal; the other opens a real pseudo-terminal and asks before
 * and after it becomes standard input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/OwnTerminal.h"

using namespace korven::platform;

namespace {

TEST(OwnTerminalTest, ControllingTerminalFromStat) {
    struct Row {
        const char* name;
        std::string stat;
        std::optional<dev_t> terminal;
    };
    // The terminal is the fifth value after the closing parenthesis of the command name, with the
    // major number from bit 8: 34819 = 136 * 256 + 3. The name may itself contain ")", so the last
    // one counts.
    const Row rows[] = {
        {"pts3", "4242 (bash) S 4241 4242 4242 34819 4242 4194304", makedev(136, 3)},
        {"ttyS0", "17 (agetty) S 1 17 17 1088 17", makedev(4, 64)},
        {"highMinor", "9 (x) S 1 9 9 1083392 9", makedev(136, 256)},  // minor 256 lives in bits 20+
        {"commWithBlanksAndParens", "77 (a b) c) S 1 77 77 34816 77", makedev(136, 0)},
        {"noTerminal", "5 (daemon) S 1 5 5 0 -1", std::nullopt},
        {"cutShort", "5 (daemon) S 1 5", std::nullopt},
        {"noComm", "garbage", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(controllingTerminalFromStat(row.stat), row.terminal) << row.name;
}

TEST(OwnTerminalTest, DevTtyAndStandardInputAreOwnButAnotherTerminalIsNot) {
    EXPECT_TRUE(isOwnTerminal(makedev(5, 0)));

    // O_NOCTTY keeps the new terminal from becoming the controlling one, which would make the
    // later "not ours" check fail.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slavePath = ptsname(master);
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(slave, &st), 0);
    EXPECT_FALSE(isOwnTerminal(st.st_rdev));

    // The same terminal as our standard input is ours.
    const int savedStdin = ::dup(STDIN_FILENO);
    ASSERT_GE(savedStdin, 0);
    ASSERT_EQ(::dup2(slave, STDIN_FILENO), STDIN_FILENO);
    // The answer is stored so that standard input is put back before anything is checked.
    const bool own = isOwnTerminal(st.st_rdev);
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    EXPECT_TRUE(own);
    ::close(slave);
    ::close(master);
}

} // namespace
