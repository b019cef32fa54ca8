// What merging a group of duplicates keeps, takes in and removes: each row
// a group as the finder gives it.
#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "store/ContactMerge.h"
#include "store/FixedText.h"

namespace korven::store {
namespace {

// A contact in short form: fields left out are empty. There is no name, since entryOf gives all of
// them the same one.
struct Contact {
    std::uint16_t location;
    const char16_t* mobile;
    const char16_t* office = u"";
    const char16_t* home = u"";
    const char16_t* fax = u"";
    const char16_t* email = u"";
};

// kept, removed and left are positions in group. In these rows each position appears in exactly
// one of the three.
struct Row {
    const char* label;
    std::vector<Contact> group;
    std::size_t kept;
    Contact merged;
    std::vector<std::size_t> removed, left;
};

// Builds the inputs and the expected result alike, so both go through the same setText.
PhonebookEntry entryOf(const Contact& c) {
    PhonebookEntry e{};
    e.location = c.location;
    setText(e.name, u"Zhang Wei");
    setText(e.mobile, c.mobile);
    setText(e.office, c.office);
    setText(e.home, c.home);
    setText(e.fax, c.fax);
    setText(e.email, c.email);
    return e;
}

// The rows fix the order of choice: phone memory, then computer, then SIM, and the earlier entry
// on a tie. An entry is removed only when all it holds is in the merged one; otherwise it is left
// whole.
TEST(ContactMerge, KeepsTheRoomiestEntryAndTakesInWhatFits) {
    // In the third row the phone memory's entry takes the home number and e-mail from the
    // computer's. The SIM's number was a mobile, but that field is taken, as are office and home,
    // so it lands in fax. In the fourth row all fields are full: number 5 and the second e-mail
    // find no room, so entries 1 and 2 stay, while the SIM's 4 is already the fax number and its
    // entry goes.
    const Row rows[] = {
        {"a SIM copy goes into the card memory's entry",
         {{kStoragePhoneMemory, u"13800138000", u"01062345678"}, {kStorageSim1, u"+8613800138000"}},
         0,
         {kStoragePhoneMemory, u"13800138000", u"01062345678"},
         {1},
         {}},
        {"the computer's entry before a SIM's, whatever comes first",
         {{kStorageSim1, u"13900000001"}, {kStorageComputer, u"13900000001", u"", u"", u"", u"li@example.com"}},
         1,
         {kStorageComputer, u"13900000001", u"", u"", u"", u"li@example.com"},
         {0},
         {}},
        {"numbers keep their kind where its field is empty, an e-mail comes too",
         {{kStorageComputer, u"13800138000", u"", u"075512345678", u"", u"zw@example.com"},
          {kStoragePhoneMemory, u"13800138000", u"01062345678"},
          {kStorageSim2, u"02161234567"}},
         1,
         {kStoragePhoneMemory, u"13800138000", u"01062345678", u"075512345678", u"02161234567", u"zw@example.com"},
         {0, 2},
         {}},
        {"what finds no room stays where it is",
         {{kStoragePhoneMemory, u"1", u"2", u"3", u"4", u"a@example.com"},
          {kStorageComputer, u"1", u"5"},
          {kStorageComputer, u"2", u"", u"", u"", u"b@example.com"},
          {kStorageSim1, u"4"}},
         0,
         {kStoragePhoneMemory, u"1", u"2", u"3", u"4", u"a@example.com"},
         {3},
         {1, 2}},
        {"the card's memory before the computer, though it holds fewer numbers",
         {{kStorageComputer, u"13800138000", u"01062345678"}, {kStoragePhoneMemory, u"13800138000"}},
         1,
         {kStoragePhoneMemory, u"13800138000", u"01062345678"},
         {0},
         {}},
        {"two SIMs: the first kept",
         {{kStorageSim1, u"13500000000"}, {kStorageSim2, u"13500000000"}},
         0,
         {kStorageSim1, u"13500000000"},
         {1},
         {}},
    };
    for (const Row& row : rows) {
        std::vector<PhonebookEntry> entries;
        for (const Contact& c : row.group) entries.push_back(entryOf(c));
        // The pointers are taken in a second pass, once entries has its final size: a push_back
        // that moved the vector's storage would leave earlier pointers dangling.
        std::vector<const PhonebookEntry*> group;
        for (const PhonebookEntry& e : entries) group.push_back(&e);
        const ContactMergePlan plan = planContactMerge(group);
        const PhonebookEntry merged = entryOf(row.merged);
        EXPECT_EQ(plan.kept, row.kept) << row.label;
        EXPECT_EQ(plan.merged.location, merged.location) << row.label;
        // Numbers are compared field by field as text, so a number that lands under the wrong kind
        // fails although it was kept.
        for (auto field :
             {&PhonebookEntry::mobile, &PhonebookEntry::office, &PhonebookEntry::home, &PhonebookEntry::fax})
            EXPECT_EQ(textOf(plan.merged.*field), textOf(merged.*field)) << row.label;
        EXPECT_EQ(textOf(plan.merged.email), textOf(merged.email)) << row.label;
        // Compared as vectors, so the positions must come in ascending order as the rows list
        // them.
        EXPECT_EQ(plan.removed, row.removed) << row.label;
        EXPECT_EQ(plan.left, row.left) << row.label;
    }
}

}  // namespace
}  // namespace korven::store
