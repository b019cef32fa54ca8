/*
 * Drives the router through its factory and interface, with recording ports in place of real ones.
 * The ports write to one shared journal, so a test can check the port, the line, the reply time
 * and the order of calls across both. Most cases are table rows: one table for the lines, one for
 * the port choice and one for refused input. Tests that loop over rows clear the journal between
 * sends, because the checks expect exactly one entry or none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "contracts/IAtorix.h"
#include "atorix/tests/RecordingPort.h"
#include "platform/CodePage.h"

namespace korven::atorix::test {
namespace {

using namespace std::literals;

struct RouterFixture : ::testing::Test {
    // Declared before the ports because they keep a reference to it; members are built in this
    // order.
    std::vector<PortCall> journal;
    RecordingPort main{"main", journal};
    RecordingPort sub{"sub", journal};
    IAtorix* router = nullptr;

    void SetUp() override {
        // Fixes the conversion page, so the expected bytes do not depend on the machine's own
        // setting.
        platform::setAnsiCodePage(936);
        ASSERT_NE(CreateAtorix(&router), 0);
        ASSERT_NE(router, nullptr);
    }
    void TearDown() override {
        // Release deletes the router, so a test that releases it itself must set the pointer to
        // null first.
        if (router) router->release();
    }
    const char* send(int id, const std::u16string& param) {
        // The length comes from size(), not from a search for a zero, so text with an embedded
        // zero reaches the router whole.
        return router->send(id, 0, param.c_str(), static_cast<int>(param.size()));
    }
    const char* send(int id) { return router->send(id, 0, nullptr, 0); }
};

// What one send must hand to the port, with only a main port.
struct LineRow {
    const char* name;
    int id;
    std::u16string_view param;  // data() null: none
    std::string line;
    int timeoutMs;
    int raw;
};

class CatalogueLines : public RouterFixture, public ::testing::WithParamInterface<LineRow> {};

TEST_P(CatalogueLines, BuildsLineWithReplyTime) {
    const LineRow& row = GetParam();
    router->setPort(&main, 0);
    // A default view has null data and selects the send without a parameter. An empty literal
    // would have non-null data and take the other path.
    if (row.param.data())
        send(row.id, std::u16string(row.param));
    else
        send(row.id);
    // Stops the test here on a wrong count, since the lines below index the first entry.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].port, "main");
    EXPECT_EQ(journal[0].line, row.line);
    EXPECT_EQ(journal[0].timeoutMs, row.timeoutMs);
    EXPECT_EQ(journal[0].raw, row.raw);
}

// With only a main port, rows with reply time 0 land there too. The free-text rows alone expect
// raw 1, and they still get "\r\n" added: a parameter ending in "\r" gives "\r\r\n". Empty rows
// expect one call with an empty line and 500, not silence.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueLines,
    ::testing::Values(
        LineRow{"check", 0, {}, "AT\r\n", 0, 0},
        LineRow{"csq", 1, {}, "AT+CSQ\r\n", 0, 0},
        LineRow{"cced1", 3, {}, "AT+CCED=1,8\r\n", 300, 0},
        LineRow{"cced2", 4, {}, "AT+CCED=2,8\r\n", 500, 0},
        LineRow{"manualOperator", 5, u"\"46000\""sv, "AT+COPS=1,2,\"46000\"\r\n", 15000, 0},
        LineRow{"autoOperator", 6, {}, "AT+COPS=0\r\n", 15000, 0},
        LineRow{"networkList", 7, {}, "AT+COPS=?\r\n", 1, 0},
        LineRow{"dial", 8, u"12345"sv, "ATD12345\r\n", 1, 0},
        LineRow{"hangUp", 9, {}, "ATH\r\n", 500, 0},
        LineRow{"answer", 10, {}, "ATA\r\n", 1, 0},
        LineRow{"apn", 15, u"cmnet"sv, "AT+CGDCONT=2,\"IP\",\"cmnet\"\r\n", 500, 0},
        LineRow{"rate16", 16, u"3"sv, "AT+SPPSRATE=2,3\r\n", 500, 0},
        LineRow{"rate17", 17, u"3"sv, "AT+SPPSRATE=2,3\r\n", 0, 0},
        LineRow{"simLockQuery", 20, {}, "AT+CLCK=\"SC\",2\r\n", 0, 0},
        LineRow{"simLock", 22, u"1,\"1234\""sv, "AT+CLCK=\"SC\",1,\"1234\"\r\n", 500, 0},
        LineRow{"pinQuery", 25, {}, "AT+CPIN?\r\n", 500, 0},
        LineRow{"pin26", 26, u"1234"sv, "AT+CPIN=1234\r\n", 3000, 0},
        LineRow{"pin32", 32, u"1234"sv, "AT+CPIN=1234\r\n", 500, 0},
        LineRow{"uplmn", 37, u"1"sv, "AT+SPUPLMN=1\r\n", 600, 0},
        LineRow{"firmware", 58, {}, "AT+CGMR\r\n", 300, 0},
        LineRow{"dtmf", 61, u"5"sv, "AT+VTS=5\r\n", 0, 0},
        LineRow{"freeText", 62, u"AT+CMGS=20\r"sv, "AT+CMGS=20\r\r\n", 0, 1},
        LineRow{"freeTextCtrlZ", 62, u"0011\x1a"sv, "0011\x1a\r\n", 0, 1},
        LineRow{"dsp", 63, u"2"sv, "AT+SPDSP=2\r\n", 500, 0},
        LineRow{"funQuery", 64, {}, "AT+CFUN?\r\n", 300, 0},
        LineRow{"funOn", 65, {}, "AT+CFUN=1\r\n", 0, 0},
        LineRow{"empty11", 11, {}, "", 500, 0},
        LineRow{"empty12", 12, u"ignored"sv, "", 500, 0},
        LineRow{"beyond66", 66, {}, "", 500, 0},
        LineRow{"beyond1000", 1000, {}, "", 500, 0},
        LineRow{"constantIgnoresParam", 40, u"x\r\nATH"sv, "AT+CREG?\r\n", 0, 0},
        LineRow{"embeddedZeroCuts", 8, u"123\0;ATH"sv, "ATD123\r\n", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Which port gets an identifier once a second port is set.
struct PortRow {
    int id;
    const char* port;
};

// The rows cover both reasons for the second port: 0, 40, 62 and 17 have reply time 0, while 7, 8,
// 9 and 10 carry the flag. Identifier 5 shows that a long wait, 15000, stays on the main port.
TEST_F(RouterFixture, SecondPortTakesNotificationRepliesOnly) {
    // Setting the second port first checks that the later main port does not overwrite it.
    router->setPort(&sub, 1);
    router->setPort(&main, 0);
    const std::vector<PortRow> rows = {{0, "sub"}, {40, "sub"}, {25, "main"}, {7, "sub"}, {8, "sub"},
                                       {9, "sub"}, {10, "sub"}, {3, "main"},  {5, "main"}, {11, "main"},
                                       {66, "main"}, {62, "sub"}, {17, "sub"}, {16, "main"}};
    for (const auto& row : rows) {
        journal.clear();
        // The same parameter serves all rows: those that need one get it, and constant and empty
        // rows ignore it.
        send(row.id, u"1");
        ASSERT_EQ(journal.size(), 1u) << "id " << row.id;
        EXPECT_EQ(journal[0].port, row.port) << "id " << row.id;
    }
}

TEST_F(RouterFixture, WithoutSecondPortEverythingGoesToMain) {
    router->setPort(&main, 0);
    for (int id : {0, 7, 8, 9, 10, 40, 62}) {
        journal.clear();
        send(id, u"1");
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].port, "main") << "id " << id;
    }
    // A main port replaced later is followed by the second-port choice too.
    RecordingPort other{"other", journal};
    // The local port is destroyed before TearDown runs, which works because releasing the router
    // does not call its ports.
    router->setPort(&other, 0);
    journal.clear();
    send(7);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].port, "other");
}

TEST_F(RouterFixture, ReturnsWhatThePortReturned) {
    router->setPort(&main, 0);
    static const char kReply[] = "\r\n+CPIN: READY\r\n\r\nOK\r\n";
    main.reply = kReply;
    // Compares addresses, not text: the router must pass on the port's pointer unchanged.
    EXPECT_EQ(send(25), kReply);
    main.reply = nullptr;
    EXPECT_EQ(send(0), nullptr);
}

// Each entry is checked by port name joined with operation, so "subnotify" before "mainnotify"
// proves both the target and the order.
TEST_F(RouterFixture, NotificationAndStopReachSecondPortFirst) {
    router->setPort(&sub, 1);
    router->setPort(&main, 0);
    EXPECT_EQ(router->setNotification(nullptr, 0, 0, 1226), 1);
    EXPECT_EQ(router->stop(), 1);
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0].port + journal[0].op, "subnotify");
    EXPECT_EQ(journal[0].message, 1226u);
    EXPECT_EQ(journal[1].port + journal[1].op, "mainnotify");
    EXPECT_EQ(journal[1].message, 1226u);
    EXPECT_EQ(journal[2].port + journal[2].op, "substop");
    EXPECT_EQ(journal[3].port + journal[3].op, "mainstop");
}

// Guards the flag test in the router: without it, the mirrored pointer would give four entries
// instead of two.
TEST_F(RouterFixture, NotificationAndStopWithMainOnlyCallItOnce) {
    router->setPort(&main, 0);
    router->setNotification(nullptr, 0, 0, 1226);
    router->stop();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].port + journal[0].op, "mainnotify");
    EXPECT_EQ(journal[1].port + journal[1].op, "mainstop");
}

TEST_F(RouterFixture, WithoutPortsNothingIsCalled) {
    EXPECT_EQ(send(0), nullptr);
    EXPECT_EQ(router->setNotification(nullptr, 0, 0, 1226), 1);
    EXPECT_EQ(router->stop(), 1);
    // A second port alone is not enough to send.
    router->setPort(&sub, 1);
    // Identifier 0 would go to the second port, yet the missing main port is checked first and the
    // send is refused.
    EXPECT_EQ(send(0), nullptr);
    EXPECT_TRUE(std::none_of(journal.begin(), journal.end(), [](const PortCall& c) { return c.op == "send"; }));
}

TEST_F(RouterFixture, ParameterIsConvertedToTheAnsiPage) {
    router->setPort(&main, 0);
    send(5, u"\"中国\"");
    ASSERT_EQ(journal.size(), 1u);
    // Each Chinese character becomes two bytes in page 936, so four UTF-16 units give six bytes
    // between the comma and the line end.
    EXPECT_EQ(journal[0].line, "AT+COPS=1,2,\"\xd6\xd0\xb9\xfa\"\r\n");
}

// Refused sends return null and reach no port.
struct RefusedRow {
    const char* name;
    int id;
    std::u16string param;
    bool nullParam = false;
};

TEST_F(RouterFixture, RefusesParametersThatCouldBreakOutOfTheLine) {
    router->setPort(&main, 0);
    // The last three rows meet different limits. 260 characters exceed 259 and are refused before
    // conversion; 255 digits pass that test but need 3 + 255 + 2 + 1 = 261 bytes; 128 wide
    // characters become 256 bytes and need 262.
    const std::vector<RefusedRow> rows = {
        {"carriageReturn", 8, u"123\rATH"},
        {"lineFeed", 26, u"1234\n"},
        {"ctrlZ", 15, u"cmnet\x1a"},
        {"escape", 61, u"\x1b" u"5"},
        {"breakAfterText", 5, u"\"46000\"\r\nAT+CFUN=0"},
        {"missingParameter", 8, u"", true},
        {"negativeId", -1, u""},
        {"paramOver259Chars", 62, std::u16string(260, u'1')},
        {"lineOver259Bytes", 8, std::u16string(255, u'1')},
        {"wideCharsOverflow", 8, std::u16string(128, u'中')},
    };
    for (const auto& row : rows) {
        const char* result = row.nullParam ? send(row.id) : send(row.id, row.param);
        EXPECT_EQ(result, nullptr) << row.name;
        EXPECT_TRUE(journal.empty()) << row.name;
        // Keeps a stray entry from one failing row from failing the rows after it.
        journal.clear();
    }
}

TEST_F(RouterFixture, LongestLineThatFitsIsSent) {
    router->setPort(&main, 0);
    // "ATD" + 254 + "\r\n" = 259 bytes, plus the terminating zero = 260.
    send(8, std::u16string(254, u'1'));
    // 127 two-byte characters: 3 + 254 + 2 bytes again.
    send(8, std::u16string(127, u'中'));
    // Both sends must arrive, which shows that the limit counts converted bytes: 254 digits and
    // 127 wide characters fill the buffer equally.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].line, "ATD" + std::string(254, '1') + "\r\n");
    EXPECT_EQ(journal[1].line.size(), 259u);
}

TEST_F(RouterFixture, ReleaseLeavesPortsAlone) {
    router->setPort(&main, 0);
    router->release();
    // Stops TearDown from releasing the deleted router again.
    router = nullptr;
    // The recording port logs its own release, so an empty journal shows the router left it alone.
    EXPECT_TRUE(journal.empty());
}

} // namespace
} // namespace korven::atorix::test
