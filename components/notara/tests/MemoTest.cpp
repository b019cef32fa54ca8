/*
 * Exercises the memo component through a test port set up with two memo slots, and checks the
 * clock-line parser and the record codec on their own. The tests built on the Card fixture add,
 * change and delete memos through the component, then read them back through load(). Some also
 * inspect the command lines the port recorded, so a write is checked both as sent and as stored.
 * The factory test works without a port.
 */
#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "components/notara/MemoComponent.h"
#include "grouplex/tests/CardCorePort.h"
#include "grouplex/wire/MmiCodec.h"

using namespace korven;
using namespace korven::notara;
using korven::testing::CardCorePort;

namespace {

template <std::size_t N>
std::u16string text(const char16_t (&field)[N]) { return std::u16string(mmi::fieldText(field)); }

// Value-initialising zeroes the reserved bytes and the unused end of the title, which the
// byte-wise comparison after a round trip covers too. 0x41 sets bits 0 and 6, Sunday and Saturday,
// and wideText is 1 because the title holds characters above U+00FF.
MemoEntry fullMemo() {
    MemoEntry m{};
    m.location = kStoragePhoneMemory;
    m.cycle = 3;
    m.alarmYear = 2026;
    m.alarmMonth = 12;
    m.alarmDay = 24;
    m.alarmHour = 18;
    m.alarmMinute = 30;
    m.startYear = 2026;
    m.startMonth = 12;
    m.startDay = 1;
    m.startHour = 9;
    m.startMinute = 15;
    m.endYear = 2027;
    m.endMonth = 1;
    m.endDay = 31;
    m.endHour = 23;
    m.endMinute = 59;
    m.weekdays = 0x41;
    m.fromEditor = 1;
    m.wideText = 1;
    mmi::setFieldText(m.title, u"圣诞晚会 Christmas party");
    return m;
}

struct Card : ::testing::Test {
    CardCorePort port{{{"card", {{"mmiText", "ver2,01"}}}, {"memos", {{"capacity", 2}}}}};
    MemoComponent* memo = new MemoComponent(50);
    Card() {
        memo->setPort(&port);
        int version = 2;
        memo->setOption(1, &version);
    }
    // The destructor body runs before the members are destroyed, so the port still exists while
    // the component is released.
    ~Card() override { memo->release(); }

