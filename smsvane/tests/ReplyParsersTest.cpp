// The reply parsers against replies as cards write them: each gives its
// whole result or nothing, never part of one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smsvane/ReplyParsers.h"

using namespace korven;
using namespace korven::sms;

namespace {

// Feeds literal modem replies to the parse functions and compares the returned fields, or checks
// that nothing is returned. Short one-line replies come first, then headers with a PDU or text
// line below them, and last the layouts with quoted commas and extra fields. The parsers for a
// single message return an optional, while the list parsers fill a record array owned by the
// caller and return a count. The tests share no state, so they can run in any order.
TEST(ReplyParsers, CpmsRead) {
    struct Row {
        const char* name;
        const char* reply;
        bool parsed;
        int used, total;
    } rows[] = {
        {"three_storages", "\r\n+CPMS: \"SM\",3,50,\"SM\",3,50,\"SM\",3,50\r\n\r\nOK\r\n", true, 3, 50},
        {"one_storage_spaces", "+CPMS: \"ME\", 0, 100\r\nOK\r\n", true, 0, 100},
        {"total_missing", "\r\n+CPMS: \"SM\",3,\r\n\r\nOK\r\n", false, 0, 0},
        {"used_only", "\r\n+CPMS: \"SM\",3\r\nOK\r\n", false, 0, 0},
        {"no_line", "\r\nOK\r\n", false, 0, 0},
    };
    for (const Row& row : rows) {
        const auto c = parseCpmsRead(row.reply);
        // Presence is compared first because the values are read through the optional below; a
        // mismatch ends the whole test at this row.
        ASSERT_EQ(c.has_value(), row.parsed) << row.name;
        if (!c) continue;
        EXPECT_EQ(c->used, row.used) << row.name;
        EXPECT_EQ(c->total, row.total) << row.name;
    }
}

TEST(ReplyParsers, CregAndCsca) {
    // The result is the second field, so "0,5" gives 5; an empty second field or a lone first one
    // gives nothing.
    EXPECT_EQ(parseCregRead("\r\n+CREG: 0,5\r\n\r\nOK\r\n"), 5);
    EXPECT_EQ(parseCregRead("\r\n+CREG: 0,\r\n\r\nOK\r\n"), std::nullopt);
    EXPECT_EQ(parseCregRead("\r\n+CREG: 2\r\n"), std::nullopt);
    EXPECT_EQ(parseCscaRead("\r\n+CSCA: \"+8613800100500\",145\r\n\r\nOK\r\n"), "+8613800100500");
    // Without its closing quote the number may have been cut short, so the digits seen so far are
    // not returned.
    EXPECT_EQ(parseCscaRead("\r\n+CSCA: \"+86138\r\n"), std::nullopt);
}

TEST(ReplyParsers, CmgsReference) {
    // The reference is one octet: 255 is accepted and 256 refused. A quoted time stamp after it
    // does not disturb the number.
    const std::pair<const char*, std::optional<int>> rows[] = {
        {"\r\n+CMGS: 4\r\n\r\nOK\r\n", 4},
        {"\r\n+CMGS: 255,\"26/12/16,01:00:00+32\"\r\n\r\nOK\r\n", 255},
        {"\r\n+CMGS: 256\r\n\r\nOK\r\n", std::nullopt},
        {"\r\n+CMGS: \r\n\r\nOK\r\n", std::nullopt},
        {"\r\nOK\r\n", std::nullopt},
    };
    for (const auto& [reply, reference] : rows) EXPECT_EQ(parseCmgsReference(reply), reference) << reply;
}

TEST(ReplyParsers, PduLines) {
    // The header's 29 is handed over as it stands and not compared with the PDU line, which has
    // only 16 hex digits, 8 octets.
    const auto read = parseCmgrPdu("\r\n+CMGR: 3,,29\r\n07916164260220F0\r\n\r\nOK\r\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 3);
    EXPECT_EQ(read->tpduLength, 29);
    EXPECT_EQ(read->pdu, "07916164260220F0");
    const auto named = parseCmtPdu("\r\n+CMT: \"Anna\",24\r\n0891683108200505F0\r\n");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->tpduLength, 24);
    EXPECT_EQ(parseCdsPdu("\r\n+CDS: 25\r\n00\r\n")->tpduLength, 25);
    // In turn: empty length, empty status, two fields where three are needed, no PDU line, and a
    // header with no line end.
    for (const char* broken : {"\r\n+CMGR: 3,,\r\n00\r\n", "\r\n+CMGR: ,,29\r\n00\r\n", "\r\n+CMGR: 3,29\r\n00\r\n",
                               "\r\n+CMGR: 3,,29\r\n\r\n", "\r\n+CMGR: 3,,29"})
        EXPECT_FALSE(parseCmgrPdu(broken)) << broken;
    EXPECT_FALSE(parseCmtPdu("\r\n+CMT: 24\r\n00\r\n"));
    EXPECT_FALSE(parseCdsPdu("\r\n+CMT: ,24\r\n00\r\n"));
}

TEST(ReplyParsers, CmtText) {
    const ListContext context;
    // The time stamp is rewritten on the way: slashes become dashes, the comma a space, and the
    // zone "+32" is dropped.
    const auto r = parseCmtText("\r\n+CMT: \"+8613912345678\",,\"23/01/15,12:34:50+32\"\r\nhello\r\n", context);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::u16string(r->address), u"+8613912345678");
    EXPECT_EQ(std::u16string(r->timestamp), u"23-01-15 12:34:50");
    EXPECT_EQ(std::u16string(r->text), u"hello");
    for (const char* broken : {"\r\n+CMT: 24\r\nhello\r\n", "\r\n+CMT: \"+86139", "\r\n+CMT: \"+8613912345678\",,\"23/01/15"})
        EXPECT_FALSE(parseCmtText(broken, context)) << broken;
}

