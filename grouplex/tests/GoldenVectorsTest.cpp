// The components' codec against the card protocol's golden vectors, the
// same bytes the simulated card's own codec is pinned to.
#include <gtest/gtest.h>

#include "cardsim/wire/GoldenVectors.h"
#include "grouplex/GroupWire.h"
#include "grouplex/wire/ClockText.h"
#include "grouplex/wire/ContactRecord.h"
#include "grouplex/wire/MemoRecord.h"

using namespace korven;

namespace {

// The reference to an array of exactly five lets the compiler reject a row with another number of
// fields.
mmi::CardDateTime dateTime(const int (&f)[5]) { return {f[0], f[1], f[2], f[3], f[4]}; }

// Each row is checked in both directions, so an error that encoder and decoder share still shows
// against the fixed hex. ASSERT ends the whole test at the first row that does not encode, because
// the next line dereferences the result; EXPECT lets the remaining rows run.
TEST(GoldenVectors, Contacts) {
    for (const auto& v : golden::kContacts) {
        const mmi::CardContact contact{v.index, v.group, v.name, v.mobile, v.office, v.home, v.fax, v.email};
        const auto encoded = mmi::encodeContact(contact);
        ASSERT_TRUE(encoded) << v.label;
        EXPECT_EQ(mmi::toHex(*encoded), v.hex) << v.label;
        EXPECT_EQ(mmi::decodeContact(*mmi::fromHex(v.hex)), contact) << v.label;
    }
}

TEST(GoldenVectors, Memos) {
    for (const auto& v : golden::kMemos) {
        const mmi::CardMemo memo{v.index,   v.cycle,      dateTime(v.alarm), dateTime(v.start), dateTime(v.end),
                                 v.weekdays, v.fromEditor, v.wideText,        v.title};
        const auto encoded = mmi::encodeMemo(memo);
        ASSERT_TRUE(encoded) << v.label;
        EXPECT_EQ(mmi::toHex(*encoded), v.hex) << v.label;
        // The hex is dereferenced unchecked, so every row must hold valid hex digits.
        EXPECT_EQ(mmi::decodeMemo(*mmi::fromHex(v.hex)), memo) << v.label;
    }
}

TEST(GoldenVectors, GroupRecords) {
    for (const auto& v : golden::kGroups) {
        // Value-initialised, so the fields not set from the row start at zero.
        GroupRecord record{};
        record.id = static_cast<std::uint32_t>(v.id);
        record.attribute = static_cast<std::uint32_t>(v.attribute);
        record.memberCount = static_cast<std::uint32_t>(v.members);
        ASSERT_TRUE(mmi::setFieldText(record.name, v.name)) << v.label;
        const auto encoded = groups::encodeWireRecord(record, v.bigEndian);
        ASSERT_TRUE(encoded) << v.label;
        EXPECT_EQ(mmi::toHex(*encoded), v.hex) << v.label;

        // AT##MMI64 carries the record behind its length word 28.
        const std::string reply = std::string(v.bigEndian ? "001c" : "1c00") + v.hex;
        // Storage 2 is only passed through to the result, as the wire record has no field for it.
        const auto decoded = groups::decodeRecordReply(*mmi::fromHex(reply), v.bigEndian, 2);
        ASSERT_TRUE(decoded) << v.label;
        EXPECT_EQ(decoded->id, record.id) << v.label;
        EXPECT_EQ(decoded->attribute, record.attribute) << v.label;
        EXPECT_EQ(decoded->memberCount, record.memberCount) << v.label;
        EXPECT_EQ(mmi::fieldText(decoded->name), std::u16string_view(v.name)) << v.label;
    }
}

TEST(GoldenVectors, ZeroRunPacking) {
    for (const auto& v : golden::kPacking) {
        EXPECT_EQ(mmi::packZeroRuns(v.line), v.packed) << v.label;
        // The fallback text turns a refused unpacking into a readable mismatch instead of an
        // access to an empty optional. 4096 is the limit on the unpacked size.
        EXPECT_EQ(mmi::unpackZeroRuns(v.packed, 4096).value_or("<refused>"), v.line) << v.label;
    }
}

TEST(GoldenVectors, ClockTexts) {
    for (const auto& v : golden::kClocks) {
        const auto clock = mmi::parseClockText(v.text);
        // Rows marked invalid must be refused. They end at the continue below, since there is no
        // clock whose fields could be compared.
        ASSERT_EQ(clock.has_value(), v.valid) << v.label;
        if (!clock) continue;
        for (int f = 0; f < 6; ++f) EXPECT_EQ(clock->values[static_cast<std::size_t>(f)], v.fields[f]) << v.label;
        EXPECT_EQ(clock->zoneQuarters, v.zoneQuarters) << v.label;
    }
}

} // namespace
