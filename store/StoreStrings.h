#pragma once
// The string-table texts the store builds its tables from, by their ids.
// The program may hand in its own lookup (the selected language library);
// ids it does not know fall back to the built-in Simplified Chinese.
#include <functional>
#include <string>

namespace korven::store {

enum StringId : unsigned {
    kStrMessagesRoot = 61447,
    kStrSim1 = 61448,
    kStrSim2 = 61449,
    kStrInbox = 61450,
    kStrOutbox = 61451,
    kStrSent = 61452,
    kStrDrafts = 61453,
    kStrComputer = 61456,
    kStrPhoneMemory = 61642,
    kStrPhonebookRoot = 61651,
    kStrPhonebookColumns = 61652,
    kStrCalendarRoot = 61659,
    kStrGroupsRoot = 61660,
    kStrMemoColumns = 61661,
    kStrCycleNames = 61664,
    kStrSim3 = 61995,
    kStrSim4 = 61997,
    kStrWeekdayNames = 61998,
};

// Returns the text of an id, or an empty text when it has none.
using StringLookup = std::function<std::u16string(unsigned id)>;

// The built-in text of an id; empty for an id the store does not use.
std::u16string builtinString(unsigned id);

} // namespace korven::store
