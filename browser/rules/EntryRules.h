#pragma once
// The rules of the phonebook entry dialog, without a window: storage index
// and flag, which storages the list offers, the used/free text, the keys the
// number and e-mail fields take, the group list per storage, the checks of
// OK and the filling of the record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/PhonebookEntry.h"

namespace korven::browser {

// Storage index of the dialog: 0 computer, 1 card memory, 2..5 SIM1..SIM4.
inline constexpr int kStorageIndexCount = 6;
std::uint16_t storageFlagOfIndex(int index);  // 0 for an index out of range
std::optional<int> storageIndexOfFlag(std::uint16_t flag);
bool isCardStorageIndex(int index);  // card memory or a SIM

// The indices the storage list offers: computer and card memory always, a
// SIM only while bit k - 1 of the mask says it is present.
std::vector<int> offeredStorageIndices(int simMask);

// The storage a new entry starts in, from the list's category: a SIM or the
// card memory when the category is one, else (the computer, the root) 0.
int newEntryStorageIndex(std::uint32_t categoryCode);
// A new memo starts on the card when the category is the card's memos.
bool newMemoOnCard(std::uint32_t categoryCode);

// "已用%d/可用%d" with the used count and what is left of the total.
std::u16string usedFreeText(std::u16string_view format, int used, int total);

// Characters the mobile, home and office fields take from the keyboard
// (Backspace and the clipboard keys are the widget's to let through).
bool numberCharAccepted(char16_t c);
// The e-mail field refuses "\", "`" and "~".
bool emailCharAccepted(char16_t c);
// A number that may be stored: empty, or only digits and "#*+NPW".
bool isValidNumber(std::u16string_view number);

// What the group list shows for a storage.
struct GroupChoice {
    std::vector<std::u16string> names;
    int selection = -1;  // -1: nothing selected
    bool enabled = false;
};
// computer: all names, no selection, disabled; card memory: the names
// without the last simCount (at least 1) fixed SIM groups, the former
// selection while in range else the first, enabled; SIM k: all names with
// "SIMk" selected (without case; else the last), disabled.
GroupChoice groupChoiceFor(int storageIndex, const std::vector<std::u16string>& names, int simCount,
                           int previousSelection);

struct EntryFields {
    std::u16string name, mobile, home, office, email, fax;
};

// The counts of one card storage as read when the dialog opened.
struct StorageFill {
    int used = 0;
    int total = 0;
    bool full() const { return used >= total; }
};

enum class EntryCheck { Ok, BadMobile, BadHome, BadOffice, CardMemoryFull, SimFull, NoNumber };

// Whether a name fits a storage that holds names of at most limit
// characters: half as many once it holds a character above U+00FF, as the
// card stores such names in two bytes a character.
bool nameFits(std::u16string_view name, int limit);

// The checks of OK in their order: numbers (mobile, home, office), a new
// entry into a full card storage, then at least one number or address.
EntryCheck checkEntry(const EntryFields& fields, bool isNew, int storageIndex, std::optional<StorageFill> target);

// Writes the fields, storage and group into the record; texts longer than
// their field are cut.
void fillEntry(PhonebookEntry& entry, const EntryFields& fields, std::uint16_t location, std::uint32_t groupId);
EntryFields fieldsOf(const PhonebookEntry& entry);
// The card wants a number: "0" goes into the mobile number when the mobile,
// home and office numbers are all empty.
void giveNumberForCard(PhonebookEntry& entry);

}  // namespace korven::browser
