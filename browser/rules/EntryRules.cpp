/*
 * Holds the rules for phonebook entries, apart from the widgets that use them. Storage indices run
 * from 0 for the computer over 1 for the card memory to n + 1 for SIM n, and one table translates
 * them to the location flag kept in a record. On top of that come the checks made before saving,
 * the group choice for a storage, and the copying between a record and the strings of a form.
 */
#include "browser/rules/EntryRules.h"

#include <algorithm>
#include <array>

#include "contracts/StorageLocation.h"
#include "store/CaseFold.h"
#include "store/FixedText.h"

namespace korven::browser {

namespace {

// The position in this table is the storage index. The dialog picks its storage names by the same
// index, so both orders must agree.
constexpr std::array<std::uint16_t, kStorageIndexCount> kFlags = {kStorageComputer, kStoragePhoneMemory, kStorageSim1,
                                                                  kStorageSim2,     kStorageSim3,        kStorageSim4};

bool isNumberSign(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'#' || c == u'*' || c == u'+' || c == u'N' || c == u'P' || c == u'W';
}

std::u16string formatCount(std::u16string_view format, std::initializer_list<int> values) {
    std::u16string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd' && value != values.end()) {
            for (char c : std::to_string(*value++)) out.push_back(char16_t(c));
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

}  // namespace

std::uint16_t storageFlagOfIndex(int index) {
    return index >= 0 && index < kStorageIndexCount ? kFlags[std::size_t(index)] : 0;
}

std::optional<int> storageIndexOfFlag(std::uint16_t flag) {
    const auto* it = std::find(kFlags.begin(), kFlags.end(), flag);
    if (it == kFlags.end()) return std::nullopt;
    return int(it - kFlags.begin());
}

bool isCardStorageIndex(int index) { return index >= 1 && index < kStorageIndexCount; }

std::vector<int> offeredStorageIndices(int simMask) {
    std::vector<int> indices{0, 1};
    // A simMask of 5 has bits 0 and 2 set, so SIM 1 and SIM 3 add the indices 2 and 4.
    for (int sim = 1; sim <= 4; ++sim)
        if (simMask & (1 << (sim - 1))) indices.push_back(sim + 1);
    return indices;
}

int newEntryStorageIndex(std::uint32_t categoryCode) {
    const std::uint32_t low = categoryCode & 0xFFFF;
    // A root has all low bits set, so without this test the scan below would stop at SIM 4. That
    // scan runs downwards, so a SIM wins over the card memory when both bits are set.
    if (low == 0xFFFF) return 0;
    for (int index = kStorageIndexCount - 1; index >= 1; --index)
        if (low & kFlags[std::size_t(index)]) return index;
    return 0;
}

bool newMemoOnCard(std::uint32_t categoryCode) { return categoryCode == 0x20002; }

std::u16string usedFreeText(std::u16string_view format, int used, int total) {
    // 30 used of 100 gives 30 and 70; when used exceeds total, free is 0 and not negative.
    return formatCount(format, {used, std::max(total - used, 0)});
}

bool numberCharAccepted(char16_t c) { return isNumberSign(c); }

bool emailCharAccepted(char16_t c) { return c != u'\\' && c != u'`' && c != u'~'; }

// An empty number passes; checkEntry looks for missing numbers separately.
bool isValidNumber(std::u16string_view number) {
    return std::all_of(number.begin(), number.end(), [](char16_t c) { return isNumberSign(c); });
}

GroupChoice groupChoiceFor(int storageIndex, const std::vector<std::u16string>& names, int simCount,
                           int previousSelection) {
    GroupChoice choice;
    choice.names = names;
    if (storageIndex == 0) return choice;
    if (storageIndex == 1) {
        const std::size_t fixed = std::size_t(std::max(simCount, 1));
        // Drops one group per SIM from the end, but at least one: 6 names with 2 SIMs leave 4. A
        // previous selection of 5 then falls back to 0, and an empty list gives -1.
        choice.names.resize(names.size() > fixed ? names.size() - fixed : 0);
        const int count = int(choice.names.size());
        choice.selection = previousSelection >= 0 && previousSelection < count ? previousSelection : (count ? 0 : -1);
        choice.enabled = true;
        return choice;
    }
    // Index 2 gives "SIM1". If no group has that name, the last one is selected, or -1 when there
    // are none.
    const std::u16string simName = u"SIM" + std::u16string(1, char16_t(u'0' + storageIndex - 1));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (store::caseFolded(names[i]) == store::caseFolded(simName)) {
            choice.selection = int(i);
            return choice;
        }
    choice.selection = int(names.size()) - 1;
    return choice;
}

bool nameFits(std::u16string_view name, int limit) {
    const bool wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
    // One character above 0xFF halves the limit for the whole name: a limit of 20 or 21 then
    // allows 10 UTF-16 units.
    return static_cast<int>(name.size()) <= (wide ? limit / 2 : limit);
}

EntryCheck checkEntry(const EntryFields& fields, bool isNew, int storageIndex, std::optional<StorageFill> target) {
    if (!isValidNumber(fields.mobile)) return EntryCheck::BadMobile;
    if (!isValidNumber(fields.home)) return EntryCheck::BadHome;
    if (!isValidNumber(fields.office)) return EntryCheck::BadOffice;
    // An unknown fill is not taken as full, and an edited entry is not tested here.
    if (isNew && target && target->full()) {
        if (storageIndex == 1) return EntryCheck::CardMemoryFull;
        if (storageIndex > 1) return EntryCheck::SimFull;
    }
    if (fields.mobile.empty() && fields.office.empty() && fields.home.empty() && fields.email.empty() &&
        fields.fax.empty())
        return EntryCheck::NoNumber;
    return EntryCheck::Ok;
}

// Members of the record not named here keep their values, which matters when an existing entry is
// edited.
void fillEntry(PhonebookEntry& entry, const EntryFields& fields, std::uint16_t location, std::uint32_t groupId) {
    entry.location = location;
    entry.groupId = groupId;
    store::setText(entry.name, fields.name);
    store::setText(entry.mobile, fields.mobile);
    store::setText(entry.home, fields.home);
    store::setText(entry.office, fields.office);
    store::setText(entry.email, fields.email);
    store::setText(entry.fax, fields.fax);
}

EntryFields fieldsOf(const PhonebookEntry& entry) {
    using store::textOf;
    // The values go in by position, so they must follow the member order of EntryFields; a swap of
    // two strings would still compile.
    return {std::u16string(textOf(entry.name)),  std::u16string(textOf(entry.mobile)),
            std::u16string(textOf(entry.home)),  std::u16string(textOf(entry.office)),
            std::u16string(textOf(entry.email)), std::u16string(textOf(entry.fax))};
}

// An entry with only an email or a fax gets "0" as its mobile number, written into the caller's
// record.
void giveNumberForCard(PhonebookEntry& entry) {
    using store::textOf;
    if (textOf(entry.mobile).empty() && textOf(entry.home).empty() && textOf(entry.office).empty())
        store::setText(entry.mobile, u"0");
}

}  // namespace korven::browser
