/*
 * Checks the pure functions below the group object: zero-run packing, the wire record, the id
 * list, the choice of a free id and the verdict on a reply. Tables of rows cover the regular
 * cases, each row running as its own test under its name. Separate tests cover the limits, where a
 * payload is built by hand with one property wrong. No port is involved, so a failure here points
 * at the conversion itself.
 */
#include <gtest/gtest.h>

#include "grouplex/GroupExchange.h"
#include "grouplex/GroupWire.h"
#include "grouplex/wire/MmiCodec.h"

using namespace korven;
using namespace korven::groups;

namespace {

struct PackRow {
    const char* name;
    std::string line;
    std::string packed;
};

std::string zeros(std::size_t n) { return std::string(n, '0'); }

class ZeroRunPacking : public ::testing::TestWithParam<PackRow> {};

// Unpacking must restore the line exactly, including runs left unpacked. The fallback text shows a
// refusal as a mismatch.
TEST_P(ZeroRunPacking, PacksAndUnpacksBack) {
    const auto& row = GetParam();
    EXPECT_EQ(mmi::packZeroRuns(row.line), row.packed);
    EXPECT_EQ(mmi::unpackZeroRuns(row.packed, 4096).value_or("<fail>"), row.line);
}

// A marker is xx and four hex digits for the run's length. It takes six characters itself, so
// packing starts at seven zeros. The last character stays as it is: eight zeros at the end become
// xx0007 and one zero, while seven leave only six to pack and remain unchanged. 300 zeros give
// 012c.
INSTANTIATE_TEST_SUITE_P(
    Rows, ZeroRunPacking,
    ::testing::Values(
        PackRow{"SixZerosStay", "AT##MMI61" + zeros(6) + "1\r\n", "AT##MMI61" + zeros(6) + "1\r\n"},
        PackRow{"SevenZerosPacked", "AT##MMI61" + zeros(7) + "1\r\n", "AT##MMI61xx00071\r\n"},
        PackRow{"TwelveZeros", "AT##MMI61ab" + zeros(12) + "cd\r\n", "AT##MMI61abxx000ccd\r\n"},
        PackRow{"TwoRuns", "1" + zeros(8) + "2" + zeros(3) + "3" + zeros(20) + "\n", "1xx00082" + zeros(3) + "3xx0014\n"},
        // The run reaches the end: its last zero is the line's last character.
        PackRow{"RunAtEnd", "ab" + zeros(8), "abxx0007" + zeros(1)},
        PackRow{"LastCharNeverPacked", "ab" + zeros(7), "ab" + zeros(7)},
        PackRow{"OnlyZeros", zeros(7), zeros(7)},
        PackRow{"Empty", "", ""},
        PackRow{"LongRun", "a" + zeros(300) + "b", "axx012cb"}),
    [](const auto& info) { return info.param.name; });

TEST(ZeroRunUnpacking, KeepsMalformedMarkersAndBoundsTheResult) {
    // Since g is no hex digit, the text is kept as it stands rather than refused.
    EXPECT_EQ(mmi::unpackZeroRuns("MMIxx00g1\r\n", 100).value(), "MMIxx00g1\r\n");
    EXPECT_EQ(mmi::unpackZeroRuns("ab xx", 100).value(), "ab xx");
    EXPECT_EQ(mmi::unpackZeroRuns("XX0010", 100).value(), "XX0010");  // lower-case marker only
    // The digits may be upper case, although the marker may not: 000A is ten zeros.
    EXPECT_EQ(mmi::unpackZeroRuns("xx000A", 100).value(), zeros(10));
    // ffff asks for 65535 zeros, far beyond the limit of 512, so there is no result at all.
    EXPECT_FALSE(mmi::unpackZeroRuns("MMIxxffff\r\n", 512).has_value());
}

// The defaults of attribute 1 and two members match the hex in the rows below.
GroupRecord makeRecord(std::uint32_t id, std::u16string_view name, std::uint32_t attribute = 1,
                       std::uint32_t members = 2) {
    GroupRecord rec{};
    rec.id = id;
    rec.attribute = attribute;
    rec.memberCount = members;
    mmi::setFieldText(rec.name, name);
    return rec;
}

struct WireRow {
    const char* name;
    bool bigEndian;
    std::u16string groupName;
    std::string hex;
};

class WireRecord : public ::testing::TestWithParam<WireRow> {};

TEST_P(WireRecord, EncodesAndDecodesInTheSettingsByteOrder) {
    const auto& row = GetParam();
    const GroupRecord rec = makeRecord(3, row.groupName);
    const auto wire = encodeWireRecord(rec, row.bigEndian);
    ASSERT_TRUE(wire.has_value());
    ASSERT_EQ(wire->size(), kWireRecordSize);
    EXPECT_EQ(mmi::toHex(*wire), row.hex);

    // The card's reply is the same record behind its length word, so the encoder's output can be
    // fed back through the decoder.
    mmi::RecordWriter reply(row.bigEndian);
    reply.u16(kRecordLengthWord);
    reply.raw(wire->data(), wire->size());
    const auto back = decodeRecordReply(reply.bytes(), row.bigEndian, 2);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id, 3u);
    EXPECT_EQ(back->storage, 2u);
    EXPECT_EQ(back->attribute, 1u);
    EXPECT_EQ(back->memberCount, 2u);
    EXPECT_EQ(std::u16string(mmi::fieldText(back->name)), row.groupName);
    // Digits 6 and 7 are the fourth byte, the coding, which follows two id bytes and one attribute
    // byte.
    EXPECT_EQ(back->wideName, row.hex.substr(6, 2) == "01" ? 1u : 0u);
}

