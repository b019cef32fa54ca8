// The simulated card's SMS commands, driven line by line, and its PDUs read
// back with the library's codec (two independent writers of one format).
#include <gtest/gtest.h>

#include <string>

#include "cardsim/families/SmsFamily.h"
#include "smsvane/PduCodec.h"
#include "smsvane/ReplyParsers.h"

using namespace korven;
using namespace korven::cardsim;

namespace {

// Passes command lines and control words straight to an SmsFamily, with no port between, and
// checks its replies, its unsolicited bytes and its saved state. Output gathers the announcements
// and keeps the callback through which a send command receives its PDU. Control words create
// messages and reports, and the library then decodes what the family wrote, so the two must agree
// on the format. Messages and read marks build up within a test, and each test starts with a fresh
// fixture.
struct Output final : CardOutput {
    std::string urcs;
    // Tests call this to play the terminal after the prompt: the typed text, and true when it was
    // ended with Esc.
    std::function<std::string(const std::string&, bool)> onText;
    int saves = 0;
    void unsolicited(const std::string& bytes) override { urcs += bytes; }
    void expectText(std::function<std::string(const std::string&, bool)> f) override { onText = std::move(f); }
    void saveState() override { ++saves; }
};

struct Card : ::testing::Test {
    SmsFamily family;
    CardContext card;
    Output out;

    // An empty optional means the family does not know the command, which differs from an ERROR
    // reply; the marker text keeps the two apart.
    std::string at(const std::string& line) {
        auto reply = family.handle(line, card, out);
        return reply ? *reply : "<not sms>";
    }
    std::string ctl(std::vector<std::string> args) {
        auto answer = family.control(args, card, out);
        return answer ? *answer : "<not sms>";
    }
    // Every record of "AT+CMGL=4", decoded by the library.
    std::vector<SmsRecord> list() {
        // Listing changes the card: a message shown as unread is read from then on, so status 0
        // can only be checked on the first call.
        const std::string reply = at("AT+CMGL=4");
        std::vector<SmsRecord> records(50);
        const int n = sms::parseCmglPdu(reply, records.data(), 50, {});
        EXPECT_GE(n, 0) << reply;
        // The EXPECT above does not stop the test, so a negative result is turned into 0 here;
        // cast directly it would become a huge size.
        records.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
        return records;
    }
};

TEST_F(Card, StoragesAndCapacity) {
    // Only the two lowest bits are set, and activeSim counts from 0, so the value 2 further down
    // selects a SIM that is not there.
    card.simMask = 0b0011;
    EXPECT_EQ(at("AT+CPMS=?"), "\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT+CPMS?"), "\r\n+CPMS: \"ME\",0,200,\"ME\",0,200,\"ME\",0,200\r\n\r\nOK\r\n");
    // The reply to a set command has the counts without names. Two storages were named, so the
    // first two pairs show the SIM's 50 and the third stays at 200.
    EXPECT_EQ(at("AT+CPMS=\"SM\",\"SM\""), "\r\n+CPMS: 0,50,0,50,0,200\r\n\r\nOK\r\n");
    card.activeSim = 2;  // SIM3 absent
    EXPECT_EQ(at("AT+CPMS=\"SM\",\"SM\""), "\r\nERROR\r\n");
    EXPECT_EQ(at("AT+CPMS=\"XX\""), "\r\nERROR\r\n");
    EXPECT_EQ(at("AT+CGMI"), "<not sms>");

    SmsFamily bm;
    // The loaded name takes the place of "ME" in what the card offers; "SM" stays.
    bm.load(nlohmann::json::parse(R"({"sms":{"memoryName":"BM"}})"), card);
    EXPECT_EQ(*bm.handle("AT+CPMS=?", card, out), "\r\n+CPMS: (\"BM\",\"SM\"),(\"BM\",\"SM\"),(\"BM\",\"SM\")\r\n\r\nOK\r\n");
}

