// The simulated card's phonebook as a standard client sees it: each row is
// a command line and the card's whole answer (AT+CMEE=1, no echo).
#include <gtest/gtest.h>

#include "grouplex/tests/CardCorePort.h"

using korven::testing::CardCorePort;

namespace {

// Sends one line and collects the answer until a read fails or brings no bytes. Answers longer
// than the 256-byte buffer are joined over several reads.
std::string talk(CardCorePort& port, const std::string& line) {
    port.write(line.data(), static_cast<int>(line.size()), 0);
    std::string reply;
    char buffer[256];
    int n = 0;
    while (port.read(buffer, sizeof buffer, &n, 0) && n > 0) reply.append(buffer, static_cast<std::size_t>(n));
    return reply;
}

// The reply is compared byte for byte, CR LF pairs included.
struct Row {
    const char* command;
    const char* reply;
};

// All rows of one call share a port, so the storage, character set and entries left by one row
// hold for the next, and their order matters. AT+CMEE=1 goes first to get numbered errors. SIM1
// has two slots and names of at most four characters, so a few short rows reach both limits.
void run(const char* mmiText, std::initializer_list<Row> rows) {
    CardCorePort port({{"card", {{"mmiText", mmiText}}},
                       {"phonebook",
                        {{"me", {{"capacity", 5}, {"entries", {{{"index", 2}, {"name", "张三"}, {"office", "+861"}}}}}},
                         {"sim1", {{"capacity", 2}, {"nameLength", 4}, {"entries", {{{"index", 1}, {"name", "Bo\"b"}, {"number", "555"}}}}}},
                         {"sim2", {{"capacity", 2}}}}}},
                      false);
    talk(port, "AT+CMEE=1\r\n");
    for (const auto& row : rows) EXPECT_EQ(talk(port, std::string(row.command) + "\r\n"), row.reply) << row.command;
}

// A range skips empty slots, but asking for one empty slot gives 22, and an index outside 1 to 5
// gives 21. After the switch to "sm", a write with no index takes free slot 2, and type 145 turns
// "12" into "+12". The next such write finds the SIM full (20). Five characters break the name
// limit (24), three hex digits are no whole UCS2 unit (25), and "-" is no dial character (27).
// AT+CPBW=1 with nothing after it deletes slot 1, so reading it then gives 22.
TEST(PhonebookFamily, AnswersStandardClients) {
    run("ver2,01",
        {{"AT+CPBS=?", "\r\n+CPBS: (\"ME\",\"SM\")\r\n\r\nOK\r\n"},
         {"AT+CPBS?", "\r\n+CPBS: \"ME\",1,5\r\n\r\nOK\r\n"},
         {"AT+CPBR=?", "\r\n+CPBR: (1-5),40,30\r\n\r\nOK\r\n"},
         {"AT+CPBR=2", "\r\n+CPBR: 2,\"+861\",145,\"??\"\r\n\r\nOK\r\n"},  // GSM set: no Chinese
         {"AT+CSCS=\"UCS2\"", "\r\nOK\r\n"},
         {"AT+CPBR=1,5", "\r\n+CPBR: 2,\"+861\",145,\"5F204E09\"\r\n\r\nOK\r\n"},
         {"AT+CPBR=1", "\r\n+CME ERROR: 22\r\n"},
         {"AT+CPBR=6", "\r\n+CME ERROR: 21\r\n"},
         {"AT+CPBR=0,2", "\r\n+CME ERROR: 21\r\n"},
         {"at+cpbs=\"sm\"", "\r\nOK\r\n"},
         {"AT+CPBR=1,2", "\r\n+CPBR: 1,\"555\",129,\"0042006F00220062\"\r\n\r\nOK\r\n"},
         {"AT+CPBW=,\"12\",145,\"00410042\"", "\r\n+CPBW: 2\r\n\r\nOK\r\n"},
         {"AT+CPBR=2", "\r\n+CPBR: 2,\"+12\",145,\"00410042\"\r\n\r\nOK\r\n"},
         {"AT+CPBW=,\"1\",129,\"0041\"", "\r\n+CME ERROR: 20\r\n"},
         {"AT+CPBW=1,\"1\",129,\"00410041004100410041\"", "\r\n+CME ERROR: 24\r\n"},
         {"AT+CPBW=1,\"1\",129,\"004\"", "\r\n+CME ERROR: 25\r\n"},
         {"AT+CPBW=1,\"1-2\",129,\"0041\"", "\r\n+CME ERROR: 27\r\n"},
         {"AT+CPBW=1", "\r\nOK\r\n"},
         {"AT+CPBR=1", "\r\n+CME ERROR: 22\r\n"},
         {"AT+CPBS=\"XX\"", "\r\n+CME ERROR: 3\r\n"},
         {"AT+SSYS=1", "\r\n+CME ERROR: 10\r\n"},  // mask 01: no SIM2
         {"AT+CPBX", "\r\nERROR\r\n"},
         {"AT##MMI72", "\r\nERROR\r\n"}});
}

// Bit 0 of the mask stands for slot 1 and bit 1 for slot 2. With mask 2 the card still starts on
// slot 1, so "SM" fails with 10 until AT+SSYS=1 moves to the second SIM.
TEST(PhonebookFamily, SimPresenceFollowsTheMask) {
    // Mask 0: the card has the one SIM of slot 1.
    run("ver2,00", {{"AT+CPBS=\"SM\"", "\r\nOK\r\n"}, {"AT+SSYS=1", "\r\n+CME ERROR: 10\r\n"}});
    // Mask 2: only slot 2.
    run("ver2,02", {{"AT+CPBS=\"SM\"", "\r\n+CME ERROR: 10\r\n"},
                    {"AT+SSYS=1", "\r\nOK\r\n"},
                    {"AT+CPBS=\"SM\"", "\r\nOK\r\n"},
                    {"AT+CPBS?", "\r\n+CPBS: \"SM\",0,2\r\n\r\nOK\r\n"},
                    {"AT+SSYS?", "\r\n+SSYS: 1\r\n\r\nOK\r\n"}});
}

} // namespace
