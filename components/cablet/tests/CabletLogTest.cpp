// The pure parts of the port component: the masking of secrets in the log.
// (Reply framing is the card link's, tested with it.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "components/cablet/PortLog.h"
#include "components/cablet/SecretMask.h"

namespace korven::cablet {
namespace {

// Each row gives a text and its masked form. The three stars stand for the whole argument list,
// whatever its length or number of values, and end at a CR or semicolon. Rows without a value
// after the equals sign, or with other commands, must come back unchanged.
TEST(SecretMask, HidesPinsPuksAndPasswords) {
    struct Row {
        const char* text;
        const char* masked;
    };
    const Row rows[] = {
        {"AT+CPIN=\"1234\"\r\n", "AT+CPIN=***\r\n"},
        {"at+cpin=12345678,\"0000\"\r", "at+cpin=***\r"},
        {"AT+CLCK=\"SC\",1,\"1234\"\r\n", "AT+CLCK=***\r\n"},
        {"AT+CPWD=\"SC\",\"1111\",\"2222\"\r\n", "AT+CPWD=***\r\n"},
        {"AT+CMEE=1;+CPIN=4321;+CSQ\r", "AT+CMEE=1;+CPIN=***;+CSQ\r"},
        {"AT+CPIN?\r\n\r\n+CPIN: READY\r\n", "AT+CPIN?\r\n\r\n+CPIN: READY\r\n"},
        {"AT+CPIN=\r", "AT+CPIN=\r"},
        {"AT+CPBR=1,10\r", "AT+CPBR=1,10\r"},
    };
    for (const auto& row : rows) EXPECT_EQ(maskSecrets(row.text), row.masked) << row.text;
}

TEST(PortLog, MasksASecretSplitAcrossReads) {
    char path[] = "/tmp/korven-portlog-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        // The log has to be destroyed before the file is read back, hence the inner scope.
        PortLog log;
        ASSERT_TRUE(log.open(path));
        log.sent("AT+CPIN=\"314159\"\r\n");
        // The command name itself is cut between reads, so the log must recognise it across the
        // joined pieces.
        log.received("AT+CP");
        log.received("IN=\"314");
        log.received("159\"\r\r\nOK\r\n");
        log.received("AT+CLCK=\"SC\",1,\"2718");  // unfinished when the log closes
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(path);
    // (secrets long enough not to turn up in a time stamp)
    for (const char* secret : {"314159", "\"2718"})
        EXPECT_EQ(text.str().find(secret), std::string::npos) << secret << "\n" << text.str();
    // One check for each direction, since the same secret was both sent and echoed back.
    EXPECT_NE(text.str().find(">> AT+CPIN=***\\r"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<< AT+CPIN=***\\r"), std::string::npos) << text.str();
    // This line had no end when the log closed; it must be written, but masked.
    EXPECT_NE(text.str().find("<< AT+CLCK=***"), std::string::npos) << text.str();
}

TEST(PortLog, APlantedSymbolicLinkIsNotWrittenThrough) {
    char folder[] = "/tmp/korven-portlog-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::filesystem::path dir = folder;
    std::ofstream(dir / "victim") << "precious";
    // The log is given the link's name, while the check at the end reads the target.
    std::filesystem::create_symlink(dir / "victim", dir / "port.log");
    {
        PortLog log;
        EXPECT_FALSE(log.open((dir / "port.log").string()));
        // Writing after a failed open must neither crash nor reach the target.
        log.event("line");
    }
    std::ifstream in(dir / "victim");
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(text.str(), "precious");
}

} // namespace
} // namespace korven::cablet