    // A refused selection or a failed read gives the same empty vector as a card without memos and
    // leaves capacity untouched, so callers assert the size. Records are copied out, which lets a
    // test edit them and pass them to modifyEntry.
    std::vector<MemoEntry> load(int* capacity = nullptr) {
        int count = -1, total = -1;
        std::vector<MemoEntry> out;
        if (!memo->selectStorage(kStoragePhoneMemory) || !memo->read(&count, &total)) return out;
        for (int i = 0; i < count; ++i)
            if (const MemoEntry* m = memo->entryAt(i)) out.push_back(*m);
        if (capacity) *capacity = total;
        return out;
    }
};

TEST_F(Card, WritesAndReadsBackEveryField) {
    MemoEntry written = fullMemo();
    ASSERT_EQ(memo->addEntry(&written), 1);
    EXPECT_EQ(cardIndexOf(written), 1);
    // The record's zero runs went packed on the wire (handshake version 2).
    EXPECT_NE(port.written.back().find("xx"), std::string::npos);

    int capacity = 0;
    const auto memos = load(&capacity);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(capacity, 2);
    const MemoEntry& back = memos[0];
    EXPECT_EQ(std::memcmp(&back, &written, sizeof(MemoEntry)), 0)
        << "title " << std::string(text(back.title).begin(), text(back.title).end());
}

TEST_F(Card, ModifiesDeletesAndRefusesWhenFull) {
    MemoEntry a = fullMemo(), b = fullMemo(), c = fullMemo();
    ASSERT_EQ(memo->addEntry(&a), 1);
    ASSERT_EQ(memo->addEntry(&b), 1);
    EXPECT_EQ(memo->addEntry(&c), 0);  // capacity 2

    auto memos = load();
    ASSERT_EQ(memos.size(), 2u);
    mmi::setFieldText(memos[1].title, u"changed");
    memos[1].cycle = 6;
    ASSERT_EQ(memo->modifyEntry(&memos[1]), 1);
    // Deleting the first record after changing the second shows that each call acts on its own
    // slot: the memo left over must be the changed one.
    ASSERT_EQ(memo->deleteEntry(&memos[0]), 1);
    EXPECT_EQ(port.written.back(), "AT##MMI830001\r\n");

    memos = load();
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(text(memos[0].title), u"changed");
    EXPECT_EQ(memos[0].cycle, 6);

    MemoEntry never = fullMemo();  // not from the card: no slot to change
    EXPECT_EQ(memo->modifyEntry(&never), 0);
    EXPECT_EQ(memo->deleteEntry(&never), 0);
    // One of the two slots is free again here, so the refusal comes from cycle 9, outside the
    // range 1 to 6, and not from a full card.
    MemoEntry badCycle = fullMemo();
    badCycle.cycle = 9;
    EXPECT_EQ(memo->addEntry(&badCycle), 0);
}

TEST_F(Card, ClockYears79And80StayTwoDigits) {
    for (const char* when : {"79/06/15,08:09:10", "80/01/02,03:04:05"}) {
        ASSERT_TRUE(port.core().familyControl({"clock", "set", when}).has_value());
        const int* clock = memo->cardClock();
        ASSERT_NE(clock, nullptr);
        const std::string expected = when;
        EXPECT_EQ(clock[0], std::stoi(expected.substr(0, 2)));
        EXPECT_EQ(clock[1], std::stoi(expected.substr(3, 2)));
        EXPECT_EQ(clock[2], std::stoi(expected.substr(6, 2)));
        EXPECT_EQ(clock[3], std::stoi(expected.substr(9, 2)));
        EXPECT_EQ(clock[4], std::stoi(expected.substr(12, 2)));
        // The clock may advance between set and read, hence the tolerance of two seconds. Both
        // start times are far enough from a full minute for the other fields to hold still.
        EXPECT_NEAR(clock[5], std::stoi(expected.substr(15, 2)), 2);
    }
}

// Quotes are optional, and a signed zone suffix is accepted but left out of the six values. Month
// 13, a space in place of the comma, missing seconds and a sign without digits are refused.
TEST(ClockLine, Parses) {
    struct Row {
        const char* line;
        bool ok;
        std::array<int, 6> values;
    } rows[] = {
        {"+CCLK: \"26/12/15,12:30:45+32\"", true, {26, 12, 15, 12, 30, 45}},
        {"+CCLK: \"79/01/01,00:00:00\"", true, {79, 1, 1, 0, 0, 0}},
        {"+CCLK: \"80/12/31,23:59:59-20\"", true, {80, 12, 31, 23, 59, 59}},
        {"+CCLK: 26/12/15,12:30:45", true, {26, 12, 15, 12, 30, 45}},
        {"+CCLK: \"26/13/15,12:30:45\"", false, {}},
        {"+CCLK: \"26/12/15 12:30:45\"", false, {}},
        {"+CCLK: \"26/12/15,12:30\"", false, {}},
        {"+CCLK: \"26/12/15,12:30:45+\"", false, {}},
    };
    for (const auto& row : rows) {
        auto v = parseCclkLine(row.line);
        ASSERT_EQ(v.has_value(), row.ok) << row.line;
        if (v) {
            EXPECT_EQ(*v, row.values) << row.line;
        }
    }
}

TEST(MemoRecord, FixedLayout) {
    mmi::CardMemo m;
    m.index = 2;
    m.cycle = 1;
    m.alarm = {2026, 5, 1, 8, 30};
    m.weekdays = 0x7f;
    m.fromEditor = true;
    m.title = u"A";
    const auto bytes = mmi::encodeMemo(m);
    ASSERT_TRUE(bytes.has_value());
    // Numbers are big-endian: 07ea is 2026 and 081e is 8:30. Unset start and end times still take
    // six zero bytes each, so the fields after them keep their offsets.
    EXPECT_EQ(mmi::toHex(*bytes), "0002" "0001" "07ea0501081e" "000000000000" "000000000000" "7f" "01" "01" "0041");
    EXPECT_EQ(mmi::decodeMemo(*bytes), m);
}

// Choosing phone memory succeeds with no port set, while SIM1 is refused; only the calls that need
// the card, read and cardClock, fail for lack of a port.
TEST(MemoFactory, MakesAnObjectThatFailsWithoutAPort) {
    IMemo* memo = nullptr;
    ASSERT_EQ(CreateMemo(&memo), 1);
    EXPECT_EQ(memo->selectStorage(kStorageSim1), 0);
    EXPECT_EQ(memo->selectStorage(kStoragePhoneMemory), 1);
    int count = 0, capacity = 0;
    EXPECT_EQ(memo->read(&count, &capacity), 0);
    EXPECT_EQ(memo->cardClock(), nullptr);
    memo->release();
}

} // namespace