// "Straße" is six characters, so its length is 12 bytes, 000c, and 8 bytes of padding follow.
// "Café" takes five bytes on the page and leaves 15. Both rows rely on a code page that writes é
// as a8a6 and has no ß.
INSTANTIATE_TEST_SUITE_P(
    Rows, WireRecord,
    ::testing::Values(
        WireRow{"LatinBigEndian", true, u"Work", "000301000004576f726b" + zeros(32) + "0002"},
        WireRow{"LatinLittleEndian", false, u"Work", "030001000400576f726b" + zeros(32) + "0200"},
        WireRow{"ChineseBigEndian", true, u"家人", "0003010100045bb64eba" + zeros(32) + "0002"},
        WireRow{"ChineseLittleEndian", false, u"家人", "030001010400b65bba4e" + zeros(32) + "0200"},
        // A letter the code page lacks goes as UCS2, one it has as its bytes.
        WireRow{"LatinOutsideThePage", true, u"Straße", "00030101000c005300740072006100df0065" + zeros(16) + "0002"},
        WireRow{"AccentInThePage", true, u"Café", "000301000005436166a8a6" + zeros(30) + "0002"}),
    [](const auto& info) { return info.param.name; });

// The limit counts bytes, not characters: ten wide characters fill the field, while 17 Latin ones
// leave three bytes free.
TEST(WireRecordLimits, NamesThatDoNotFitAreRefusedNotCut) {
    EXPECT_TRUE(encodeWireRecord(makeRecord(1, u"一二三四五六七八九十"), true).has_value());   // 20 bytes
    EXPECT_FALSE(encodeWireRecord(makeRecord(1, u"一二三四五六七八九十一"), true).has_value()); // 22 bytes
    EXPECT_TRUE(encodeWireRecord(makeRecord(1, u"ABCDEFGHIJKLMNOPQ"), true).has_value());    // 17 bytes
}

TEST(WireRecordLimits, RepliesWithTheWrongLengthWordOrTooShortFail) {
    const auto wire = *encodeWireRecord(makeRecord(1, u"A"), true);
    mmi::RecordWriter wrongLength(true);
    // The record behind it is complete, so only the length word can cause the failure.
    wrongLength.u16(27);
    wrongLength.raw(wire.data(), wire.size());
    EXPECT_FALSE(decodeRecordReply(wrongLength.bytes(), true, 2).has_value());

    mmi::RecordWriter shortRecord(true);
    shortRecord.u16(kRecordLengthWord);
    // 20 of 28 bytes end inside the name: the six before it leave 14 of its 20, and the reader
    // runs out.
    shortRecord.raw(wire.data(), 20);
    EXPECT_FALSE(decodeRecordReply(shortRecord.bytes(), true, 2).has_value());
}

