/*
 * Feeds single reply lines to the phonebook parsers and checks which are accepted and what values
 * come out. In the tables a row marked false must give no value at all, and its remaining columns
 * are fillers that are not compared. The last two tests cover the check on dial strings and the
 * binary contact record, which is encoded, compared as hex and decoded again. It all works on
 * values in memory, with no port or card.
 */
#include <gtest/gtest.h>

#include "components/bookwell/PhonebookReplies.h"
#include "grouplex/wire/ContactRecord.h"

using namespace korven;
using namespace korven::bookwell;

namespace {

// Spaces after the colon and the commas are accepted, but the quotes, both counts and the right
// prefix are required, and a count may not be negative.
TEST(PhonebookReplies, StorageStatus) {
    struct Row {
        const char* line;
        bool ok;
        int used, total;
    } rows[] = {
        {"+CPBS: \"SM\",2,250", true, 2, 250},
        {"+CPBS:\"ME\", 0, 500", true, 0, 500},
        {"+CPBS: \"SM\"", false, 0, 0},     // no counts: some modems answer so
        {"+CPBS: SM,1,2", false, 0, 0},     // storage not quoted
        {"+CPBS: \"SM\",-1,2", false, 0, 0},
        {"+CPBR: \"SM\",1,2", false, 0, 0},
    };
    for (const auto& row : rows) {
        auto s = parseCpbsRead(row.line);
        ASSERT_EQ(s.has_value(), row.ok) << row.line;
        // A refused row has no value to look at; reading through the empty optional would be
        // undefined.
        if (!s) continue;
        EXPECT_EQ(s->used, row.used) << row.line;
        EXPECT_EQ(s->total, row.total) << row.line;
    }
}

// A single number in the brackets is a range of one, so "(5)" gives first and last 5. A range may
// start at 0 but not run backwards, and the brackets and both lengths are required.
TEST(PhonebookReplies, Limits) {
    struct Row {
        const char* line;
        bool ok;
        int first, last, number, name;
    } rows[] = {
        {"+CPBR: (1-250),20,14", true, 1, 250, 20, 14},
        {"+CPBR: (1-500),40,30", true, 1, 500, 40, 30},
        {"+CPBR:(0-9), 20 ,14", true, 0, 9, 20, 14},
        {"+CPBR: (5),20,14", true, 5, 5, 20, 14},
        {"+CPBR: (1-250),20", false, 0, 0, 0, 0},
        {"+CPBR: (9-1),20,14", false, 0, 0, 0, 0},
        {"+CPBR: 1-250,20,14", false, 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        auto l = parseCpbrTest(row.line);
        ASSERT_EQ(l.has_value(), row.ok) << row.line;
        if (!l) continue;
        EXPECT_EQ(l->first, row.first) << row.line;
        EXPECT_EQ(l->last, row.last) << row.line;
        EXPECT_EQ(l->numberLength, row.number) << row.line;
        EXPECT_EQ(l->nameLength, row.name) << row.line;
    }
}

// Names are read as four hex digits per UTF-16 unit: 0042 006F 0062 is "Bob", while eleven digits
// are refused. Type 145 puts a "+" before 4912345, but a number that already has one does not get
// a second. An empty name is valid, a missing name field is not, and slot 0 is refused.
TEST(PhonebookReplies, Entries) {
    struct Row {
        const char* line;
        bool ok;
        int index;
        std::string number;
        std::u16string name;
    } rows[] = {
        {"+CPBR: 1,\"+4912345\",145,\"0042006F0062\"", true, 1, "+4912345", u"Bob"},
        {"+CPBR: 7,\"4912345\",145,\"5F204E09\"", true, 7, "+4912345", u"张三"},  // "+" implied by the type
        {"+CPBR: 2,\"13800138000\",129,\"\"", true, 2, "13800138000", u""},
        {"+CPBR: 3,\"1\",129,\"0042006F006\"", false, 0, "", u""},  // not whole UCS2 units
        {"+CPBR: 3,\"1\",129,\"Bob\"", false, 0, "", u""},           // not hex
        {"+CPBR: 0,\"1\",129,\"0042\"", false, 0, "", u""},
        {"+CPBR: 3,\"1\",129", false, 0, "", u""},
    };
    for (const auto& row : rows) {
        auto e = parseCpbrEntry(row.line);
        ASSERT_EQ(e.has_value(), row.ok) << row.line;
        if (!e) continue;
        EXPECT_EQ(e->index, row.index) << row.line;
        EXPECT_EQ(e->number, row.number) << row.line;
        EXPECT_EQ(e->name, row.name) << row.line;
    }
    // The fallback "-" makes a failed parse show up as a plain mismatch.
    EXPECT_EQ(parseCscsRead("+CSCS: \"GSM\"").value_or("-"), "GSM");
    EXPECT_EQ(parseCscsRead("+CSCS: \"8859-1\"").value_or("-"), "8859-1");
    EXPECT_FALSE(parseCscsRead("+CSCS: \"GSM\\\"\r\nAT+CPBW=1\"").has_value());  // goes back to the card
    EXPECT_FALSE(parseCscsRead("+CSCS: GSM").has_value());
    // The written slot counts from 1, so 0 is refused like a wrong prefix.
    EXPECT_EQ(parseCpbwWritten("+CPBW: 5"), 5);
    EXPECT_FALSE(parseCpbwWritten("+CPBW: 0").has_value());
    EXPECT_FALSE(parseCpbwWritten("+CPBR: 5").has_value());
}

// An empty number passes, since an entry may leave numbers unset. The modifiers P and W pass in
// capitals while a small p does not, and full-width digits are refused although they look like
// digits.
TEST(DialString, OnlyDigitsAndDialModifiers) {
    for (const char16_t* ok : {u"", u"13800138000", u"+8613800138000", u"*21#", u"10086P1W2N"})
        EXPECT_TRUE(mmi::isDialString(std::u16string_view(ok)));
    for (const char16_t* bad : {u"123\"", u"1\r\nAT+CPBW=1", u"12 34", u"12-34", u"p1", u"１２３", u"1,2"})
        EXPECT_FALSE(mmi::isDialString(std::u16string_view(bad)));
}

TEST(ContactRecord, EncodesFieldsInOrderAndRefusesShortOrLongRecords) {
    mmi::CardContact c{3, 2, u"张A", "+861", "", "22", "", u"a@b"};
    const auto bytes = mmi::encodeContact(c);
    ASSERT_TRUE(bytes.has_value());
    // The two leading numbers take two bytes each. Every text then has a one-byte length before
    // it, and for name and email that counts UTF-16 units, not bytes: 02 stands before the four
    // bytes 5f200041. Empty texts are a single 00.
    EXPECT_EQ(mmi::toHex(*bytes), "00030002" "02" "5f200041" "04" "2b383631" "00" "02" "3232" "00" "03" "006100400062");
    EXPECT_EQ(mmi::decodeContact(*bytes), c);
    // Dropping one byte cuts the last email character in half.
    auto shorter = *bytes;
    shorter.pop_back();
    EXPECT_FALSE(mmi::decodeContact(shorter).has_value());
    auto longer = *bytes;
    // The decoder must use up the record exactly, so even one zero byte left over refuses it.
    longer.push_back(0);
    EXPECT_FALSE(mmi::decodeContact(longer).has_value());
}

} // namespace
