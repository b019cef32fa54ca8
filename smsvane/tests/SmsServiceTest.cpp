// The ISms object over a scripted port: what it sends, what it refuses to
// send, how replies end an exchange, and what it makes of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "smsvane/SmsService.h"
#include "smsvane/tests/ScriptedPort.h"

using namespace korven;
using namespace korven::sms;
using korven::sms::test::ScriptedPort;

namespace {

// The final result code carries a line end on both sides. The trailing one matters: the
// ok_without_line_end row below shows that a reply stopping at "OK" does not end an exchange.
constexpr const char* kOk = "\r\nOK\r\n";

// Shared by all the TEST_F suites through aliases. The port is declared before the service, and
// members are destroyed in reverse order, so release() runs while the port still exists. Keep that
// order when adding members.
struct ServiceFixture : ::testing::Test {
    ScriptedPort port;
    // The deleter calls release() instead of delete, the same way the tests that hold a raw
    // pointer give the object up. The lambda captures nothing, so it converts to the plain
    // function pointer in the type.
    std::unique_ptr<SmsService, void (*)(SmsService*)> sms{nullptr, [](SmsService* s) { s->release(); }};

    void SetUp() override {
        SmsSettings settings;
        // Several expectations rest on this 3: the count of empty reads on silence, and the read
        // count after which a port closes in FailuresSetTheListError. Changing it means recounting
        // both.
        settings.retryTimes = 3;
        sms.reset(new SmsService(settings));
        sms->setPort(&port);
    }
    int sent(const std::string& prefix) const {
        int n = 0;
        // compare() clamps to the length of w, so a write shorter than the prefix counts as
        // different. Each comparison adds 0 or 1.
        for (const auto& w : port.written) n += w.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

// Builds a record from zero-terminated strings. copy() writes no terminator, so the end of each
// string comes from the zero fill of r{}. At most 21 address and 161 text units are copied, while
// length counts the whole text in UTF-16 units.
SmsRecord message(const char16_t* to, const char16_t* text) {
    SmsRecord r{};
    std::u16string(to).copy(r.address, 21);
    const std::u16string t(text);
    t.copy(r.text, 161);
    r.length = static_cast<int>(t.size());
    return r;
}

using ExchangeEnd = ServiceFixture;

// Each row gets a fresh port, so unread chunks of one row cannot reach the next, while the service
// stays the same throughout. The rows pin down which replies end an exchange well, which end it
// badly, and that a result may arrive split at any of the places shown.
TEST_F(ExchangeEnd, ByReplyTable) {
    struct Row {
        const char* name;
        std::vector<std::string> chunks;
        int result;
    };
    const Row rows[] = {
        {"ok", {"\r\nOK\r\n"}, 1},
        {"ok_split_across_reads", {"\r\nO", "K", "\r", "\n"}, 1},
        {"prompt_alone", {"\r\n> "}, 1},
        {"plain_error", {"\r\nERROR\r\n"}, 0},
        {"cme_error_inside", {"\r\n+CME ERROR: 10\r\n"}, 0},
        {"error_split", {"\r\nER", "ROR\r\n"}, 0},
        {"mixed_case_error", {"\r\nError\r\n"}, 0},
        {"ok_without_line_end", {"\r\nOK"}, 0},
        {"silence", {}, 0},
    };
    for (const auto& row : rows) {
        ScriptedPort p;
        p.answer("AT\r\n", row.chunks);
        sms->setPort(&p);
        EXPECT_EQ(sms->checkConnection(), row.result) << row.name;
    }
    // Read once after the loop. The last rows are failures, so the code belongs to them; a row
    // that succeeds should not be put at the end.
    EXPECT_EQ(sms->lastError(), kSmsErrCheckConnection);
}

// Nothing is scripted for the port, so each read comes back empty. The exchange gives up after
// retryTimes of them, here 3, instead of waiting on.
TEST_F(ExchangeEnd, SilenceFailsAfterRetryTimesEmptyReads) {
    EXPECT_EQ(sms->checkConnection(), 0);
    EXPECT_EQ(port.emptyReadsWithTimeout, 3);
}

TEST_F(ExchangeEnd, NoPortOrClosedPortSendsNothing) {
    port.open_ = false;
    EXPECT_EQ(sms->checkConnection(), 0);
    EXPECT_TRUE(port.written.empty());
    // Without a port the operation still fails in the ordinary way: it returns 0 and records its
    // own error code, so callers need no separate check for a missing port.
    sms->setPort(nullptr);
    EXPECT_EQ(sms->disableEcho(), 0);
    EXPECT_EQ(sms->lastError(), kSmsErrDisableEcho);
}

using Storage = ServiceFixture;

// Storage 1 maps to "SM", and the command names it twice. Values outside the range are refused
// before anything is written, which the unchanged write count shows; returning 0 alone would not
// prove it.
TEST_F(Storage, SelectsOnlyWhatChangesAndRefusesOutOfRange) {
    port.answer("AT+CPMS=\"SM\"", {kOk});
    EXPECT_EQ(sms->selectStorage(1), 1);
    EXPECT_EQ(sms->selectStorage(1), 1);  // cached: nothing sent
    EXPECT_EQ(sent("AT+CPMS=\"SM\",\"SM\"\r\n"), 1);
    const std::size_t before = port.written.size();
    EXPECT_EQ(sms->selectStorage(5), 0);
    EXPECT_EQ(sms->selectStorage(-1), 0);
    EXPECT_EQ(port.written.size(), before);
    EXPECT_EQ(sms->lastError(), kSmsErrSelectStorage);
}

// Storage 0 has no fixed name. The service first asks what the card offers with AT+CPMS=? and then
// selects "BM" if that is listed, otherwise "ME".
TEST_F(Storage, CardMemoryIsMeUnlessTheCardOffersBm) {
    port.answer("AT+CPMS=?", {"\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n\r\nOK\r\n"});
    port.answer("AT+CPMS=\"ME\"", {kOk});
    EXPECT_EQ(sms->selectStorage(0), 1);
    EXPECT_EQ(port.written.back(), "AT+CPMS=\"ME\",\"ME\"\r\n");

    ScriptedPort bm;
    bm.answer("AT+CPMS=?", {"\r\n+CPMS: (\"BM\",\"SM\")\r\n\r\nOK\r\n"});
    bm.answer("AT+CPMS=\"", {kOk});
    sms->setPort(&bm);
    // Storage 2 is selected first so that going to 0 is a real change on this port. Otherwise a
    // remembered choice of 0 from the first port could satisfy the next call without a command.
    ASSERT_EQ(sms->selectStorage(2), 1);
    EXPECT_EQ(sms->selectStorage(0), 1);
    EXPECT_EQ(bm.written.back(), "AT+CPMS=\"BM\",\"BM\"\r\n");
}

// The reply gives used before total, while capacity() takes total first, so 3,50 must come back as
// used 3 and total 50. Starting both at -1 shows that they are really written.
TEST_F(Storage, CapacityReadsUsedAndTotal) {
    port.answer("AT+CPMS?", {"\r\n+CPMS: \"SM\",3,50,\"SM\",3,50,\"SM\",3,50\r\n\r\nOK\r\n"});
    int total = -1, used = -1;
    EXPECT_EQ(sms->capacity(&total, &used), 1);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(total, 50);
    ASSERT_NE(sms->capacityText(), nullptr);
    EXPECT_NE(std::string(sms->capacityText()).find("+CPMS:"), std::string::npos);
    // With the port gone nothing is asked, so there is no reply to show.
    port.open_ = false;
    EXPECT_EQ(sms->capacityText(), nullptr);

    ScriptedPort bad;
    // The total is missing after the 3. A half-read answer is not passed on: both outputs are set
    // to 0 and the call fails, although the reply ends in OK.
    bad.answer("AT+CPMS?", {"\r\n+CPMS: \"SM\",3\r\n\r\nOK\r\n"});
    sms->setPort(&bad);
    EXPECT_EQ(sms->capacity(&total, &used), 0);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(sms->lastError(), kSmsErrCapacity);
}

using Input = ServiceFixture;

// A successful call writes two commands in order, the number with AT+CSCA and then AT+CSAS. The
// number stands inside quotes in the first, so a character that could close them has to be
// refused.
TEST_F(Input, ServiceCentreTakesOnlyANumber) {
    port.answer("AT+CSCA=", {kOk});
    port.answer("AT+CSAS", {kOk});
    // The longest number accepted: a plus and 39 digits, 40 characters in all. One more digit
    // makes fortyOne, which heads the refused list below.
    const std::u16string forty = u"+" + std::u16string(39, u'1');
    EXPECT_EQ(sms->setServiceCentre(forty.c_str()), 1);
    EXPECT_EQ(port.written[0], "AT+CSCA=\"" + std::string("+") + std::string(39, '1') + "\"\r\n");
    EXPECT_EQ(port.written[1], "AT+CSAS\r\n");

    const std::size_t before = port.written.size();
    const std::u16string fortyOne = forty + u"1";
    // The refused values cover one character too many, nothing at all, a plus without digits, a
    // quote and line end that would start a second command, a space, a plus after the first digit,
    // and a null pointer.
    for (const char16_t* refused : {fortyOne.c_str(), u"", u"+", u"123\"\r\nAT+CFUN=0", u"12 34", u"1+2",
                                    static_cast<const char16_t*>(nullptr)})
        EXPECT_EQ(sms->setServiceCentre(refused), 0);
    EXPECT_EQ(port.written.size(), before);
    EXPECT_EQ(sms->lastError(), kSmsErrSetServiceCentre);
}

// The argument goes into the command unquoted, so a line end in it would begin another command.
// Length is limited too: "1234" is refused although it holds nothing but digits.
TEST_F(Input, LongMessageLinkTakesOnlyDigits) {
    port.answer("AT+CMMS=", {kOk});
    EXPECT_EQ(sms->holdLongMessageLink("1"), 1);
    EXPECT_EQ(port.written.back(), "AT+CMMS=1\r\n");
    for (const char* refused : {"", "1\r\nAT+CFUN=0", "a", "1234", static_cast<const char*>(nullptr)})
        EXPECT_EQ(sms->holdLongMessageLink(refused), 0);
    EXPECT_EQ(port.written.size(), 1u);
    EXPECT_EQ(sms->lastError(), 0);  // this operation keeps no error code
}

// Each call up to the check on port.written is refused by its arguments alone, so nothing may have
// been sent by then. For readOne that means a null record and also index 0 with a valid record.
TEST_F(Input, ModeAndSimRefuseValuesTheyDoNotKnow) {
    EXPECT_EQ(sms->setMode(2), 0);
    EXPECT_EQ(sms->lastError(), kSmsErrSetMode);
    EXPECT_EQ(sms->selectActiveSim(5), 0);
    EXPECT_EQ(sms->lastError(), kSmsErrSelectActiveSim);
    EXPECT_EQ(sms->readOne(0, nullptr), 0);
    SmsRecord r;
    EXPECT_EQ(sms->readOne(0, &r), 0);
    EXPECT_EQ(sms->lastError(), kSmsErrReadOne);
    EXPECT_TRUE(port.written.empty());
    port.answer("AT+SSYS=", {kOk});
    // The SIM number is one higher than the value on the wire: 2 is sent as AT+SSYS=1.
    EXPECT_EQ(sms->selectActiveSim(2), 1);
    EXPECT_EQ(port.written.back(), "AT+SSYS=1\r\n");
}

using Send = ServiceFixture;

// In PDU mode a send has two steps: the command with the length, then, after the prompt, the PDU
// closed by Ctrl-Z. The script answers the two writes separately, the second by the "00" that the
// PDU starts with.
TEST_F(Send, AnnouncesTheLengthThenSendsThePduWithCtrlZ) {
    port.answer("AT+CMGS=", {"\r\n> "});
    port.answer("00", {"\r\n+CMGS: 4\r\n\r\nOK\r\n"});
    SmsRecord r = message(u"+12345", u"abc");
    r.concatenated = 1;
    r.reference = 0;
    r.parts = 2;
    r.sequence = 1;
    EXPECT_EQ(sms->send(&r, 0), 1);
    ASSERT_EQ(port.written.size(), 2u);
    // The length leaves out the leading service centre octet. The PDU below has 21 octets, the
    // first being 00 for no service centre, so 20 is announced.
    EXPECT_EQ(port.written[0], "AT+CMGS=20\r\n");
    // Address 12345 is stored with swapped digits and an F as filler, 2143F5. The header
    // 050003000201 holds reference 0, 2 parts, part 1. Its 6 octets take 48 bits, padded to 7
    // septets; with three letters that gives the length 0a. The one padding bit also shifts the
    // text, so abc becomes c2e231 and not 61f118.
    EXPECT_EQ(port.written[1], "0051000591" "2143F5" "0000a7" "0a" "050003000201" "c2e231" "\x1A");
    // Two different numbers: nextFreeReference() moves on from the 0 used in the concatenation
    // header, while sentReference() is the 4 that the card returned in +CMGS.
    EXPECT_EQ(sms->nextFreeReference(), 1);
    EXPECT_EQ(sms->sentReference(), 4);
}

// A reference counts as used once its message went out. Here the exchange stops before the PDU, so
// 0 stays free for the next attempt and no sent reference is reported.
TEST_F(Send, PromptThatNeverComesFailsAndLeavesTheReferenceFree) {
    SmsRecord r = message(u"+12345", u"abc");
    r.concatenated = 1;
    r.parts = 2;
    r.sequence = 1;
    EXPECT_EQ(sms->send(&r, 0), 0);
    EXPECT_EQ(sms->lastError(), kSmsErrSend);
    EXPECT_EQ(port.written.size(), 1u);  // no PDU without the prompt
    EXPECT_EQ(sms->nextFreeReference(), 0);
    EXPECT_EQ(sms->sentReference(), -1);
}

// A scratch folder under the system's temporary folder, removed at the end.
struct ScratchFolder {
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart, so removing one does not touch another.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("smsvane-state-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    ScratchFolder() { std::filesystem::create_directories(path); }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    static inline int counter = 0;
};

// XDG_STATE_HOME pointed at a scratch folder while it lives.
struct ScratchStateHome {
    // Declared first, so the folder exists before the constructor body sets the variable. It is
    // removed after the destructor body has restored the variable.
    ScratchFolder dir;
    const char* before = std::getenv("XDG_STATE_HOME");
    // The value is copied at once because setenv may invalidate the pointer from getenv.
    // Afterwards the pointer serves just to tell an unset variable from an empty one, so that an
    // unset one is unset again.
    std::string saved = before ? before : "";
    ScratchStateHome() { setenv("XDG_STATE_HOME", dir.path.c_str(), 1); }
    ~ScratchStateHome() {
        if (before) setenv("XDG_STATE_HOME", saved.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
    }
};

// Each pass stands for one run of the program: a new service and a new port, with nothing but the
// file carried over. The file does not exist in the first pass, which starts at 0; the following
// passes must go on with 1 and 2.
TEST(References, LongMessagesTakeTurnsAcrossRuns) {
    ScratchFolder dir;
    const auto file = dir.path / "sms-reference";
    SmsSettings settings;
    settings.retryTimes = 2;
    std::vector<int> used;
    for (int run = 0; run < 3; ++run) {
        ScriptedPort port;
        port.answer("AT+CMGS=", {"\r\n> "});
        port.answer("00", {kOk});
        SmsService* sms = new SmsService(settings);
        sms->keepReferencesIn(file);
        sms->setPort(&port);
        // A single message carries no reference and moves nothing on.
        SmsRecord single = message(u"+12345", u"hi");
        ASSERT_EQ(sms->send(&single, 0), 1);
        // Asked after the single message was sent, so if that send had used up a reference, the
        // first entry in the list would be 1 instead of 0.
        const int reference = sms->nextFreeReference();
        SmsRecord part = message(u"+12345", u"abc");
        part.concatenated = 1;
        part.reference = reference;
        part.parts = 2;
        part.sequence = 1;
        ASSERT_EQ(sms->send(&part, 0), 1);
        used.push_back(reference);
        sms->release();
    }
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2}));
    // A file that holds something else is no reference; the run goes on.
    std::ofstream(file) << "-3\n";
    SmsService* sms = new SmsService(settings);
    sms->keepReferencesIn(file);
    EXPECT_EQ(sms->nextFreeReference(), 0);
    sms->release();
}

// The state folder variable is set before the object is made, since the factory has no parameter
// for the file. The file holds the next free reference itself, not the last one used: 41 is read
// back as 41.
TEST(References, FactoryKeepsThemInTheUserStateFolder) {
    ScratchStateHome home;
    std::filesystem::create_directories(home.dir.path / "korven");
    std::ofstream(home.dir.path / "korven" / "sms-reference") << "41\n";
    ISms* sms = nullptr;
    ASSERT_EQ(CreateSMS(&sms), 1);
    EXPECT_EQ(sms->nextFreeReference(), 41);
    sms->release();
}

// The record leaves ucs2 at 0, but the two characters have no GSM 7-bit form, so the send switches
// the coding by itself instead of replacing or dropping them.
TEST_F(Send, TextOutsideTheGsmAlphabetGoesAsUcs2) {
    port.answer("AT+CMGS=", {"\r\n> "});
    port.answer("00", {kOk});
    SmsRecord r = message(u"10086", u"\u4F60\u597D");  // 7-bit asked for
    EXPECT_EQ(sms->send(&r, 0), 1);
    // The address 10086 has no plus, so its type is 81 where the numbers with a plus get 91. The
    // coding octet is 08 for UCS2, and the length 04 counts octets, not characters: two characters
    // of two octets each.
    EXPECT_EQ(port.written[1], "0011000581" "0180F6" "0008a7" "04" "4f60597d" "\x1A");
    EXPECT_EQ(r.ucs2, 0);  // the caller's record is left as it was
    EXPECT_EQ(sms->sentReference(), -1);  // the card named none
}

TEST_F(Send, AddressThatIsNotANumberIsRefused) {
    SmsRecord r = message(u"12-34", u"abc");
    EXPECT_EQ(sms->send(&r, 0), 0);
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(sms->lastError(), kSmsErrSend);
}

// In text mode the address stands in quotes inside the command and the body ends at Ctrl-Z. Both
// are therefore places where message content could be read as part of the protocol.
TEST_F(Send, TextModeKeepsTheAddressAndBodyInsideTheirCommands) {
    port.answer("AT+CMGF=1", {kOk});
    port.answer("AT+CSMP=", {kOk});
    port.answer("AT+CMGS=\"", {"\r\n> "});
    port.answer("00", {kOk});
    ASSERT_EQ(sms->setMode(1), 1);
    SmsRecord bad = message(u"123\",1\r\nAT+CFUN=0", u"x");
    // The quote and line end in this address would finish the command and begin another. The write
    // count stays at 1, the earlier AT+CMGF=1, so not even the parameters were sent.
    EXPECT_EQ(sms->send(&bad, 1), 0);
    EXPECT_EQ(port.written.size(), 1u);
    // The literal is split because a hex escape takes all the hex digits that follow: "\x1Ab"
    // would be one character, 0x1AB, and not Ctrl-Z followed by b.
    SmsRecord r = message(u"+8613800138000", u"a\x1A" u"b");
    EXPECT_EQ(sms->send(&r, 3), 1);
    // Ctrl-Z is not GSM text: the body goes as UCS2 hex and cannot end early.
    EXPECT_EQ(port.written[1], "AT+CSMP=19,167,0,2\r\n");
    EXPECT_EQ(port.written[2], "AT+CMGS=\"+8613800138000\",3\r\n");
    // The Ctrl-Z of the text has become the four digits 001A, so the single raw 0x1A at the end is
    // the one that closes the message.
    EXPECT_EQ(port.written[3], "0061001A0062\x1A");
}

using Pending = ServiceFixture;

// An indication arriving in the middle of a reply belongs to neither "OK" nor an error, but it
// must not be lost. The second nextPending() finds the queue empty and sets the index to 0.
TEST_F(Pending, IndicationSeenDuringAnotherCommandIsQueuedOnce) {
    // Split inside the indication: it waits for its line end, then counts once.
    port.answer("AT\r\n", {"\r\n+CMTI: \"SM\",", "7\r\n", "\r\nOK\r\n"});
    EXPECT_EQ(sms->checkConnection(), 1);
    int index = 0;
    EXPECT_EQ(sms->nextPending(&index), 1);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(sms->nextPending(&index), 0);
    EXPECT_EQ(index, 0);
}

// nextPending() takes lines waiting at the port by itself, without a command before it. Two
// indications in one read come out one at a time, in the order they came.
TEST_F(Pending, PollTakesIndicationsInOrderAndDiscardEmptiesTheQueue) {
    port.pending("\r\n+CMTI: \"ME\",3\r\n\r\n+CMTI: \"ME\",4\r\n");
    int index = 0;
    EXPECT_EQ(sms->nextPending(&index), 1);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(sms->nextPending(&index), 1);
    EXPECT_EQ(index, 4);
    port.pending("\r\n+CMTI: \"ME\",5\r\n");
    sms->discardPending();
    port.answer("AT\r\n", {kOk});
    sms->checkConnection();  // the drain before it queues 5 again
    sms->discardPending();
    EXPECT_EQ(sms->nextPending(&index), 0);
}

using Read = ServiceFixture;

// A read yields either a full record or a zero-filled one. The announced length counts octets
// after the service centre part: in the first row 8 octets of service centre are followed by 28.
// The row announcing 99 has far fewer and is refused.
TEST_F(Read, ByReplyTable) {
    struct Row {
        const char* name;
        const char* reply;
        int result;
        const char16_t *address, *text;
        int statusReport;
    } rows[] = {
        {"deliver", "\r\n+CMGR: 1,,28\r\n07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37\r\n\r\nOK\r\n",
         1, u"27838890001", u"hellohello", 0},
        // As phones store a delivery report: message type 10, not a DELIVER.
        {"status_report", "\r\n+CMGR: 3,,29\r\n07916164260220F006450B911634092142F46220806125054062208061252540000"
                          "7000000\r\n\r\nOK\r\n", 1, u"+61439012244", u"00", 1},
        {"no_cmgr_line", "\r\nOK\r\n", 0, u"", u"", 0},
        {"lengths_do_not_fit", "\r\n+CMGR: 1,,99\r\n0011000581\r\n\r\nOK\r\n", 0, u"", u"", 0},
    };
    for (const Row& row : rows) {
        ScriptedPort p;
        p.answer("AT+CMGR=4", {row.reply});
        sms->setPort(&p);
        SmsRecord r;
        r.status = 99;
        EXPECT_EQ(sms->readOne(4, &r), row.result) << row.name;
        EXPECT_EQ(std::u16string(r.address), row.address) << row.name;
        EXPECT_EQ(std::u16string(r.text), row.text) << row.name;
        EXPECT_EQ(r.statusReport, row.statusReport) << row.name;
        // The index is the slot that was asked for, 4, and not a number from the reply, whose
        // first field is 1 or 3 here. After a failed read it is 0.
        EXPECT_EQ(r.index, row.result ? 4 : 0) << row.name;
        if (!row.result) {
            EXPECT_EQ(sms->lastError(), kSmsErrReadOne) << row.name;
        }
    }
}

using List = ServiceFixture;

// Says that 3 of 10 slots are used. listAll() asks for the capacity first, so the list tests
// script a nonzero count to get as far as the list command.
const char* kCpms3 = "\r\n+CPMS: \"SM\",3,10,\"SM\",3,10,\"SM\",3,10\r\n\r\nOK\r\n";

// The capacity answer alone settles this case: 0 used means success with a count of 0, so a list
// command would have nothing to fetch.
TEST_F(List, EmptyStorageSendsNoListCommand) {
    port.answer("AT+CPMS?", {"\r\n+CPMS: \"SM\",0,10,\"SM\",0,10,\"SM\",0,10\r\n\r\nOK\r\n"});
    int count = -1;
    EXPECT_EQ(sms->listAll(&count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sent("AT+CMGL"), 0);
}

// The card says it holds messages and answers the list with lines that are
// no entry: that is a failure, never an empty list.
TEST_F(List, AReplyThatParsesAsNothingFails) {
    // One reply is plain noise, the other looks like the start of a PDU without its +CMGL line.
    // Both end in OK, so a correct final result is not enough for success.
    for (const char* reply : {"\r\nGARBAGE 12,ab\r\n\r\nOK\r\n", "\r\n0791AB\r\n\r\nOK\r\n"}) {
        ScriptedPort p;
        p.answer("AT+CPMS?", {kCpms3});
        p.answer("AT+CMGL=4", {reply});
        sms->setPort(&p);
        int count = -1;
        EXPECT_EQ(sms->listAll(&count), 0) << reply;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(sms->lastError(), kSmsErrListAll);
    }
}

// The chunks break inside the hex of a PDU, so lines have to be put together before they are
// parsed. The three entries are a message with a service centre, one without, and a short entry
// that has no PDU line.
TEST_F(List, MessagesAndAStatusReportEntryInPieces) {
    port.answer("AT+CPMS?", {kCpms3});
    port.answer("AT+CMGL=4", {"\r\n+CMGL: 1,1,,28\r\n07917283010010F5040BC87238880900F1000099309251",
                              "6195800AE8329BFD4697D9EC37\r\n+CMGL: 2,0,,15\r\n0011000581",
                              "0180F6000800044F60597D\r\n+CMGL: 3,1,0\r\n\r\nOK\r\n"});
    ASSERT_EQ(sms->selectStorage(2), 0);  // no answer scripted: storage stays unselected
    int count = 0;
    ASSERT_EQ(sms->listAll(&count), 1);
    ASSERT_EQ(count, 3);
    const SmsRecord* first = sms->recordAt(0);
    EXPECT_EQ(std::u16string(first->text), u"hellohello");
    EXPECT_EQ(first->index, 1);
    EXPECT_EQ(first->status, 1);
    EXPECT_EQ(first->hasSmsc, 1);
    EXPECT_EQ(std::u16string(sms->recordAt(1)->text), u"\u4F60\u597D");
    EXPECT_EQ(sms->recordAt(1)->status, 0);
    const SmsRecord* report = sms->recordAt(2);
    EXPECT_EQ(report->statusReport, 1);
    // The third entry, "3,1,0", carries just index, status and a report value. That last 0 becomes
    // the text, as one digit, where a report decoded from a PDU gives two.
    EXPECT_EQ(std::u16string(report->text), u"0");
    EXPECT_EQ(report->index, 3);
    EXPECT_EQ(sms->recordAt(3), nullptr);  // records are made for the entries that came, no more
}

// The limit is the total and not the used count: used says 1, yet two records are kept. Entries
// past the limit are dropped without failing the list.
TEST_F(List, MoreEntriesThanSlotsKeepsTheFirst) {
    // used 1, total 2: two slots for a reply of four entries.
    port.answer("AT+CPMS?", {"\r\n+CPMS: \"ME\",1,2,\"ME\",1,2,\"ME\",1,2\r\n\r\nOK\r\n"});
    std::string reply = "\r\n";
    // Each PDU has 15 octets, 14 without the leading 00, which matches the announced 14. The
    // literals are joined by the compiler; the splits just mark the address, the coding fields and
    // the text.
    for (int i = 1; i <= 4; ++i) reply += "+CMGL: " + std::to_string(i) + ",1,,14\r\n0011000591" "2143F5" "000000" "03" "61f118\r\n";
    port.answer("AT+CMGL=4", {reply + "\r\nOK\r\n"});
    int count = 0;
    ASSERT_EQ(sms->listAll(&count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(sms->recordAt(1)->index, 2);
    EXPECT_EQ(std::u16string(sms->recordAt(1)->text), u"abc");
}

// The rows cover an error after a first entry, a missing final result, a malformed entry line and
// a port that closes in mid-list. In each case entries already received are not reported: count
// must be 0. A closeAfterReads of -1 leaves the port open.
TEST_F(List, FailuresSetTheListError) {
    struct Row {
        const char* name;
        std::vector<std::string> chunks;
        int closeAfterReads;
    };
    const Row rows[] = {
        {"error_reply", {"\r\n+CMGL: 1,1,,14\r\n", "\r\n+CMS ERROR: 500\r\n"}, -1},
        {"no_final_result", {"\r\n+CMGL: 1,1,,14\r\n"}, -1},
        {"entry_without_comma", {"\r\n+CMGL: 1\r\n\r\nOK\r\n"}, -1},
        // capacity (3 drain reads + 1) and list drain (3) and one chunk: the 9th read finds it closed
        {"port_closes_midway", {"\r\n+CMGL: 1,1,,14\r\n", "0011"}, 8},
    };
    for (const auto& row : rows) {
        ScriptedPort p;
        p.answer("AT+CPMS?", {kCpms3});
        p.answer("AT+CMGL=4", row.chunks);
        sms->setPort(&p);
        // Shows that the port answers before the failure is set up, so the failure below comes
        // from the listing. It also shows that both output pointers may be null.
        ASSERT_EQ(sms->capacity(nullptr, nullptr), 1) << row.name;
        if (row.closeAfterReads >= 0) p.closeAfterReads(row.closeAfterReads);
        int count = -1;
        EXPECT_EQ(sms->listAll(&count), 0) << row.name;
        EXPECT_EQ(count, 0) << row.name;
        EXPECT_EQ(sms->lastError(), kSmsErrListAll) << row.name;
    }
}

TEST_F(List, AReplyThatIsNotTheListsFailsInsteadOfListingNothing) {
    // The card is one reply behind: the list command gets the capacity answer.
    port.answer("AT+CPMS?", {kCpms3});
    port.answer("AT+CMGL=4", {kCpms3});
    int count = -1;
    EXPECT_EQ(sms->listAll(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sms->lastError(), kSmsErrListAll);
}

// The card claims a million messages but sends one. The claim is an upper bound: fewer entries
// than claimed are no failure, and no records exist beyond those received.
TEST_F(List, ClaimedCountsOnlyBoundWhatIsKept) {
    port.answer("AT+CPMS?", {"\r\n+CPMS: \"SM\",1000000,1000000,\"SM\",1000000,1000000\r\n\r\nOK\r\n"});
    port.answer("AT+CMGL=4", {"\r\n+CMGL: 1,1,,14\r\n00110005912143F500000003" "61f118\r\n\r\nOK\r\n"});
    int count = 0;
    ASSERT_EQ(sms->listAll(&count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sms->recordAt(1), nullptr);
}

TEST_F(List, UnsolicitedLinesDuringTheListGoBackToThePort) {
    port.answer("AT+CPMS?", {kCpms3});
    port.answer("AT+CMGL=4", {"\r\n+CMGL: 1,1,,14\r\n0011000591", "2143F500000003" "61f118\r\n\r\nRING\r\n",
                              "\r\n+CSQ: 20,99\r\n\r\n+CMTI: \"SM\",4\r\n\r\nOK\r\n"});
    int count = 0;
    ASSERT_EQ(sms->listAll(&count), 1);
    EXPECT_EQ(count, 1);
    // The lines return in their original order with their line ends. The entry, its PDU and the
    // final OK are missing because the list used them up.
    EXPECT_EQ(port.handedBack, "\r\nRING\r\n\r\n+CSQ: 20,99\r\n\r\n+CMTI: \"SM\",4\r\n");
    int index = 0;
    EXPECT_EQ(sms->nextPending(&index), 1);  // and the indication is queued too
    EXPECT_EQ(index, 4);
}

// A body line that reads ERROR or OK looks exactly like a final result. What tells them apart is
// what follows: another +CMGL line means it was a body, so the list must go on until the OK after
// the third message.
TEST_F(List, TextBodiesReadingOkOrErrorAreMessages) {
    port.answer("AT+CMGF=1", {kOk});
    port.answer("AT+CPMS?", {kCpms3});
    port.answer("AT+CMGL=\"ALL\"",
                {"\r\n+CMGL: 1,0,\"REC READ\",\"+8613800000001\",\"24/01/02,10:00:00+32\"\r\nERROR\r\n"
                 "+CMGL: 2,0,\"REC READ\",\"+8613800000002\",\"24/01/02,10:01:00+32\"\r\nOK\r\n"
                 "+CMGL: 3,0,\"REC READ\",\"+8613800000003\",\"24/01/02,10:02:00+32\"\r\nlast\r\n\r\nOK\r\n"});
    ASSERT_EQ(sms->setMode(1), 1);
    int count = 0;
    ASSERT_EQ(sms->listAll(&count), 1);
    EXPECT_EQ(count, 3);
}

using Unsolicited = ServiceFixture;

TEST_F(Unsolicited, DeliverLine) {
    SmsRecord r;
    // A value the parser must overwrite: even when the line is of another kind, the caller gets a
    // cleared record and no leftovers from an earlier message.
    r.index = 99;
    EXPECT_EQ(sms->parseDeliver("\r\n+CSQ: 20,99\r\n", &r), 0);
    EXPECT_EQ(r.index, 0);  // zero-filled all the same
    const char* line = "\r\n+CMT: ,24\r\n0891683108200505F0040D91683112345678F9000832105121430523044F60597D\r\n";
    ASSERT_EQ(sms->parseDeliver(line, &r), 1);
    EXPECT_EQ(std::u16string(r.address), u"+8613214365879");
    EXPECT_EQ(std::u16string(r.text), u"\u4F60\u597D");
    // A line whose PDU does not decode is not a message.
    EXPECT_EQ(sms->parseDeliver("+CMT: ,99\r\n00\r\n", &r), 0);
    EXPECT_EQ(r.address[0], u'\0');
    EXPECT_EQ(sms->parseDeliver("+CMT: ,24\r\n\r\n", &r), 0);
}

TEST_F(Unsolicited, StatusReportLineWithAShortServiceCentre) {
    SmsRecord r;
    EXPECT_EQ(sms->parseStatusReport("\r\n+CMT: ,3\r\n", &r), 0);
    const char* line = "\r\n+CDS: 25\r\n069168310820F5060D0D91683112345678F9321051214305233210512153052300\r\n";
    ASSERT_EQ(sms->parseStatusReport(line, &r), 1);
    EXPECT_EQ(std::u16string(r.address), u"+8613214365879");
    // The PDU holds two times, 12:34:50 when the service centre took the message and 12:35:50 when
    // it was delivered. The record takes the second one.
    EXPECT_EQ(std::u16string(r.timestamp), u"23-01-15(12:35:50)");
    EXPECT_EQ(std::u16string(r.text), u"00");
    EXPECT_EQ(r.reference, 13);  // TP-MR
    // A "+CDS:" whose PDU is cut short or is no report fills nothing.
    EXPECT_EQ(sms->parseStatusReport("+CDS: 25\r\n069168310820F5060D0D9168\r\n", &r), 0);
    // This PDU is well formed but its type bits are 00, a received message. The "+CDS:" in front
    // does not decide the kind; the PDU does.
    EXPECT_EQ(sms->parseStatusReport("+CDS: 18\r\n00040481213B0000321051214305230361F118\r\n", &r), 0);
    EXPECT_EQ(r.text[0], u'\0');
}

TEST(SmsLogFile, FailureLinesAreUtf16WithoutByteOrderMark) {
    const auto path = std::filesystem::temp_directory_path() / ("smsvane-log-" + std::to_string(::getpid()) + ".log");
    SmsSettings settings;
    settings.retryTimes = 1;
    auto* sms = new SmsService(settings);
    const std::u16string name = path.u16string();
    sms->setLogFile(name.c_str());
    EXPECT_EQ(sms->checkConnection(), 0);  // no port
    // Closed before the file is read back, so that the line is complete on disk.
    sms->closeLog();
    sms->release();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    // Joins two bytes, low byte first. The casts to unsigned char keep bytes above 0x7F from being
    // sign-extended. A byte order mark would appear as an extra first character and fail the
    // comparison.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    EXPECT_EQ(text, u"!! CheckConnection Fail !!\r\n");
    std::filesystem::remove(path);
}

// The key is written in small letters and the lines end in CR LF; both must be accepted. Keys that
// are absent keep their defaults, 5000 and 200 here, and a missing file gives defaults throughout.
TEST(SmsSettingsFile, ReadsTheSmsSectionWithDefaults) {
    const auto path = std::filesystem::temp_directory_path() / ("smsvane-timeout-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(path) << "[sms]\r\nretrytimes=4\r\nReadAllTimeout=900\r\n";
    const SmsSettings s = readSmsSettings(path);
    EXPECT_EQ(s.retryTimes, 4);
    EXPECT_EQ(s.readAllTimeout, 900);
    EXPECT_EQ(s.readOneTimeout, 5000);
    EXPECT_EQ(s.getIncomingTimeout, 200);
    std::filesystem::remove(path);
    EXPECT_EQ(readSmsSettings(path).retryTimes, 10);
}

TEST(Factory, MakesAnObjectAndRefusesNull) {
    ScratchStateHome home;  // no reference kept from earlier runs
    EXPECT_EQ(CreateSMS(nullptr), 0);
    ISms* sms = nullptr;
    ASSERT_EQ(CreateSMS(&sms), 1);
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->nextFreeReference(), 0);
    sms->release();
}

// The log path is a link to a file with content of its own. The failed check gives the service a
// line to log, and the linked file must still hold exactly its old text.
TEST(SmsLogFile, APlantedSymbolicLinkIsNotWrittenThrough) {
    const auto dir = std::filesystem::temp_directory_path() / ("smsvane-link-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "victim") << "precious";
    std::filesystem::create_symlink(dir / "victim", dir / "sms.log");
    SmsSettings settings;
    settings.retryTimes = 1;
    auto* sms = new SmsService(settings);
    sms->setLogFile((dir / "sms.log").u16string().c_str());
    EXPECT_EQ(sms->checkConnection(), 0);  // a failure line to write
    sms->closeLog();
    sms->release();
    std::ifstream in(dir / "victim", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cleaned up before the check, after the content has been read into bytes, so a failing check
    // leaves no folder behind.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(bytes, "precious");
}

} // namespace