// Lines as 27.005 lays them out that the parsers read wrongly before
// they read fields by the one field reader: a quoted name holding a comma,
// the extra header fields of AT+CSDH=1, a named list entry and a text
// message reading "OK".
// The delivered-message example of the widely copied PDU tutorial
// (dreamfabric.com/sms: "hellohello" from +27838890001).
constexpr const char* kTutorialPdu = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";

TEST(ReplyParsers, FieldsAsTheStandardLaysThemOut) {
    const ListContext context;
    // Splitting at every comma would take the rest of the name for the length. The 28 is the PDU's
    // 36 octets less the 8 of the service centre part.
    const auto named = parseCmtPdu(std::string("\r\n+CMT: \"Smith, J\",28\r\n") + kTutorialPdu + "\r\n");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->tpduLength, 28);

    // 27.005 3.4.1 with AT+CSDH=1: tooa, fo, pid, dcs, sca, tosca, length follow the time stamp.
    const auto shown = parseCmtText(
        "\r\n+CMT: \"+8613912345678\",,\"23/01/15,12:34:50+32\",145,4,0,0,\"+8613800100500\",145,5\r\nhello\r\n",
        context);
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::u16string(shown->timestamp), u"23-01-15 12:34:50");
    EXPECT_EQ(std::u16string(shown->text), u"hello");

    std::vector<SmsRecord> records(2);
    const std::string list = std::string("\r\n+CMGL: 1,1,\"Anna\",28\r\n") + kTutorialPdu + "\r\n\r\nOK\r\n";
    ASSERT_EQ(parseCmglPdu(list, records.data(), 2, context), 1);
    EXPECT_EQ(records[0].statusReport, 0);
    EXPECT_EQ(std::u16string(records[0].text), u"hellohello");

    // The body "OK" stands directly under its header, so a parser ending at the first "OK" line
    // would lose the message.
    const std::string texts =
        "\r\n+CMGL: 3,0,\"REC READ\",\"+8613800000003\",\"24/01/02,10:02:00+32\"\r\nOK\r\n\r\nOK\r\n";
    ASSERT_EQ(parseCmglText(texts, records.data(), 2, context), 1);
    EXPECT_EQ(std::u16string(records[0].text), u"OK");
}

} // namespace
