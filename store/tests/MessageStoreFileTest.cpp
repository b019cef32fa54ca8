/*
 * Checks the message store backup file by writing stores and reading them back, by looking at raw
 * offsets, and by feeding the reader files built or cut by hand. The file is a version field,
 * three counts, then messages, phonebook entries and memos, each section led by its record size
 * even when it is empty. The tests share fill() for a store with known contents and header() for
 * the start of a handmade file. Offsets are written out as numbers instead of being taken from the
 * code under test, so a change of layout shows up here. Damaged input is expected to end in a
 * failed result, with either a message or the whole records read so far.
 */
#include <csignal>
#include <cstring>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "store/InfoStore.h"
#include "store/MessageChains.h"
#include "store/MessageStoreFile.h"
#include "store/RecordBytes.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

// The version takes 34 UTF-16 units, 68 bytes, and the three 32-bit counts take 12. The first
// record size therefore stands at 80 and the first message at 84.
constexpr std::size_t kHeader = 68 + 12;

// Two long messages (2 and 3 parts) around a single one, entries on the
// computer and the card, and memos on both sides.
void fill(CInfoStore& store) {
    // Keeps the pointers addMessage returned until all parts are in, then links them in the order
    // of the texts. This relies on the pointers staying valid while more messages are added.
    auto chain = [&](std::initializer_list<const char16_t*> texts) {
        std::vector<StoredMessage*> parts;
        for (auto t : texts) parts.push_back(store.addMessage(makeMessage(t, 2)));
        CInfoStore::linkParts(parts);
    };
    chain({u"two-1", u"two-2"});
    store.addMessage(makeMessage(u"single"));
    chain({u"three-1", u"three-2", u"three-3"});
    PhonebookEntry e = makeEntry(u"李四", 4, u"13800000000");
    // Eight different nonzero bytes, so that reserved data lost or shifted on the way shows in the
    // comparison of whole records.
    std::memcpy(e.componentReserved, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    e.groupId = 19;
    setText(e.email, u"li@example.com");
    setText(e.fax, u"010-1234");
    store.addEntry(e);
    // Added second but sorted first: Anna becomes entry 0 and 李四 entry 1, which the layout test
    // relies on.
    store.addEntry(makeEntry(u"Anna", 1, u"555"));
    store.addMemo(makeMemo(u"computer memo", 1));
    store.addMemo(makeMemo(u"card memo", 2));
}

// Follows next until it is null, so a null start gives an empty list. The previous links are not
// looked at.
std::vector<std::u16string> chainTexts(const StoredMessage* first) {
    std::vector<std::u16string> out;
    for (const StoredMessage* m = first; m; m = m->next) out.emplace_back(textOf(m->record.text));
    return out;
}

// The offsets are read directly and not through readMessageStore, because a mistake shared by
// writer and reader would cancel out in a round trip.
TEST(MessageStoreFile, LayoutAsAnIndependentReaderSeesIt) {
    ScratchFolder dir;
    CInfoStore store;
    fill(store);
    ASSERT_TRUE(writeMessageStore(&store, dir / "a.msf").ok);
    auto bytes = readBytes(dir / "a.msf");
    EXPECT_EQ(u16Text(bytes, 0, 34), u"QLX_VANTOLKIRBEN_STORAGE_20080219");
    // Six messages, two entries and one memo: the memo on the card is not counted.
    EXPECT_EQ(getU32(bytes, 68), 6u);
    EXPECT_EQ(getU32(bytes, 72), 2u);
    EXPECT_EQ(getU32(bytes, 76), 1u);
    EXPECT_EQ(getU32(bytes, 80), 916u);
    const std::size_t msg = 84;
    // next-part counts 1, 0, 0, 2, 0, 0; previous nonzero only in following parts
    const std::uint32_t next[] = {1, 0, 0, 2, 0, 0};
    // In store order the records are two-1, two-2, single, three-1, three-2, three-3, so those at
    // 1, 4 and 5 follow another part.
    const bool following[] = {false, true, false, false, true, true};
    for (int i = 0; i < 6; ++i) {
        std::size_t at = msg + 916 * std::size_t(i);
        EXPECT_EQ(getU32(bytes, at + 4), next[i]) << i;
        EXPECT_EQ(getU32(bytes, at) != 0, following[i]) << i;
        // The location is a 16-bit number with the low byte first. It is 1 in the file although
        // fill() gave the chained messages 2.
        EXPECT_EQ(bytes[at + 8] | (bytes[at + 9] << 8), 1) << "location of " << i;
    }
    // Record 4 is the middle part of the second chain. Its text field starts at 592 and its 162
    // units, 324 bytes, end exactly at 916.
    EXPECT_EQ(u16Text(bytes, msg + 916 * 4 + 592, 162), u"three-2");
    // 84 + 6 * 916 = 5580, where the phonebook's record size stands; the entries begin 4 bytes
    // later.
    const std::size_t pb = msg + 916 * 6;
    EXPECT_EQ(getU32(bytes, pb), 984u);
    EXPECT_EQ(u16Text(bytes, pb + 4 + 20, 241), u"Anna");  // store order: sorted
    EXPECT_EQ(u16Text(bytes, pb + 4 + 984 + 20, 241), u"李四");
    EXPECT_EQ(bytes[pb + 4 + 984 + 8], 1);  // written with location 1
    // 5580 + 4 + 2 * 984 = 7552, where the memo record size stands.
    const std::size_t memo = pb + 4 + 2 * 984;
    EXPECT_EQ(getU32(bytes, memo), 156u);
    EXPECT_EQ(u16Text(bytes, memo + 4 + 52, 52), u"computer memo");
    // One memo record ends the file at 7712 bytes, so nothing of the card memo is written after
    // it.
    EXPECT_EQ(bytes.size(), memo + 4 + 156);
    // The store's own records keep their locations.
    EXPECT_EQ(store.message(0)->record.location, 2);
    EXPECT_EQ(store.entry(1)->location, 4);
}

// Compares records by memcmp, which also covers reserved bytes and whatever lies behind the end of
// a text.
TEST(MessageStoreFile, RoundTripKeepsEveryField) {
    ScratchFolder dir;
    CInfoStore original;
    fill(original);
    ASSERT_TRUE(writeMessageStore(&original, dir / "a.msf").ok);
    CInfoStore copy;
    FileResult r = readMessageStore(&copy, dir / "a.msf");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(copy.messageCount(), 6);
    for (int i = 0; i < 6; ++i) {
        MessageEntry expected = original.message(i)->record;
        // The writer stores location 1 for every message, so the copy differs from the original in
        // this field alone. The change is made on a local copy of the record.
        expected.location = 1;
        EXPECT_EQ(std::memcmp(&expected, &copy.message(i)->record, sizeof expected), 0) << i;
    }
    EXPECT_EQ(chainTexts(copy.message(0)), (std::vector<std::u16string>{u"two-1", u"two-2"}));
    // The single message stands between two chains and must not be joined to either.
    EXPECT_EQ(copy.message(2)->next, nullptr);
    EXPECT_EQ(copy.message(2)->previous, nullptr);
    EXPECT_EQ(chainTexts(copy.message(3)), (std::vector<std::u16string>{u"three-1", u"three-2", u"three-3"}));
    ASSERT_EQ(copy.entryCount(), 2);
    for (int i = 0; i < 2; ++i) {
        PhonebookEntry expected = *original.entry(i);
        expected.location = 1;
        EXPECT_EQ(std::memcmp(&expected, copy.entry(i), sizeof expected), 0) << i;
    }
    ASSERT_EQ(copy.memoCount(), 1);
    // No location is adjusted here, because the memo that is saved was already at location 1.
    EXPECT_EQ(std::memcmp(original.memo(0), copy.memo(0), sizeof(MemoEntry)), 0);
}

TEST(MessageStoreFile, AddressFillingItsFieldKeepsEveryDigit) {
    // "+" and 20 digits fill the 21-unit field with no terminator behind;
    // the time stamp that follows in the record stays whole.
    ScratchFolder dir;
    CInfoStore store;
    MessageEntry full = makeMessage(u"full");
    setFieldText(full.address, u"+12345678901234567890");
    store.addMessage(full);
    store.addMessage(makeMessage(u"short"));
    ASSERT_TRUE(writeMessageStore(&store, dir / "a.msf").ok);
    const auto bytes = readBytes(dir / "a.msf");
    // The address covers 510 to 552 and the time stamp 552 to 592. A terminator added behind the
    // 21st unit would overwrite the first unit of the time stamp.
    EXPECT_EQ(u16Text(bytes, 84 + 510, 21), u"+12345678901234567890");
    EXPECT_EQ(u16Text(bytes, 84 + 552, 20), u"24-05-17 09:30:00");
    CInfoStore copy;
    ASSERT_TRUE(readMessageStore(&copy, dir / "a.msf").ok);
    ASSERT_EQ(copy.messageCount(), 2);
    EXPECT_EQ(textOf(copy.message(0)->record.address), u"+12345678901234567890");
    EXPECT_EQ(textOf(copy.message(0)->record.timestamp), u"24-05-17 09:30:00");
    // The second message has an address shorter than the field, so both ways for the text to end
    // are read from one file.
    EXPECT_EQ(textOf(copy.message(1)->record.address), u"+8613800138000");
}

TEST(MessageStoreFile, OnlyComputerMemos) {
    ScratchFolder dir;
    CInfoStore store;
    store.addMemo(makeMemo(u"a"));
    store.addMemo(makeMemo(u"b"));
    ASSERT_TRUE(writeMessageStore(&store, dir / "m.msf").ok);
    auto bytes = readBytes(dir / "m.msf");
    // The two empty sections still contribute their 4-byte sizes: 80 + 3 * 4 + 2 * 156 = 404
    // bytes.
    ASSERT_EQ(bytes.size(), kHeader + 4 + 4 + 4 + 2 * 156);
    EXPECT_EQ(getU32(bytes, 68), 0u);
    EXPECT_EQ(getU32(bytes, 72), 0u);
    EXPECT_EQ(getU32(bytes, 76), 2u);
    EXPECT_EQ(getU32(bytes, 80), 916u);
    EXPECT_EQ(getU32(bytes, 84), 984u);
    EXPECT_EQ(getU32(bytes, 88), 156u);
}

TEST(MessageStoreFile, TruncatedAtEveryBoundaryKeepsWholeRecords) {
    ScratchFolder dir;
    CInfoStore original;
    fill(original);
    ASSERT_TRUE(writeMessageStore(&original, dir / "full.msf").ok);
    const auto full = readBytes(dir / "full.msf");
    // Worked out, these are 84 for the messages, 5580 and 5584 for the phonebook size and entries,
    // 7552 and 7556 for the memo size and memo.
    const std::size_t msgs = kHeader + 4, pbSize = msgs + 6 * 916, pb = pbSize + 4, memoSize = pb + 2 * 984,
                      memo = memoSize + 4;
    // The three numbers are the whole records expected to stay in the store. wrongType is set only
    // for the cut inside the version: without a full version the file is not recognised, while a
    // later cut fails with an empty message.
    struct Cut {
        const char* label;
        std::size_t length;
        int messages, entries, memos;
        bool wrongType;
    } cuts[] = {
        {"inside the version", 40, 0, 0, 0, true},
        {"after the version", 68, 0, 0, 0, false},
        {"inside the counts", 74, 0, 0, 0, false},
        {"after the counts", kHeader, 0, 0, 0, false},
        {"after the message size", msgs, 0, 0, 0, false},
        {"inside the first chain", msgs + 916 + 10, 1, 0, 0, false},
        {"after the first chain", msgs + 2 * 916, 2, 0, 0, false},
        {"inside the last chain", msgs + 5 * 916, 5, 0, 0, false},
        {"after the messages", pbSize, 6, 0, 0, false},
        {"after the phonebook size", pb, 6, 0, 0, false},
        {"inside an entry", pb + 984 + 500, 6, 1, 0, false},
        {"after the phonebook", memoSize, 6, 2, 0, false},
        {"after the memo size", memo, 6, 2, 0, false},
        {"inside the memo", memo + 155, 6, 2, 0, false},
    };
    for (const Cut& cut : cuts) {
        writeBytes(dir / "cut.msf", std::vector<std::uint8_t>(full.begin(), full.begin() + long(cut.length)));
        CInfoStore store;
        FileResult r = readMessageStore(&store, dir / "cut.msf");
        // Each length is short of the full file, so each read must report failure even where it
        // ends exactly between two records.
        EXPECT_FALSE(r.ok) << cut.label;
        EXPECT_EQ(r.message, cut.wrongType ? kTextWrongFileType : u"") << cut.label;
        EXPECT_EQ(store.messageCount(), cut.messages) << cut.label;
        EXPECT_EQ(store.entryCount(), cut.entries) << cut.label;
        EXPECT_EQ(store.memoCount(), cut.memos) << cut.label;
    }
    // Parts read before the cut stay linked.
    writeBytes(dir / "cut.msf", std::vector<std::uint8_t>(full.begin(), full.begin() + long(msgs + 5 * 916)));
    CInfoStore store;
    readMessageStore(&store, dir / "cut.msf");
    // The first part announces two more but only one is there. The chain is made of what was read
    // and ends after three-2.
    EXPECT_EQ(chainTexts(store.message(3)), (std::vector<std::u16string>{u"three-1", u"three-2"}));
}

// A file built by hand: version, counts and sections.
std::vector<std::uint8_t> header(const char16_t* version, std::uint32_t m, std::uint32_t p, std::uint32_t n) {
    // The field starts as zeros, so a version of 33 characters, 66 bytes, is followed by its
    // terminator. The loop does not check the length; a version must not exceed 34 units.
    std::vector<std::uint8_t> out(68, 0);
    for (std::size_t i = 0; version[i]; ++i) {
        out[2 * i] = std::uint8_t(version[i]);
        out[2 * i + 1] = std::uint8_t(version[i] >> 8);
    }
    putU32(out, m);
    putU32(out, p);
    putU32(out, n);
    return out;
}

// An older version string does not by itself mean older phonebook records: the size 984 in the
// file selects the current layout.
TEST(MessageStoreFile, OlderVersionWithCurrentPhonebookRecords) {
    ScratchFolder dir;
    auto bytes = header(u"QLX_VANTOLKIRBEN_STORAGE_20040907", 0, 1, 0);
    putU32(bytes, 916);
    putU32(bytes, 984);
    std::array<std::uint8_t, 984> entry;
    writeRecord(makeEntry(u"Old", 1, u"123"), entry);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    // The memo size has to be there although no memo follows. A file that stops before it is read
    // as cut short and the result would not be ok.
    putU32(bytes, 156);
    writeBytes(dir / "old.msf", bytes);
    CInfoStore store;
    ASSERT_TRUE(readMessageStore(&store, dir / "old.msf").ok);
    ASSERT_EQ(store.entryCount(), 1);
    EXPECT_EQ(textOf(store.entry(0)->mobile), u"123");
}

// The fields lie at 20 for the name, 46 mobile, 88 office and 130 home. The home number has 21
// units, 42 bytes, and so ends at 172, the smallest of the three sizes.
TEST(MessageStoreFile, OlderPhonebookRecords) {
    ScratchFolder dir;
    for (std::uint32_t size : {296u, 300u, 172u}) {
        auto bytes = header(u"QLX_VANTOLKIRBEN_STORAGE_20040907", 0, 2, 0);
        putU32(bytes, 916);
        putU32(bytes, size);
        for (int k = 0; k < 2; ++k) {
            // Zero filling gives each text its terminator, since put() writes only the characters,
            // low byte first.
            std::vector<std::uint8_t> rec(size, 0);
            rec[8] = 2;       // location
            rec[10] = 0xAB;   // copied unchanged
            rec[16] = 7;      // group id
            auto put = [&](std::size_t at, std::u16string_view s) {
                for (std::size_t i = 0; i < s.size(); ++i) {
                    rec[at + 2 * i] = std::uint8_t(s[i]);
                    rec[at + 2 * i + 1] = std::uint8_t(s[i] >> 8);
                }
            };
            put(20, k ? u"王五" : u"Zed");
            put(46, u"139");
            put(88, u"010");
            put(130, u"021");
            if (size > 172) rec[200] = 0xEE;  // behind the home number: ignored
            bytes.insert(bytes.end(), rec.begin(), rec.end());
        }
        putU32(bytes, 156);
        writeBytes(dir / "old.msf", bytes);
        CInfoStore store;
        ASSERT_TRUE(readMessageStore(&store, dir / "old.msf").ok) << size;
        ASSERT_EQ(store.entryCount(), 2) << size;
        const PhonebookEntry* e = store.entry(0);  // 王五 (WW) before Zed
        EXPECT_EQ(textOf(e->name), u"王五");
        EXPECT_EQ(e->location, 2);
        EXPECT_EQ(e->reserved10[0], 0xAB);
        EXPECT_EQ(e->groupId, 7u);
        EXPECT_EQ(textOf(e->mobile), u"139");
        EXPECT_EQ(textOf(e->office), u"010");
        EXPECT_EQ(textOf(e->home), u"021");
        // The older layout has no place for a fax number or an email address, so both must come
        // out empty and not hold bytes from elsewhere in the record.
        EXPECT_EQ(textOf(e->fax), u"");
        EXPECT_EQ(textOf(e->email), u"");
    }
}

// Older records smaller than their last field: what the record holds is
// read, the fields it does not reach stay empty. The records are laid out
// as the older version's table gives them.
TEST(MessageStoreFile, OlderPhonebookRecordsShorterThanTheirFields) {
    ScratchFolder dir;
    struct Case {
        std::uint32_t size;
        std::u16string_view name, mobile, office, home;
    };
    // The cut follows from the offsets. With 134 bytes the home number at 130 has 4 bytes, two
    // units: "02". With 50 the mobile number at 46 keeps "13". With 21 the name at 20 has one
    // byte, 0x5A, read as Z with a high byte of zero. With 20 the entry still counts, with all
    // texts empty.
    const Case cases[] = {
        {171, u"Zed", u"139", u"010", u"021"},
        {134, u"Zed", u"139", u"010", u"02"},  // the home number is cut
        {100, u"Zed", u"139", u"010", u""},
        {50, u"Zed", u"13", u"", u""},
        {21, u"Z", u"", u"", u""},  // the first unit's low byte only
        {20, u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        auto bytes = header(u"QLX_VANTOLKIRBEN_STORAGE_20040907", 0, 1, 0);
        putU32(bytes, 916);
        putU32(bytes, c.size);
        // The record is built at its full 172 bytes and then only the first c.size are copied, so
        // a case must not be larger than that.
        std::vector<std::uint8_t> rec(172, 0);
        rec[8] = 2;
        auto put = [&](std::size_t at, std::u16string_view s) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                rec[at + 2 * i] = std::uint8_t(s[i]);
                rec[at + 2 * i + 1] = std::uint8_t(s[i] >> 8);
            }
        };
        put(20, u"Zed");
        put(46, u"139");
        put(88, u"010");
        put(130, u"021");
        bytes.insert(bytes.end(), rec.begin(), rec.begin() + c.size);
        putU32(bytes, 156);
        writeBytes(dir / "short.msf", bytes);
        CInfoStore store;
        ASSERT_TRUE(readMessageStore(&store, dir / "short.msf").ok) << c.size;
        ASSERT_EQ(store.entryCount(), 1) << c.size;
        const PhonebookEntry* e = store.entry(0);
        EXPECT_EQ(e->location, 2) << c.size;
        EXPECT_EQ(textOf(e->name), c.name) << c.size;
        EXPECT_EQ(textOf(e->mobile), c.mobile) << c.size;
        EXPECT_EQ(textOf(e->office), c.office) << c.size;
        EXPECT_EQ(textOf(e->home), c.home) << c.size;
    }
    // Less than the 20 bytes before the name is no record.
    for (std::uint32_t size : {19u, 0u}) {
        // The count says 3 and the rest of the file is complete, so the record size is the only
        // reason to fail. A size of 0 must not turn the count into empty entries either.
        auto bytes = header(u"QLX_VANTOLKIRBEN_STORAGE_20040907", 0, 3, 0);
        putU32(bytes, 916);
        putU32(bytes, size);
        bytes.insert(bytes.end(), 3 * size, 0);
        putU32(bytes, 156);
        writeBytes(dir / "sliver.msf", bytes);
        CInfoStore store;
        EXPECT_FALSE(readMessageStore(&store, dir / "sliver.msf").ok) << size;
        EXPECT_EQ(store.entryCount(), 0) << size;
    }
}

