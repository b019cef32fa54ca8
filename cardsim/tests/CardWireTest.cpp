// The simulated card's own codec against the protocol's golden vectors.
#include <gtest/gtest.h>

#include "cardsim/wire/CardRecords.h"
#include "cardsim/wire/GoldenVectors.h"

namespace korven::cardsim::wire {
namespace {

// Taking the array by reference with its size makes a golden row with any other number of fields
// fail to compile.
CardDateTime dateTime(const int (&f)[5]) { return {f[0], f[1], f[2], f[3], f[4]}; }

TEST(CardWire, ContactsMatchTheGoldenBytes) {
    for (const auto& v : golden::kContacts) {
        const CardContact contact{v.index, v.group, v.name, v.mobile, v.office, v.home, v.fax, v.email};
        // Encoding and decoding are each held against the golden hex. A round trip alone would
        // pass if both had the same mistake.
        const auto encoded = encodeContact(contact);
        ASSERT_TRUE(encoded) << v.label;
        EXPECT_EQ(toHex(*encoded), v.hex) << v.label;
        EXPECT_EQ(decodeContact(*fromHex(v.hex)), contact) << v.label;
    }
    // One byte short or one too many: not a record.
    const std::string example = golden::kContacts[0].hex;
    // Two hex digits make one byte, so this cuts off exactly the last byte.
    EXPECT_FALSE(decodeContact(*fromHex(example.substr(0, example.size() - 2))));
    EXPECT_FALSE(decodeContact(*fromHex(example + "00")));
}

TEST(CardWire, MemosMatchTheGoldenBytes) {
    for (const auto& v : golden::kMemos) {
        const CardMemo memo{v.index,   v.cycle,      dateTime(v.alarm), dateTime(v.start), dateTime(v.end),
                            v.weekdays, v.fromEditor, v.wideText,        v.title};
        const auto encoded = encodeMemo(memo);
        ASSERT_TRUE(encoded) << v.label;
        EXPECT_EQ(toHex(*encoded), v.hex) << v.label;
        EXPECT_EQ(decodeMemo(*fromHex(v.hex)), memo) << v.label;
    }
}

TEST(CardWire, GroupRecordsMatchTheGoldenBytes) {
    for (const auto& v : golden::kGroups) {
        const CardGroup group{v.id, v.attribute, v.members, v.name};
        EXPECT_EQ(toHex(encodeGroupRecord(group, v.bigEndian)), v.hex) << v.label;
        EXPECT_EQ(decodeGroupRecord(*fromHex(v.hex), v.bigEndian), group) << v.label;
    }
    std::string badCoding = golden::kGroups[0].hex;
    // Character 7 is the low digit of the fourth byte, and character 3, changed further down, that
    // of the second. Each edit alters one byte and keeps the length, so the refusal cannot come
    // from a length check.
    badCoding[7] = '2';
    EXPECT_FALSE(decodeGroupRecord(*fromHex(badCoding), true));
    std::string zeroId = golden::kGroups[0].hex;
    zeroId[3] = '0';
    EXPECT_FALSE(decodeGroupRecord(*fromHex(zeroId), true));
}

TEST(CardWire, ZeroRunPackingMatchesTheGoldenLines) {
    for (const auto& v : golden::kPacking) {
        EXPECT_EQ(packZeroRuns(v.line), v.packed) << v.label;
        // The "<refused>" fallback turns an empty result into a readable mismatch, where
        // dereferencing it would be undefined.
        EXPECT_EQ(unpackZeroRuns(v.packed, 4096).value_or("<refused>"), v.line) << v.label;
    }
    // A count beyond the limit is refused, not expanded.
    EXPECT_FALSE(unpackZeroRuns("1xxffff2", 4096));
    // "xx" without four hex digits behind it is text.
    EXPECT_EQ(unpackZeroRuns("axxz", 16).value_or("<refused>"), "axxz");
}

TEST(CardWire, ClockTextsMatchTheGoldenFields) {
    for (const auto& v : golden::kClocks) {
        const auto clock = parseClockText(v.text);
        ASSERT_EQ(clock.has_value(), v.valid) << v.label;
        // A row that is expected to be invalid has no fields to compare.
        if (!clock) continue;
        for (int f = 0; f < 6; ++f) EXPECT_EQ(clock->fields[f], v.fields[f]) << v.label << " field " << f;
        EXPECT_EQ(clock->zoneQuarters, v.zoneQuarters) << v.label;
    }
}

TEST(CardWire, TextForms) {
    // Each UTF-16 unit becomes four hex digits, high byte first: U+5F20 and U+4E09 give 5F20 and
    // 4E09. Reading accepts lower case too, but not the seven digits below, which leave a unit
    // incomplete.
    EXPECT_EQ(ucs2Hex(u"张三"), "5F204E09");
    EXPECT_EQ(fromUcs2Hex("5f204e09"), u"张三");
    EXPECT_FALSE(fromUcs2Hex("5F204E0"));
    // U+1F600 lies outside the 16-bit range, so this also covers a surrogate pair.
    EXPECT_EQ(fromUtf8(toUtf8(u"张三 \U0001F600")), u"张三 \U0001F600");
    // The byte FF cannot occur in UTF-8 and is replaced by U+FFFD, while the text after it is
    // kept. The literal is split so that b is not read as a hex digit.
    EXPECT_EQ(fromUtf8("a\xFF" "b"), u"a\uFFFDb");
    // The comma inside the quotes does not separate arguments, and the blanks around the quoted
    // one are dropped: three arguments, not four.
    const auto args = splitArgs("1, \"a,b\" ,129");
    ASSERT_TRUE(args);
    ASSERT_EQ(args->size(), 3u);
    EXPECT_EQ((*args)[1].text, "a,b");
    EXPECT_TRUE((*args)[1].quoted);
    EXPECT_FALSE(splitArgs("\"open"));
    EXPECT_TRUE(isDialString("+86*#PWN1"));
    EXPECT_FALSE(isDialString("1;ATH"));
}

} // namespace
} // namespace korven::cardsim::wire