TEST(WireRecordLimits, AnOverlongLengthFieldIsCappedAtTheField) {
    mmi::RecordWriter w(true);
    w.u16(kRecordLengthWord);
    // Id 5, then attribute 0 and coding 0, put the length at its usual place.
    w.u16(5);
    w.u8(0);
    w.u8(0);
    w.u16(200);  // claims more than the 20-byte field
    const std::string name = "ABCDEFGHIJKLMNOPQRST";
    w.raw(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    w.u16(0);
    const auto rec = decodeRecordReply(w.bytes(), true, 2);
    ASSERT_TRUE(rec.has_value());
    // All 20 bytes are read, then the name is cut to the 17 characters that are kept.
    EXPECT_EQ(std::u16string(mmi::fieldText(rec->name)), u"ABCDEFGHIJKLMNOPQ");  // 17 characters kept
}

TEST(GroupList, DecodesCapacityAndIdsAndChecksTheLengthWord) {
    mmi::RecordWriter w(false);
    w.u16(kListLengthWord);
    w.u16(2);
    w.u16(20);
    w.u16(3);
    for (int id : {1, 2, 4}) w.u16(static_cast<std::uint16_t>(id));
    // Three of the 20 id slots are used; the other 17 take 34 bytes.
    w.zeros(34);
    const auto list = decodeListReply(w.bytes(), false);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->capacity, 20);
    EXPECT_EQ(list->ids, (std::vector<int>{1, 2, 4}));
    // Stored as 2e00, the length word reads as 11776 in big-endian order.
    EXPECT_FALSE(decodeListReply(w.bytes(), true).has_value());  // 46 read in the other order
}

TEST(GroupIds, LowestFreeId) {
    EXPECT_EQ(lowestFreeId({1, 2, 4}), 3);
    EXPECT_EQ(lowestFreeId({1, 2, 3}), 4);
    EXPECT_EQ(lowestFreeId({1, 2, 3, 4}), 5);
    EXPECT_EQ(lowestFreeId({}), 1);
    // A gap at the start counts as well, and nothing is assumed about where the ids begin.
    EXPECT_EQ(lowestFreeId({2, 5}), 1);
}

// One collected reply text, the version it is judged under and the expected result; the payload
// stays empty unless the verdict is Success.
struct ReplyRow {
    const char* name;
    int version;
    std::string reply;
    ReplyVerdict verdict;
    std::string payload;
};

class GroupReply : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(GroupReply, Verdict) {
    const auto& row = GetParam();
    const auto check = checkReply(row.reply, row.version);
    EXPECT_EQ(check.verdict, row.verdict);
    EXPECT_EQ(check.payload, row.payload);
}

// Pending means that more input could still complete the reply, as with an echo alone or a payload
// without OK. Under version 2, xx0008 grows to eight zeros; under version 1 the same marker just
// ends the hex text, leaving 002e. A reply that unpacks beyond 2048 characters is a failure, since
// waiting longer would not make it smaller.
INSTANTIATE_TEST_SUITE_P(
    Rows, GroupReply,
    ::testing::Values(
        ReplyRow{"Plain", 1, "\r\nMMI002e\r\n\r\nOK\r\n", ReplyVerdict::Success, "002e"},
        ReplyRow{"EchoIsNotTheAnswer", 1, "AT##MMI60\r\r\nMMI002e\r\n\r\nOK\r\n", ReplyVerdict::Success, "002e"},
        ReplyRow{"EchoOnlySoFar", 1, "AT##MMI60\r", ReplyVerdict::Pending, ""},
        ReplyRow{"NoOkYet", 1, "\r\nMMI002e\r\n", ReplyVerdict::Pending, ""},
        ReplyRow{"Error", 1, "\r\nERROR\r\n", ReplyVerdict::Failure, ""},
        ReplyRow{"CmeError", 1, "\r\n+CME ERROR: 22\r\n", ReplyVerdict::Failure, ""},
        ReplyRow{"PackedVersion2", 2, "\r\nMMI002exx00080001\r\n\r\nOK\r\n", ReplyVerdict::Success, "002e000000000001"},
        ReplyRow{"Version1DoesNotUnpack", 1, "\r\nMMI002exx0008\r\n\r\nOK\r\n", ReplyVerdict::Success, "002e"},
        ReplyRow{"PackedTooLarge", 2, "\r\nMMIxxffff\r\n\r\nOK\r\n", ReplyVerdict::Failure, ""}),
    [](const auto& info) { return info.param.name; });

TEST(GroupCommand, Version2PacksTheCommandVersion1SendsItUnchanged) {
    const std::string command = "AT##MMI61ab" + zeros(12) + "cd\r\n";
    EXPECT_EQ(wireCommand(command, 1), command);
    EXPECT_EQ(wireCommand(command, 2), "AT##MMI61abxx000ccd\r\n");
    // Any version other than 1 packs, not just 2: the twelve zeros become xx000c.
    EXPECT_EQ(wireCommand(command, 101), "AT##MMI61abxx000ccd\r\n");
}

} // namespace