TEST_F(Card, NewMessagesAreAnnouncedListedAndReadBack) {
    // The words after the number are joined with a space into one text, "hello there". The control
    // answer is the bare indication, while the port side gets it framed by line ends.
    EXPECT_EQ(ctl({"sms-new", "me", "+8613912345678", "hello", "there"}), "+CMTI: \"ME\",1");
    EXPECT_EQ(out.urcs, "\r\n+CMTI: \"ME\",1\r\n");
    ctl({"sms-new", "me", "10086", "\xE4\xBD\xA0\xE5\xA5\xBD"});  // UTF-8 for two Chinese characters
    ctl({"sms-report-entry", "me", "1", "0"});
    const auto records = list();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::u16string(records[0].address), u"+8613912345678");
    EXPECT_EQ(std::u16string(records[0].text), u"hello there");
    EXPECT_EQ(records[0].status, 0);
    EXPECT_EQ(records[0].hasSmsc, 1);
    EXPECT_EQ(std::u16string(records[1].text), u"\u4F60\u597D");
    EXPECT_EQ(records[1].ucs2, 1);
    EXPECT_EQ(records[2].statusReport, 1);
    // Listed once: now read.
    EXPECT_EQ(list()[0].status, 1);
    const std::string read = at("AT+CMGR=2");
    const auto line = sms::parseCmgrPdu(read);
    ASSERT_TRUE(line) << read;
    // The listings above have already turned this message from unread (0) to read (1).
    EXPECT_EQ(line->status, 1);
    EXPECT_EQ(at("AT+CMGR=9"), "\r\nERROR\r\n");
}

TEST_F(Card, LongMessageArrivesInPartsWithOneReference) {
    // The text is shared out evenly, 300 over 2 parts giving 150 each, and not filled up to the
    // 153 septets a concatenated part can hold.
    const std::string text(300, 'x');
    const std::string answer = ctl({"sms-long", "me", "12345", "2", text});
    EXPECT_EQ(answer, "+CMTI: \"ME\",1\n+CMTI: \"ME\",2");
    const auto records = list();
    ASSERT_EQ(records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].concatenated, 1);
        // The card picks the reference itself, so the parts are compared with each other and not
        // with a fixed number.
        EXPECT_EQ(records[i].reference, records[0].reference);
        EXPECT_EQ(records[i].parts, 2);
        EXPECT_EQ(records[i].sequence, i + 1);
        EXPECT_EQ(std::u16string(records[i].text), std::u16string(150, u'x'));
    }
}

