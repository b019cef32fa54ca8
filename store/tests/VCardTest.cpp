// vCards as phones, address books and mail programs write them, read into
// contacts; contacts written and read back; and what a storage cannot hold.
#include <gtest/gtest.h>

#include "contracts/StorageLocation.h"
#include "store/ContentLines.h"
#include "store/FixedText.h"
#include "store/VCard.h"
#include "store/VCardPhonebook.h"

namespace korven::store {
namespace {

using K = NumberKind;

// An Android phone's 2.1 export: UTF-8 in quoted-printable, bare TEL types.
constexpr char kAndroid21[] =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=89;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89\r\n"
    "TEL;CELL:138-0013-8000\r\n"
    "TEL;WORK:010 6552 9988\r\n"
    "TEL;HOME:+86 10 8888 7777\r\n"
    "TEL;WORK;FAX:010-12345678\r\n"
    "EMAIL;HOME:zhang@example.com\r\n"
    "END:VCARD\r\n";

// An older phone: Latin-1 in quoted-printable with a soft line break, LF
// line ends, a name only in N, the preferred number second.
constexpr char kFeaturePhone21[] =
    "BEGIN:VCARD\n"
    "VERSION:2.1\n"
    "N;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:M=FC=\n"
    "ller;J=FCrgen\n"
    "TEL;VOICE;CELL:0171 7654321\n"
    "TEL;PREF;CELL;VOICE:+49 171 1234567\n"
    "END:VCARD\n";

// A mail client's 3.0 card: a byte-order mark, escaped commas and
// semicolons, grouped properties, a folded line, two addresses.
constexpr char kMailClient30[] =
    "\xEF\xBB\xBF"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Example Corp//Mail 9.1//EN\r\n"
    "N:Smith\\, Jr.;Anna;;;\r\n"
    "FN:Anna Smith\\, Jr.\\; Sales\r\n"
    "ORG:Example\\, Inc.;\r\n"
    "EMAIL;type=INTERNET;type=WORK:anna@work.example\r\n"
    "EMAIL;type=INTERNET;type=HOME;type=pref:anna@home.example\r\n"
    "item1.TEL;type=CELL;type=VOICE;type=pref:+1 (555) 123-4567\r\n"
    "item1.X-ABLabel:_$!<Mobile>!$_\r\n"
    "TEL;TYPE=WORK,VOICE:+1 555 765 4321\r\n"
    "CATEGORIES:Friends,Work\\,Team\r\n"
    "NOTE:A long note that a mail program folds at seventy-five octets, as it\r\n"
    "  should\\; with a comma\\, too\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Bob\r\n"
    "TEL:555 0100\r\n"
    "END:VCARD\r\n";

// A 4.0 card: tel: URIs, quoted TYPE lists, PREF as a parameter.
constexpr char kModern40[] =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Élodie Durand\r\n"
    "N:Durand;Élodie;;;\r\n"
    "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+33-1-23-45-67-89\r\n"
    "TEL;VALUE=uri;PREF=1;TYPE=\"cell,text\":tel:+33-6-12-34-56-78;ext=12\r\n"
    "TEL;TYPE=fax,work;VALUE=uri:tel:+33-1-98-76-54-32\r\n"
    "EMAIL;TYPE=work:e.durand@example.fr\r\n"
    "EMAIL;PREF=1:elodie@example.fr\r\n"
    "END:VCARD\r\n";

// Cards that cannot be read, between cards that can.
constexpr char kDamaged[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:First\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=E9\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:123\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Last\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut off\r\n";

struct SampleRow {
    const char* label;
    const char* file;
    std::vector<VCardContact> contacts;
    std::vector<VCardRefusal> refused;
};

std::vector<SampleRow> samples() {
    return {
        {"android 2.1",
         kAndroid21,
         {{u"张三",
           {{K::Mobile, u"13800138000", false},
            {K::Office, u"01065529988", false},
            {K::Home, u"+861088887777", false},
            {K::Fax, u"01012345678", false}},
           {u"zhang@example.com"},
           {}}},
         {}},
        {"feature phone 2.1",
         kFeaturePhone21,
         {{u"Jürgen Müller", {{K::Mobile, u"+491711234567", true}, {K::Mobile, u"01717654321", false}}, {}, {}}},
         {}},
        {"mail client 3.0",
         kMailClient30,
         {{u"Anna Smith, Jr.; Sales",
           {{K::Mobile, u"+15551234567", true}, {K::Office, u"+15557654321", false}},
           {u"anna@home.example", u"anna@work.example"},
           {u"Friends", u"Work,Team"}},
          {u"Bob", {{K::Mobile, u"5550100", false, false}}, {}, {}}},  // untyped: a guess
         {}},
        {"4.0",
         kModern40,
         {{u"Élodie Durand",
           {{K::Mobile, u"+33612345678", true}, {K::Home, u"+33123456789", false}, {K::Fax, u"+33198765432", false}},
           {u"elodie@example.fr", u"e.durand@example.fr"},
           {}}},
         {}},
        {"damaged",
         kDamaged,
         // A card with only a number is named by it.
         {{u"First", {}, {}, {}}, {u"123", {{K::Mobile, u"123", false, false}}, {}, {}}, {u"Last", {}, {}, {}}},
         {{2, VCardProblem::BadText}, {5, VCardProblem::NoEnd}}},
    };
}

TEST(VCard, SamplesOfOtherProgramsRead) {
    for (const SampleRow& row : samples()) {
        const VCardFile file = readVCards(row.file);
        EXPECT_EQ(file.contacts, row.contacts) << row.label;
        EXPECT_EQ(file.refused, row.refused) << row.label;
    }
}

// Written by us and read again, every sample's fields stay what they were.
TEST(VCard, SamplesWrittenAgainReadTheSame) {
    for (const SampleRow& row : samples()) {
        std::string written;
        for (const VCardContact& c : readVCards(row.file).contacts) written += writeVCard(c);
        const VCardFile again = readVCards(written);
        EXPECT_EQ(again.contacts, row.contacts) << row.label << "\n" << written;
        EXPECT_TRUE(again.refused.empty()) << row.label;
    }
}

PhonebookEntry entry(std::u16string_view name, std::u16string_view mobile, std::u16string_view office = {},
                     std::u16string_view home = {}, std::u16string_view fax = {}, std::u16string_view email = {},
                     std::uint32_t group = 0) {
    PhonebookEntry e{};
    e.location = kStorageComputer;
    e.groupId = group;
    setText(e.name, name);
    setText(e.mobile, mobile);
    setText(e.office, office);
    setText(e.home, home);
    setText(e.fax, fax);
    setText(e.email, email);
    return e;
}

std::optional<std::uint32_t> groupsByName(std::u16string_view name) {
    if (name == u"Family" || name == u"family") return 3;
    if (name == u"同事") return 5;
    return std::nullopt;
}

std::u16string groupNameOf(std::uint32_t id) { return id == 3 ? u"Family" : id == 5 ? u"同事" : u""; }

// Entries exported and imported again are the same entries, whatever their
// texts hold: separators, backslashes, line ends, long names that fold.
TEST(VCard, EntriesRoundTrip) {
    const std::vector<PhonebookEntry> entries = {
        entry(u"Anna", u"+8613800138000", u"01065529988", u"0105555", u"0106666", u"anna@example.com", 3),
        entry(u"Smith, Jr.; Sales \\ North", u"123", {}, {}, {}, u"a,b;c@example.com"),
        entry(u"王小明", u"13912345678", {}, {}, {}, {}, 5),
        entry(std::u16string(60, u'长') + u"x" + std::u16string(100, u'a'), u"*21#", u"P123W4N"),
        entry(u"two\r\nlines", {}, {}, u"555"),
    };
    std::string file;
    for (const PhonebookEntry& e : entries) file += writeVCard(contactFromEntry(e, groupNameOf(e.groupId)));
    for (std::size_t at = 0, next; at < file.size(); at = next + 2) {
        next = file.find("\r\n", at);
        ASSERT_NE(next, std::string::npos);
        EXPECT_LE(next - at, 75u) << file.substr(at, next - at);
        EXPECT_NE(static_cast<unsigned char>(file[at]) & 0xC0, 0x80u) << "a line starts inside a character";
    }
    const VCardFile read = readVCards(file);
    ASSERT_EQ(read.contacts.size(), entries.size()) << file;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryPlan plan = entryFromContact(read.contacts[i], kStorageComputer, {}, 0, groupsByName);
        EXPECT_TRUE(plan.storable);
        EXPECT_TRUE(plan.leftOut.empty()) << i;
        const PhonebookEntry& a = entries[i];
        const PhonebookEntry& b = plan.entry;
        const std::u16string expectedName = i == 4 ? u"two\nlines" : std::u16string(textOf(a.name));
        EXPECT_EQ(textOf(b.name), expectedName) << i;
        EXPECT_EQ(textOf(b.mobile), textOf(a.mobile)) << i;
        EXPECT_EQ(textOf(b.office), textOf(a.office)) << i;
        EXPECT_EQ(textOf(b.home), textOf(a.home)) << i;
        EXPECT_EQ(textOf(b.fax), textOf(a.fax)) << i;
        EXPECT_EQ(textOf(b.email), textOf(a.email)) << i;
        EXPECT_EQ(b.groupId, a.groupId) << i;
    }
}

struct CapacityRow {
    const char* label;
    VCardContact contact;
    EntryCapacity capacity;
    bool storable;
    std::vector<LeftOut> leftOut;
    std::u16string mobile;
};

// What a storage cannot hold is listed; a name that does not fit keeps the
// entry out rather than being cut.
TEST(VCard, WhatAStorageCannotHoldIsListed) {
    const EntryCapacity sim{14, 20, true};
    const EntryCapacity memory{40, 20, false};
    const VCardContact full{u"Anna",
                            {{K::Mobile, u"111", true}, {K::Mobile, u"222", false}, {K::Office, u"333", false}},
                            {u"a@example.com", u"b@example.com"},
                            {u"Family", u"Club"}};
    const std::vector<CapacityRow> rows = {
        {"sim keeps one number",
         full,
         sim,
         true,
         {LeftOut::ExtraNumber, LeftOut::ExtraNumber, LeftOut::Email, LeftOut::Email, LeftOut::ExtraGroup,
          LeftOut::ExtraGroup},
         u"111"},
        {"memory keeps a second number of a kind in a free field, and the known group",
         full,
         memory,
         true,
         {LeftOut::Email, LeftOut::UnknownGroup},
         u"111"},
        {"a sim's one number is its mobile number, whatever the kind",
         {u"Home", {{K::Home, u"555", false}, {K::Office, u"666", false}}, {}, {}},
         sim,
         true,
         {LeftOut::ExtraNumber},
         u"555"},
        {"name too long for the sim",
         {u"A name of twenty chars", {{K::Mobile, u"1", false}}, {}, {}},
         sim,
         false,
         {LeftOut::NameTooLong},
         u""},
        {"numbers the card cannot dial or hold",
         {u"X",
          {{K::Mobile, u"ext. 12", false}, {K::Mobile, std::u16string(21, u'9'), false}, {K::Home, u"5", false}},
          {},
          {}},
         memory,
         true,
         {LeftOut::NumberNotDialable, LeftOut::NumberTooLong},
         u""},
    };
    for (const CapacityRow& row : rows) {
        const EntryPlan plan = entryFromContact(row.contact, kStorageSim1, row.capacity, 19, groupsByName);
        EXPECT_EQ(plan.storable, row.storable) << row.label;
        std::vector<LeftOut> what;
        for (const LeftOutItem& item : plan.leftOut) what.push_back(item.what);
        EXPECT_EQ(what, row.leftOut) << row.label;
        EXPECT_EQ(textOf(plan.entry.mobile), row.mobile) << row.label;
    }
    const EntryPlan onSim = entryFromContact(full, kStorageSim1, sim, 19, groupsByName);
    EXPECT_EQ(onSim.entry.groupId, 19u);
    EXPECT_EQ(textOf(onSim.entry.email), u"");
    const EntryPlan inMemory = entryFromContact(full, kStoragePhoneMemory, memory, 0, groupsByName);
    EXPECT_EQ(inMemory.entry.groupId, 3u);
    EXPECT_EQ(textOf(inMemory.entry.office), u"333");
    EXPECT_EQ(textOf(inMemory.entry.home), u"222");
    EXPECT_EQ(textOf(inMemory.entry.email), u"a@example.com");
}

// Source: Gammu's test data, tests/vcards/se-2.vcf (a Sony Ericsson
// phone's export, its last line "END:VCARD." with a stray byte).
constexpr char kSonyEricssonStrayByte[] =
    "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:Laurent;Catherine\nTEL;HOME:+33169389055\n"
    "EMAIL;INTERNET;PREF;CHARSET=UTF-8:jacques.garand@club-internet.fr\nEMAIL;INTERNET;CHARSET=UTF-8:\n"
    "EMAIL;INTERNET;CHARSET=UTF-8:\nADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;23 All=C3=A9e d'Ozonvill=\n"
    "e;Athis Mons;;91200;\nBDAY:19650806\nX-IRMC-LUID:000200000119\nEND:VCARD.\n";

// Source: Gammu's test data, tests/vcards/quoted-printable-empty-new-line.vcf:
// a quoted-printable N whose soft line break is followed by an empty line.
constexpr char kQuotedNameSoftBreak[] =
    "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:H=C3=B6rmann;Joseph=\n\nTEL;HOME:028\n"
    "END:VCARD\n";

// Source: Gammu's test data, tests/vcards/gammu.vcf: a number of a kind
// the entry has no field for (TYPE=OTHER,VOICE).
constexpr char kOtherVoice[] =
    "BEGIN:VCARD\nVERSION:3.0\nTEL;CHARSET=\"utf-8\";TYPE=OTHER,VOICE:123465789\nN:Nikdo-ME\n"
    "X-GAMMU-MEMORY:ME\nX-GAMMU-LOCATION:99\nEND:VCARD\n";

// Written by hand after RFC 2426's examples (ORG:ABC\, Inc.;North American
// Division): a company's card with no N or FN, a card that is only a
// number, an untyped TEL before a TYPE=cell one, a name coded with a line
// break and given twice.
constexpr char kNamesAndNumbers[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:ABC\\, Inc.;North American Division\r\nTEL;TYPE=WORK:+15551230000\r\n"
    "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nTEL:10086\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nTEL:5550100\r\nTEL;TYPE=cell:13800138000\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Lee;Kim=0D=0A\r\n"
    "N;ENCODING=QUOTED-PRINTABLE:Lee;Kim=0D=0A\r\nTEL;CELL:123\r\nEND:VCARD\r\n";

TEST(VCard, NamesAndNumbersOfCardsOtherProgramsWrite) {
    const EntryCapacity memory{40, 20, false};
    struct Row {
        const char* label;
        const char* file;
        std::u16string name;
        std::u16string mobile, office, home;
    } rows[] = {
        {"stray byte after END:VCARD", kSonyEricssonStrayByte, u"Catherine Laurent", u"", u"", u"+33169389055"},
        {"soft break before an empty line", kQuotedNameSoftBreak, u"Joseph Hörmann", u"", u"", u"028"},
        {"a kind without a field", kOtherVoice, u"Nikdo-ME", u"123465789", u"", u""},
    };
    for (const Row& row : rows) {
        const VCardFile file = readVCards(row.file);
        ASSERT_TRUE(file.refused.empty()) << row.label;
        ASSERT_EQ(file.contacts.size(), 1u) << row.label;
        EXPECT_EQ(file.contacts[0].name, row.name) << row.label;
        const EntryPlan plan = entryFromContact(file.contacts[0], kStoragePhoneMemory, memory, 0, groupsByName);
        EXPECT_EQ(textOf(plan.entry.mobile), row.mobile) << row.label;
        EXPECT_EQ(textOf(plan.entry.office), row.office) << row.label;
        EXPECT_EQ(textOf(plan.entry.home), row.home) << row.label;
    }
    const VCardFile cards = readVCards(kNamesAndNumbers);
    EXPECT_TRUE(cards.refused.empty());
    ASSERT_EQ(cards.contacts.size(), 4u);
    EXPECT_EQ(cards.contacts[0].name, u"ABC, Inc.");  // the organisation stands for the name
    EXPECT_EQ(cards.contacts[1].name, u"10086");  // and else the number
    EXPECT_EQ(cards.contacts[3].name, u"Kim Lee");  // one line, given once
    // The cell number takes the mobile field; the untyped one a free field.
    const EntryPlan ann = entryFromContact(cards.contacts[2], kStoragePhoneMemory, memory, 0, groupsByName);
    EXPECT_TRUE(ann.leftOut.empty());
    EXPECT_EQ(textOf(ann.entry.mobile), u"13800138000");
    EXPECT_EQ(textOf(ann.entry.office), u"5550100");
}

}  // namespace
}  // namespace korven::store
