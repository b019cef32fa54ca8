// Which contacts are one person: each row a small phonebook across the
// computer, the card's memory and the SIMs, and the groups it holds.
#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "store/DuplicateContacts.h"
#include "store/FixedText.h"

namespace korven::store {
namespace {

// A contact in short form: numbers left out are empty.
struct Contact {
    const char16_t* name;
    std::uint16_t location;
    const char16_t* mobile;
    const char16_t* office = u"";
    const char16_t* home = u"";
};

// The groups hold positions in book, in ascending order, with the reason the entries were found to
// be one person.
struct Row {
    const char* label;
    std::vector<Contact> book;
    std::vector<DuplicateGroup> groups;
};

// Where both reasons would fit, the name is the one given: the first row shares a name and a
// number and expects kName. Two empty names do not count as the same name, so nameless entries can
// match by numbers alone.
constexpr auto kName = DuplicateReason::SameName;
constexpr auto kNumbers = DuplicateReason::SameNumbers;

// Under the same name, one common number is enough, or one side having no number. Under different
// names all the numbers must agree, so Dad and Mum stay apart because Mum has a mobile as well.
// Spaces, hyphens, a country prefix and a leading 0 make no difference: 030123456 equals
// +4930123456. In the row of three places the two SIM entries share no number; each joins through
// the computer's entry, which holds both.
TEST(DuplicateContacts, FindsEachPersonKeptMoreThanOnce) {
    const Row rows[] = {
        {"a SIM copy keeps fewer numbers and another case and spacing",
         {{u"Zhang Wei", kStoragePhoneMemory, u"13800138000", u"010-6234 5678"},
          {u"zhang  WEI ", kStorageSim1, u"+86 138 0013 8000"}},
         {{{0, 1}, kName}}},
        {"full case folding",
         {{u"STRASSE", kStorageComputer, u"030123456"}, {u"Straße", kStorageSim2, u"+4930123456"}},
         {{{0, 1}, kName}}},
        {"the same numbers under two names, in any order",
         {{u"张伟", kStorageComputer, u"13800138000", u"01062345678"},
          {u"Zhang Wei", kStoragePhoneMemory, u"+861062345678", u"", u"0086 13800138000"}},
         {{{0, 1}, kNumbers}}},
        {"a name a SIM cut short, the one number the same",
         {{u"Alexander Petrov", kStoragePhoneMemory, u"+79161234567"},
          {u"Alexander Pe", kStorageSim1, u"+7 916 123-45-67"}},
         {{{0, 1}, kNumbers}}},
        {"one name with no number and one with a number",
         {{u"Li Na", kStorageComputer, u""}, {u"li na", kStoragePhoneMemory, u"13912345678"}},
         {{{0, 1}, kName}}},
        {"the same name, other numbers: two people",
         {{u"Li Na", kStoragePhoneMemory, u"13900000001"}, {u"Li Na", kStorageSim1, u"13900000002"}},
         {}},
        {"a shared home number under two names: two people",
         {{u"Dad", kStoragePhoneMemory, u"", u"", u"01062345678"},
          {u"Mum", kStoragePhoneMemory, u"13800138000", u"", u"01062345678"}},
         {}},
        {"a short code is no tail of a longer number",
         {{u"Service", kStorageSim1, u"10086"}, {u"Bank", kStoragePhoneMemory, u"+8610086"}},
         {}},
        {"three places, one person, and a stranger between",
         {{u"Wang Fang", kStorageComputer, u"13600000000", u"02161234567"},
          {u"Other", kStoragePhoneMemory, u"13700000000"},
          {u"wang fang", kStorageSim1, u"+8613600000000"},
          {u"Wang Fang", kStorageSim2, u"021-61234567"}},
         {{{0, 2, 3}, kName}}},
        {"nameless entries with one number",
         {{u"", kStorageSim1, u"13500000000"}, {u"", kStorageSim2, u"13500000000"}},
         {{{0, 1}, kNumbers}}},
        {"nameless and numberless entries are nobody", {{u"", kStorageSim1, u""}, {u"", kStorageSim2, u""}}, {}},
    };
    // Each row gets a phonebook of its own, so nothing found in one row can affect the next.
    for (const Row& row : rows) {
        std::vector<PhonebookEntry> entries;
        for (const Contact& c : row.book) {
            // Value-initialized, so fields a row does not set, fax among them, are empty and add
            // no numbers.
            PhonebookEntry e{};
            e.location = c.location;
            setText(e.name, c.name);
            setText(e.mobile, c.mobile);
            setText(e.office, c.office);
            setText(e.home, c.home);
            entries.push_back(e);
        }
        // Pointers are collected after the last push_back, because growth of entries would move
        // the records they point to.
        std::vector<const PhonebookEntry*> pointers;
        for (const PhonebookEntry& e : entries) pointers.push_back(&e);
        // Positions, reasons and the order of groups are compared together; an empty list demands
        // that nothing was found.
        EXPECT_EQ(findDuplicateContacts(pointers), row.groups) << row.label;
    }
}

}  // namespace
}  // namespace korven::store
