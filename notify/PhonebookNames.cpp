/*
 * Makes a lookup that scans the store's entries in order, asking for the store afresh each time,
 * and gives the name of the first entry with a matching number.
 */
#include "notify/PhonebookNames.h"

#include "contracts/PhonebookEntry.h"
#include "store/InfoStore.h"

namespace korven::notify {
namespace {

// The view points into the entry's own field, so it must not outlive the entry.
template <std::size_t N>
std::u16string_view fieldText(const char16_t (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length]) ++length;
    return {field, length};
}

bool holdsNumber(const PhonebookEntry& entry, std::u16string_view number) {
    for (const auto* field : {&entry.mobile, &entry.office, &entry.home, &entry.fax}) {
        if (sameNumber(fieldText(*field), number)) return true;
    }
    return false;
}

}  // namespace

NameLookup phonebookNames(std::function<const store::CInfoStore*()> store) {
    return [store = std::move(store)](std::u16string_view number) -> std::u16string {
        const store::CInfoStore* s = store ? store() : nullptr;
        if (!s) return {};
        const int count = s->entryCount();
        for (int i = 0; i < count; ++i) {
            const PhonebookEntry* entry = s->entry(i);
            // A matching entry with an empty name still ends the search; senderLabel then shows
            // the number.
            if (entry && holdsNumber(*entry, number)) return std::u16string(fieldText(entry->name));
        }
        return {};
    };
}

}  // namespace korven::notify