// The file is otherwise complete, with valid sizes and no records, so only the version can cause
// the refusal.
TEST(MessageStoreFile, WrongVersionLeavesTheStoreUnchanged) {
    ScratchFolder dir;
    auto bytes = header(u"QLX_VANTOLKIRBEN_STORAGE_20990101", 0, 0, 0);
    putU32(bytes, 916);
    putU32(bytes, 984);
    putU32(bytes, 156);
    writeBytes(dir / "bad.msf", bytes);
    CInfoStore store;
    // An entry present beforehand shows that a refused file neither clears the store nor adds to
    // it.
    store.addEntry(makeEntry(u"kept"));
    FileResult r = readMessageStore(&store, dir / "bad.msf");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kTextWrongFileType);
    EXPECT_EQ(store.entryCount(), 1);
    EXPECT_EQ(readMessageStore(&store, dir / "missing.msf").message, kTextCannotOpenFile);
    // A null store is a success even though the file does not exist, so the file is not what
    // decides here.
    EXPECT_TRUE(readMessageStore(nullptr, dir / "missing.msf").ok);
}

TEST(MessageStoreFile, HostileCountsAndSizes) {
    ScratchFolder dir;
    std::array<std::uint8_t, 916> record;
    MessageEntry m = makeMessage(u"x");
    m.nextPart = 0xFFFFFFFF;  // claims four billion parts follow
    writeRecord(m, record);
    // Fills the text field from 592 to the end of the record, so no zero unit stops a reader that
    // looks for one.
    std::fill(record.begin() + 592, record.end(), 0x41);  // text without its NUL

    struct Row {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::u16string message;
        int messages;
    };
    std::vector<Row> rows;
    {
        // Two whole records follow, but the first claims far more parts than a chain may have. The
        // file is refused and not even the first message is kept.
        auto b = header(u"QLX_VANTOLKIRBEN_STORAGE_20080219", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        putU32(b, 916);
        b.insert(b.end(), record.begin(), record.end());
        b.insert(b.end(), record.begin(), record.end());
        rows.push_back({"huge counts and part count", b, kTextWrongFileType, 0});
    }
    {
        auto b = header(u"QLX_VANTOLKIRBEN_STORAGE_20080219", 0xFFFFFFFF, 0, 0);
        putU32(b, 0);
        rows.push_back({"message size 0", b, kTextWrongFileType, 0});
    }
    {
        // A whole record follows the size, so the size itself is what gets the file refused and
        // not missing data.
        auto b = header(u"QLX_VANTOLKIRBEN_STORAGE_20080219", 1, 0, 0);
        putU32(b, 0x7FFFFFFF);
        b.insert(b.end(), record.begin(), record.end());
        rows.push_back({"message size too big", b, kTextWrongFileType, 0});
    }
    {
        auto b = header(u"QLX_VANTOLKIRBEN_STORAGE_20080219", 0, 0xFFFFFFFF, 0);
        putU32(b, 916);
        putU32(b, 1);
        b.resize(b.size() + 4096, 0x20);
        rows.push_back({"phonebook size 1", b, kTextWrongFileType, 0});
    }
    {
        // Any size other than 984 can be an older layout, if it reaches the name at 20. This one
        // is therefore treated like a file cut inside its first record: it fails with an empty
        // message and no wrong type.
        auto b = header(u"QLX_VANTOLKIRBEN_STORAGE_20080219", 0, 1, 0);
        putU32(b, 916);
        putU32(b, 0xFFFFFFF0);  // older records of 4 GB
        b.resize(b.size() + 1000, 0);
        rows.push_back({"phonebook size 4 GB", b, u"", 0});
    }
    {
        // Memo records have one size only, so 157 is refused although no memo bytes follow.
        auto b = header(u"QLX_VANTOLKIRBEN_STORAGE_20080219", 0, 0, 3);
        putU32(b, 916);
        putU32(b, 984);
        putU32(b, 157);
        rows.push_back({"memo size off by one", b, kTextWrongFileType, 0});
    }
    for (const Row& row : rows) {
        writeBytes(dir / "h.msf", row.bytes);
        CInfoStore store;
        FileResult r = readMessageStore(&store, dir / "h.msf");
        EXPECT_FALSE(r.ok) << row.label;
        EXPECT_EQ(r.message, row.message) << row.label;
        EXPECT_EQ(store.messageCount(), row.messages) << row.label;
        for (int i = 0; i < store.messageCount(); ++i)
            EXPECT_EQ(textOf(store.message(i)->record.text).size(), 161u) << row.label;
    }
}

// A long message has at most 255 parts; a longer chain is a damaged file.
TEST(MessageStoreFile, ChainsOfAtMost255Parts) {
    ScratchFolder dir;
    // The number counts the parts after the first: 254 makes a chain of 255, the longest allowed,
    // and 255 makes one of 256.
    for (std::uint32_t following : {254u, 255u}) {
        auto b = header(u"QLX_VANTOLKIRBEN_STORAGE_20080219", following + 1, 0, 0);
        putU32(b, 916);
        std::array<std::uint8_t, 916> record;
        for (std::uint32_t k = 0; k <= following; ++k) {
            MessageEntry m = makeMessage(u"part");
            // Only the first record carries the number of parts that follow; in the others it is
            // 0, as the writer leaves it.
            m.nextPart = k == 0 ? following : 0;
            writeRecord(m, record);
            b.insert(b.end(), record.begin(), record.end());
        }
        putU32(b, 984);
        putU32(b, 156);
        writeBytes(dir / "c.msf", b);
        CInfoStore store;
        const FileResult r = readMessageStore(&store, dir / "c.msf");
        if (following == 254) {
            EXPECT_TRUE(r.ok);
            ASSERT_EQ(store.messageCount(), 255);
            const auto positions = partPositions(store);
            EXPECT_EQ(positions.front().part, 1);
            EXPECT_EQ(positions.back().part, 255);
            EXPECT_EQ(positions.back().parts, 255);
        } else {
            EXPECT_EQ(r.message, kTextWrongFileType);
            // All 256 records are whole, yet none is kept: the chain is refused as a unit and not
            // shortened to 255.
            EXPECT_EQ(store.messageCount(), 0);
        }
    }
}

// Parts are numbered along their links while the result stays in store order. b2 is stored before
// b1, so {2, 3} comes before {1, 3}, and a message without links counts as part 1 of 1.
TEST(MessageChains, PartPositionsInStoreOrder) {
    CInfoStore store;
    StoredMessage* a1 = store.addMessage(makeMessage(u"a1"));
    store.addMessage(makeMessage(u"single"));
    StoredMessage* b2 = store.addMessage(makeMessage(u"b2"));
    StoredMessage* a2 = store.addMessage(makeMessage(u"a2"));
    StoredMessage* b1 = store.addMessage(makeMessage(u"b1"));
    StoredMessage* b3 = store.addMessage(makeMessage(u"b3"));
    CInfoStore::linkParts(std::vector<StoredMessage*>{a1, a2});
    CInfoStore::linkParts(std::vector<StoredMessage*>{b1, b2, b3});
    std::vector<std::pair<int, int>> got;
    for (const PartPosition& p : partPositions(store)) got.emplace_back(p.part, p.parts);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}, {2, 3}, {2, 2}, {1, 3}, {3, 3}}));
}

