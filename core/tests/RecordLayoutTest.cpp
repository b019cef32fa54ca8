// Each field of the two component records sits at its fixed offset, little-
// endian, and touches no other byte: the store's files and the components
// rely on it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "contracts/MemoEntry.h"
#include "contracts/PhonebookEntry.h"

namespace korven {
namespace {

// One field's place and a pair of accessors for it. The expected bytes are kept apart in a second
// list, matched by index, so that they do not come from the member under test.
template <typename Record>
struct FieldRow {
    const char* name;
    std::size_t offset;
    std::size_t width;
    std::function<void(Record&)> set;          // writes a known value through the member
    std::function<bool(const Record&)> check;  // reads that value back through the member
};

// value's bytes, little-endian, as the file and the component see them
std::vector<unsigned char> le(std::uint64_t value, std::size_t width) {
    std::vector<unsigned char> out(width);
    // Shifts the next byte down and cuts off the rest: le(0x0200, 2) gives 00 then 02. Working on
    // the value rather than its memory makes the result the same on any host; width must not
    // exceed 8, the size of the value.
    for (std::size_t i = 0; i < width; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
    return out;
}

// Lays out UTF-16 text low byte first and leaves the rest of the field zero: u"010" in 80 bytes
// gives 30 00 31 00 30 00 and 74 zeros. The text must fit, as 2 * s.size() is not checked against
// width.
std::vector<unsigned char> text16(std::u16string_view s, std::size_t width) {
    std::vector<unsigned char> out(width, 0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        out[2 * i] = static_cast<unsigned char>(s[i] & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(s[i] >> 8);
    }
    return out;
}

// Tests each row in both directions, writing through the member and looking at the bytes, then
// placing the bytes and reading through the member. A setter and a check that agree with each
// other at a wrong offset therefore still fail.
template <typename Record>
void checkRows(const std::vector<FieldRow<Record>>& rows, const std::vector<std::vector<unsigned char>>& expected) {
    // The two lists are walked by one index, so expected needs an entry for every row, in the same
    // order.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // Adds the field's name to any failure message in this round; a byte number alone would
        // not say which row was running.
        SCOPED_TRACE(row.name);
        // Has to stop the function rather than just report, because the code below indexes and
        // copies row.width bytes from this entry.
        ASSERT_EQ(expected[r].size(), row.width);
        // Written through the member: exactly these bytes at this offset.
        Record record;
        // Clears padding as well as members, so a nonzero byte outside the field can only come
        // from the setter. The text setters also rely on it, since they write no terminator.
        std::memset(&record, 0, sizeof record);
        row.set(record);
        unsigned char bytes[sizeof(Record)];
        std::memcpy(bytes, &record, sizeof record);
        for (std::size_t i = 0; i < sizeof(Record); ++i) {
            bool inside = i >= row.offset && i < row.offset + row.width;
            // For location, at offset 8 and width 2, byte 8 must be 00, byte 9 must be 02 and the
            // others 0.
            EXPECT_EQ(bytes[i], inside ? expected[r][i - row.offset] : 0) << "byte " << i;
        }
        // Read through the member from bytes placed at the offset.
        unsigned char placed[sizeof(Record)] = {};
        // Starts from the expected bytes alone, with nothing carried over from the setter's
        // record.
        std::memcpy(placed + row.offset, expected[r].data(), row.width);
        Record back;
        std::memcpy(&back, placed, sizeof back);
        EXPECT_TRUE(row.check(back));
    }
}

TEST(RecordLayoutTest, PhonebookEntryFieldsAtTheirOffsets) {
    using E = PhonebookEntry;
    // Copies the characters without a terminator and without a bounds check; checkRows has zeroed
    // the record, which ends the string.
    auto str = [](char16_t* dst, std::u16string_view s) { std::copy(s.begin(), s.end(), dst); };
    // 240 characters take 480 of the 482 bytes, leaving exactly the two for the terminator, so the
    // test covers the field to its end.
    std::u16string longName(240, u'名');
    // The rows join without a gap: each offset is the previous offset plus its width, up to 982 +
    // 2 = 984. The reserved10 row sets the first and last byte to pin both ends. Some lambdas hold
    // str and longName by reference, so the rows must not outlive this function.
    std::vector<FieldRow<E>> rows = {
        {"reserved0", 0, 8, [](E& e) { for (int i = 0; i < 8; ++i) e.componentReserved[i] = std::uint8_t(i + 1); },
         [](const E& e) { return e.componentReserved[0] == 1 && e.componentReserved[7] == 8; }},
        {"location", 8, 2, [](E& e) { e.location = 0x0200; }, [](const E& e) { return e.location == 0x0200; }},
        {"reserved10", 10, 6, [](E& e) { e.reserved10[0] = 0xAA; e.reserved10[5] = 0xBB; },
         [](const E& e) { return e.reserved10[0] == 0xAA && e.reserved10[5] == 0xBB; }},
        {"groupId", 16, 4, [](E& e) { e.groupId = 0x11223344; }, [](const E& e) { return e.groupId == 0x11223344; }},
        {"name", 20, 482, [&](E& e) { str(e.name, longName); },
         [&](const E& e) { return std::u16string(e.name) == longName; }},
        {"mobile", 502, 80, [&](E& e) { str(e.mobile, u"+8613800000000"); },
         [](const E& e) { return std::u16string(e.mobile) == u"+8613800000000"; }},
        {"office", 582, 80, [&](E& e) { str(e.office, u"010"); }, [](const E& e) { return std::u16string(e.office) == u"010"; }},
        {"home", 662, 80, [&](E& e) { str(e.home, u"021"); }, [](const E& e) { return std::u16string(e.home) == u"021"; }},
        {"fax", 742, 80, [&](E& e) { str(e.fax, u"0755"); }, [](const E& e) { return std::u16string(e.fax) == u"0755"; }},
        {"email", 822, 160, [&](E& e) { str(e.email, u"a@b.cn"); }, [](const E& e) { return std::u16string(e.email) == u"a@b.cn"; }},
        {"reserved982", 982, 2, [](E& e) { e.reserved982 = 0xBEEF; }, [](const E& e) { return e.reserved982 == 0xBEEF; }},
    };
    // Same order as rows, eleven entries each; a field added to one list needs its bytes added at
    // the same place in the other.
    std::vector<std::vector<unsigned char>> expected = {
        {1, 2, 3, 4, 5, 6, 7, 8}, le(0x0200, 2), {0xAA, 0, 0, 0, 0, 0xBB}, le(0x11223344, 4),
        text16(longName, 482), text16(u"+8613800000000", 80), text16(u"010", 80), text16(u"021", 80),
        text16(u"0755", 80), text16(u"a@b.cn", 160), le(0xBEEF, 2),
    };
    checkRows(rows, expected);
}

TEST(RecordLayoutTest, MemoEntryFieldsAtTheirOffsets) {
    using M = MemoEntry;
    // 51 characters fill 102 of the title's 104 bytes, and the last two stay zero as the
    // terminator.
    std::u16string title(51, u'日');
    // Bytes 0-7, 10-15 and 37-43 belong to no row, but checkRows still requires them to stay zero
    // whichever field is written. The start and end times use the different values 1 to 8, so two
    // swapped fields would show.
    std::vector<FieldRow<M>> rows = {
        {"location", 8, 2, [](M& m) { m.location = 2; }, [](const M& m) { return m.location == 2; }},
        {"cycle", 16, 2, [](M& m) { m.cycle = 6; }, [](const M& m) { return m.cycle == 6; }},
        {"alarmYear", 18, 2, [](M& m) { m.alarmYear = 2016; }, [](const M& m) { return m.alarmYear == 2016; }},
        {"alarmMonth", 20, 1, [](M& m) { m.alarmMonth = 12; }, [](const M& m) { return m.alarmMonth == 12; }},
        {"alarmDay", 21, 1, [](M& m) { m.alarmDay = 31; }, [](const M& m) { return m.alarmDay == 31; }},
        {"alarmHour", 22, 1, [](M& m) { m.alarmHour = 23; }, [](const M& m) { return m.alarmHour == 23; }},
        {"alarmMinute", 23, 1, [](M& m) { m.alarmMinute = 59; }, [](const M& m) { return m.alarmMinute == 59; }},
        {"startYear", 24, 2, [](M& m) { m.startYear = 2017; }, [](const M& m) { return m.startYear == 2017; }},
        {"startMonth", 26, 1, [](M& m) { m.startMonth = 1; }, [](const M& m) { return m.startMonth == 1; }},
        {"startDay", 27, 1, [](M& m) { m.startDay = 2; }, [](const M& m) { return m.startDay == 2; }},
        {"startHour", 28, 1, [](M& m) { m.startHour = 3; }, [](const M& m) { return m.startHour == 3; }},
        {"startMinute", 29, 1, [](M& m) { m.startMinute = 4; }, [](const M& m) { return m.startMinute == 4; }},
        {"endYear", 30, 2, [](M& m) { m.endYear = 2018; }, [](const M& m) { return m.endYear == 2018; }},
        {"endMonth", 32, 1, [](M& m) { m.endMonth = 5; }, [](const M& m) { return m.endMonth == 5; }},
        {"endDay", 33, 1, [](M& m) { m.endDay = 6; }, [](const M& m) { return m.endDay == 6; }},
        {"endHour", 34, 1, [](M& m) { m.endHour = 7; }, [](const M& m) { return m.endHour == 7; }},
        {"endMinute", 35, 1, [](M& m) { m.endMinute = 8; }, [](const M& m) { return m.endMinute == 8; }},
        {"weekdays", 36, 1, [](M& m) { m.weekdays = 0x41; }, [](const M& m) { return m.weekdays == 0x41; }},
        {"fromEditor", 44, 4, [](M& m) { m.fromEditor = 1; }, [](const M& m) { return m.fromEditor == 1; }},
        {"wideText", 48, 4, [](M& m) { m.wideText = 0x01020304; }, [](const M& m) { return m.wideText == 0x01020304; }},
        {"title", 52, 104, [&](M& m) { std::copy(title.begin(), title.end(), m.title); },
         [&](const M& m) { return std::u16string(m.title) == title; }},
    };
    // Matched to the rows by position, with widths repeated so that checkRows can compare them.
    // The year 2016 is 0x07E0, so its bytes are E0 07.
    std::vector<std::vector<unsigned char>> expected = {
        le(2, 2),    le(6, 2),    le(2016, 2), le(12, 1),  le(31, 1),   le(23, 1), le(59, 1),
        le(2017, 2), le(1, 1),    le(2, 1),    le(3, 1),   le(4, 1),    le(2018, 2), le(5, 1),
        le(6, 1),    le(7, 1),    le(8, 1),    le(0x41, 1), le(1, 4),   le(0x01020304, 4), text16(title, 104),
    };
    checkRows(rows, expected);
}

} // namespace
} // namespace korven