TEST_F(Card, SendTakesThePduAfterThePromptAndKeepsACopy) {
    // The zeroed record matters: u16string::copy writes no terminator, so the zeros already there
    // end both strings.
    SmsRecord r{};
    std::u16string(u"+12345").copy(r.address, 21);
    std::u16string(u"abc").copy(r.text, 161);
    sms::EncodedSubmit pdu;
    sms::encodeSubmit(r, pdu);
    // The length announced is that of the TPDU in octets, without the service centre in front; the
    // card answers with the prompt and waits for the PDU.
    EXPECT_EQ(at("AT+CMGS=" + std::to_string(pdu.tpduLength)), "\r\n> ");
    // Calling an empty std::function would throw, so the test stops here if no callback was set.
    ASSERT_TRUE(out.onText);
    EXPECT_EQ(out.onText(pdu.hex, false), "\r\n+CMGS: 0\r\n\r\nOK\r\n");
    // Each send has its own reference; a report names the last one unless told.
    at("AT+CMGS=" + std::to_string(pdu.tpduLength));
    EXPECT_EQ(out.onText(pdu.hex, false), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
    SmsRecord report;
    // The first row names no reference and gets 1, that of the second send. The second row fills
    // the places before it to give 200 explicitly.
    for (const auto& [words, reference] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"sms-report", "12345"}, 1}, {{"sms-report", "12345", "0", "-", "200"}, 200}}) {
        // Announcements pile up in one string, so it is emptied to make the parsed line belong to
        // this row.
        out.urcs.clear();
        ctl(words);
        const auto line = sms::parseCdsPdu(out.urcs);
        ASSERT_TRUE(line) << out.urcs;
        ASSERT_TRUE(sms::decodeStatusReport(line->pdu.data(), line->pdu.size(), report));
        EXPECT_EQ(report.reference, reference);
    }
    // Two sends leave two stored copies; the reports add none.
    ASSERT_EQ(list().size(), 2u);
    at("AT+CMGD=2");
    const auto records = list();
    ASSERT_EQ(records.size(), 1u);
    // 3 is the status of a stored message that has been sent.
    EXPECT_EQ(records[0].status, 3);
    EXPECT_EQ(std::u16string(records[0].address), u"+12345");
    // A length that does not match the PDU, a PDU that is not hex, Esc.
    at("AT+CMGS=5");
    EXPECT_EQ(out.onText(pdu.hex, false), "\r\nERROR\r\n");
    at("AT+CMGS=14");
    EXPECT_EQ(out.onText("00zz", false), "\r\nERROR\r\n");
    at("AT+CMGS=14");
    EXPECT_EQ(out.onText(pdu.hex, true), "");
    // None of the three refused or abandoned sends left a copy behind.
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(Card, DeleteOneAndAll) {
    for (int i = 0; i < 3; ++i) ctl({"sms-new", "me", "1", "m"});
    // With flag 0 only index 2 goes, and the others keep their numbers, so the repeated delete
    // finds nothing. Flag 4 below clears the storage, whatever index is given.
    EXPECT_EQ(at("AT+CMGD=2,0"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CMGD=2,0"), "\r\nERROR\r\n");
    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(at("AT+CMGD=1,4"), "\r\nOK\r\n");
    EXPECT_TRUE(list().empty());
}

TEST_F(Card, ServiceCentreSaveAndRestore) {
    EXPECT_EQ(at("AT+CSCA?"), "\r\n+CSCA: \"+8613800250500\",145\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT+CSCA=\"+8613800100500\""), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CRES"), "\r\nOK\r\n");  // not saved: back to the old one
    EXPECT_EQ(at("AT+CSCA?"), "\r\n+CSCA: \"+8613800250500\",145\r\n\r\nOK\r\n");
    // The restore above undid the first change, so the number is set again; once saved, it is what
    // the next restore brings back.
    at("AT+CSCA=\"+8613800100500\"");
    EXPECT_EQ(at("AT+CSAS"), "\r\nOK\r\n");
    at("AT+CRES");
    EXPECT_EQ(at("AT+CSCA?"), "\r\n+CSCA: \"+8613800100500\",145\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT+CSCA=\"12a\""), "\r\nERROR\r\n");
}

TEST_F(Card, ModesRegistrationAndLink) {
    EXPECT_EQ(at("AT+CMGF=0"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CMGF?"), "\r\n+CMGF: 0\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT+CNMI=3,3,0,1"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CMMS=1"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CREG=0"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CREG?"), "\r\n+CREG: 0,1\r\n\r\nOK\r\n");
    // The control word changes the second field, the registration itself; the first is the
    // reporting mode set by AT+CREG=0.
    ctl({"sms-registration", "5"});
    EXPECT_EQ(at("AT+CREG?"), "\r\n+CREG: 0,5\r\n\r\nOK\r\n");
}

TEST_F(Card, DirectMessageAndStatusReportLines) {
    const std::string cmt = ctl({"sms-deliver", "+8613912345678", "hi"});
    auto line = sms::parseCmtPdu(out.urcs);
    ASSERT_TRUE(line) << out.urcs;
    SmsRecord r;
    ASSERT_TRUE(sms::decodePdu(line->pdu.data(), line->pdu.size(), line->tpduLength, r));
    EXPECT_EQ(std::u16string(r.text), u"hi");
    // The +CMT bytes are removed so that only the report is left to parse.
    out.urcs.clear();
    // Six digits take 3 octets where the usual 13 take 7, so the decoder must use the length octet
    // to find where the report starts.
    ctl({"sms-report", "8613912345678", "0", "+861380"});  // a short service centre
    line = sms::parseCdsPdu(out.urcs);
    ASSERT_TRUE(line) << out.urcs;
    ASSERT_TRUE(sms::decodeStatusReport(line->pdu.data(), line->pdu.size(), r));
    EXPECT_EQ(std::u16string(r.address), u"8613912345678");
    // For a report the text field holds the status, here the 0 given in the control words.
    EXPECT_EQ(std::u16string(r.text), u"00");
}

TEST_F(Card, StateRoundTrip) {
    ctl({"sms-new", "me", "1", "kept"});
    at("AT+CSCA=\"+111\"");
    nlohmann::json state;
    family.save(state);
    SmsFamily again;
    again.load(state, card);
    nlohmann::json second;
    again.save(second);
    // Equal saves alone would not reveal something that save leaves out, so the stored message is
    // also looked for in the first one.
    EXPECT_EQ(state, second);
    EXPECT_EQ(state["sms"]["storages"]["ME"]["messages"].size(), 1u);
}

} // namespace