TEST(MessageStoreFile, FailedWriteKeepsThePreviousBackup) {
    ScratchFolder dir;
    CInfoStore small;
    small.addEntry(makeEntry(u"previous"));
    ASSERT_TRUE(writeMessageStore(&small, dir / "b.msf").ok);
    const auto before = readBytes(dir / "b.msf");

    // 200 messages of 916 bytes are 183200 bytes, well above the limit of 65536, so the write
    // fails partway and not at the start.
    CInfoStore big;
    for (int i = 0; i < 200; ++i) big.addMessage(makeMessage(u"filler"));
    // A file size limit stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Passing the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write fail with an error the writer can report.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Copying the old limits leaves the hard one as it was. Only the soft limit is lowered, so it
    // can be raised again without privileges.
    rlimit limit = old;
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    FileResult r = writeMessageStore(&big, dir / "b.msf");
    // Put back before the checks, because the limit holds for the whole process and would affect
    // later writes.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(readBytes(dir / "b.msf"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left

    EXPECT_EQ(writeMessageStore(&small, dir / "no-such-folder" / "b.msf").message, kTextCannotOpenFile);
    // A null store reports success without creating a file, which the next line confirms.
    EXPECT_TRUE(writeMessageStore(nullptr, dir / "x.msf").ok);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.msf"));
}

} // namespace
} // namespace korven::store
