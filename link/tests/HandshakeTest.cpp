// The handshake's reply rules (captured replies) and its exchange over a
// scripted port.
#include <gtest/gtest.h>

#include "link/MmiHandshake.h"
#include "link/tests/FakePort.h"

namespace korven::link {
namespace {

// The scan looks for a complete OK before it looks for an error, so "Error" followed by an OK line
// counts as Ok. An OK without its line end is still Incomplete, which tells the caller to go on
// reading.
TEST(MmiReply, ScanOrder) {
    struct Row { const char* name; std::string reply; MmiScan expected; };
    const std::vector<Row> rows = {
        {"mmi ready", "\r\nver2,05\r\nMMI\r\nOK\r\n", MmiScan::MmiReady},
        {"plain ok", "\r\nOK\r\n", MmiScan::Ok},
        {"ok before error text", "Error\r\nOK\r\n", MmiScan::Ok},
        {"error", "\r\nERROR\r\n", MmiScan::Error},
        {"mixed-case error", "\r\nError\r\n", MmiScan::Error},
        {"half", "\r\nMM", MmiScan::Incomplete},
        {"ok without line end", "\r\nOK", MmiScan::Incomplete},
        {"cme is not an error here", "\r\n+CME ERR", MmiScan::Incomplete},
    };
    for (const auto& row : rows) EXPECT_EQ(scanMmiReply(row.reply), row.expected) << row.name;
}

// A comma separates the version from the SIM mask, and the count is the number of bits set: 5 is
// binary 101 and gives 2, while 8 gives 1. Mask 0 still counts as one SIM. Masks run from 0 to 15,
// so 16 is refused. The colon form "ver1:01" has no mask and gives version 101.
TEST(MmiReply, VersionParse) {
    struct Row { const char* reply; MmiVersionParse result; int version, mask, count; };
    const std::vector<Row> rows = {
        {"ver2,05\r\nMMI\r\nOK\r\n", MmiVersionParse::Parsed, 2, 5, 2},
        {"ver1:01\r\nMMI\r\nOK\r\n", MmiVersionParse::Parsed, 101, 0, 1},
        {"ver1,03\r\nMMI\r\nOK\r\n", MmiVersionParse::Parsed, 1, 3, 2},
        {"ver2,00\r\nMMI\r\nOK\r\n", MmiVersionParse::Parsed, 2, 0, 1},
        {"ver2,15\r\nMMI\r\nOK\r\n", MmiVersionParse::Parsed, 2, 15, 4},
        {"ver2,8\r\nMMI\r\nOK\r\n", MmiVersionParse::Parsed, 2, 8, 1},
        {"ver3,01\r\nMMI\r\nOK\r\n", MmiVersionParse::Invalid, 0, 0, 0},
        {"ver2,16\r\nMMI\r\nOK\r\n", MmiVersionParse::Invalid, 0, 0, 0},
        {"ver2,-1\r\nMMI\r\nOK\r\n", MmiVersionParse::Invalid, 0, 0, 0},
        {"ver", MmiVersionParse::Invalid, 0, 0, 0},
        {"MMI\r\nOK\r\n", MmiVersionParse::NoVersion, 0, 0, 0},
    };
    for (const auto& row : rows) {
        // Starting from 7 shows whether a refused reply has touched the version.
        MmiVersion v{7, 7, 7};
        EXPECT_EQ(parseMmiVersion(row.reply, v), row.result) << row.reply;
        if (row.result == MmiVersionParse::Parsed) {
            EXPECT_EQ(v.version, row.version) << row.reply;
            EXPECT_EQ(v.simMask, row.mask) << row.reply;
            EXPECT_EQ(v.simCount, row.count) << row.reply;
        } else {
            EXPECT_EQ(v.version, 7) << "values kept: " << row.reply;
        }
    }
}

// Slot n is bit n-1 of the mask, so slot 4 needs 8. Mask 0 stands for a single card in slot 1, and
// slots outside 1 to 4 are never available.
TEST(MmiReply, SimSlotAvailable) {
    struct Row { int mask, slot; bool expected; };
    const std::vector<Row> rows = {
        {0, 1, true}, {0, 2, false}, {2, 1, false}, {2, 2, true}, {15, 4, true},
        {15, 5, false}, {15, 0, false}, {0, 5, false}, {8, 4, true},
    };
    for (const auto& r : rows) EXPECT_EQ(isSimSlotAvailable(r.mask, r.slot), r.expected) << r.mask << "/" << r.slot;
}

struct HandshakeOnPort : ::testing::Test {
    test::FakePort port;
    CMmiHandshake handshake;
    void SetUp() override {
        // The handshake does not open the port itself, so the fixture marks it as open.
        port.opened = true;
        handshake.setPort(&port);
    }
};

TEST_F(HandshakeOnPort, ReplySplitOverReads) {
    // "MMI" is cut in the middle, so the answer is found only if the reads are joined before they
    // are scanned.
    port.replies = {{"AT##MMIREADY?\r\n", {"\r\nver2,05\r\nMM", "I\r\nOK\r\n"}}};
    EXPECT_EQ(handshake.checkReady(), 1);
    EXPECT_EQ(port.calls, std::vector<std::string>{"write AT##MMIREADY?\r\n"});
    EXPECT_EQ(handshake.mmiVersion(), 2);
    EXPECT_EQ(handshake.simMask(), 5);
    EXPECT_EQ(handshake.simCount(), 2);
}

TEST_F(HandshakeOnPort, FailuresKeepThePreviousValues) {
    // Sets version 1, mask 3 and two SIMs as the values that each row below must leave unchanged.
    port.replies = {{"AT##MMIREADY?\r\n", {"ver1,03\r\nMMI\r\nOK\r\n"}}};
    ASSERT_EQ(handshake.checkReady(), 1);

    // reads: after the one that finds the line quiet before the command.
    struct Row { const char* name; std::vector<std::string> chunks; int result, reads; };
    // Five silent reads are the limit: an answer in the fifth still counts, one in the sixth does
    // not. A reply without a version succeeds but changes no values. In the last row, 200
    // characters without an answer end the exchange before the OK is read.
    const std::vector<Row> rows = {
        {"silence: five reads", {}, 0, 5},
        {"error", {"\r\nERROR\r\n"}, 0, 1},
        {"bad version", {"ver3,01\r\nMMI\r\nOK\r\n"}, 0, 1},
        {"late answer after silence", {"", "", "", "", "\r\nMMI\r\nOK\r\n"}, 1, 5},
        {"too late", {"", "", "", "", "", "\r\nOK\r\n"}, 0, 5},
        {"no version: kept", {"MMI\r\nOK\r\n"}, 1, 1},
        {"full buffer ends the wait", {std::string(100, 'x'), std::string(100, 'y'), "OK\r\n"}, 0, 2},
    };
    for (const auto& row : rows) {
        port.replies = {{"AT##MMIREADY?\r\n", row.chunks}};
        // Rows that stop early leave chunks unread, and the next row would take them for its own
        // answer.
        port.chunks.clear();
        port.reads = 0;
        EXPECT_EQ(handshake.checkReady(), row.result) << row.name;
        // The read made before the command finds nothing, since the fake queues a reply only when
        // the line is written. Silence thus makes six reads in all, of which five count.
        EXPECT_EQ(port.reads - 1, row.reads) << row.name;
        EXPECT_EQ(handshake.mmiVersion(), 1) << row.name;
        EXPECT_EQ(handshake.simMask(), 3) << row.name;
        EXPECT_EQ(handshake.simCount(), 2) << row.name;
    }
}

TEST_F(HandshakeOnPort, ManyShortReadsWithinTheTimeAreNoFailure) {
    // A 9600-baud line brings the answer a few bytes per read: far more
    // than five reads, well within five times 200 ms.
    std::vector<std::string> bytes;
    // This makes 34 reads of one character each. The echoed command contains "MMI" too, and it
    // must not end the wait, or the version would be missed.
    for (char c : std::string("AT##MMIREADY?\r\r\nver2,05\r\nMMI\r\nOK\r\n")) bytes.emplace_back(1, c);
    port.replies = {{"AT##MMIREADY?\r\n", bytes}};
    EXPECT_EQ(handshake.checkReady(), 1);
    EXPECT_EQ(handshake.mmiVersion(), 2);
}

TEST_F(HandshakeOnPort, ClosedOrMissingPortFailsAtOnce) {
    port.opened = false;
    EXPECT_EQ(handshake.checkReady(), 0);
    EXPECT_EQ(handshake.exchange("AT\r\n"), 0);
    // Nothing was written or even recorded: the port is checked before the exchange starts. A
    // handshake without a port fails in the same way.
    EXPECT_TRUE(port.calls.empty());
    handshake.clearPort();
    EXPECT_EQ(handshake.checkReady(), 0);
}

TEST_F(HandshakeOnPort, ReinitialiseSendsItsLinesInOrder) {
    port.replies = {{"AT+SIND=0\r\n", {"\r\nOK\r\n"}}, {"ATE0\r\n", {"ATE0\r\r\nOK\r\n"}},
                    {"AT##MMIREADY?\r\n", {"\r\nver1:01\r\nMMI\r\nOK\r\n"}}};
    EXPECT_EQ(handshake.reinitialise(), 1);
    EXPECT_EQ(port.written, (std::vector<std::string>{"AT+SIND=0\r\n", "ATE0\r\n", "AT##MMIREADY?\r\n"}));
    EXPECT_EQ(handshake.mmiVersion(), 101);

    port.written.clear();
    // The first line is now refused, and the two that would follow must not be sent.
    port.replies = {{"AT+SIND=0\r\n", {"\r\nERROR\r\n"}}};
    EXPECT_EQ(handshake.reinitialise(), 0);
    EXPECT_EQ(port.written, (std::vector<std::string>{"AT+SIND=0\r\n"}));
}

} // namespace
} // namespace korven::link
