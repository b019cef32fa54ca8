/*
 * Turns a category code into list rows, column headings and cell texts. listRows collects pointers
 * to the store's records, and cellText later formats a cell from the record its row points to, so
 * rows must be built again once the store drops or moves records. The column numbers in the cell
 * functions have to match the order listColumns produces. Texts come through the lookup in
 * RowTextContext, except the message headings, which are read from the string table directly.
 */
#include "browser/rules/ListRows.h"

#include "browser/rules/MessageFolders.h"

#include <cstdio>

#include "contracts/StorageLocation.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/rows/messagesIds.h"
#include "store/FixedText.h"

namespace korven::browser {

using namespace korven::store;

namespace {

constexpr std::uint16_t kStorageOrder[] = {kStorageComputer, kStoragePhoneMemory, kStorageSim1,
                                           kStorageSim2,     kStorageSim3,        kStorageSim4};
// Leaving it out shifts the later columns: store column 6 becomes list column 5, where
// phonebookCell puts the e-mail.
constexpr int kFaxColumn = 5;  // in the store's phonebook table
constexpr int kPhonebookColumns = 7;
constexpr int kMemoColumns = 7;
constexpr int kMessageColumnWidths[kMessageColumns] = {70, 160, 120, 320, 90};

std::u16string ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

std::u16string number(int n) { return ascii(std::to_string(n).c_str()); }

// "%d" in the format replaced by n.
std::u16string withNumber(std::u16string format, int n) {
    // Only the first "%d" is replaced; a format without one gets the number appended.
    const auto at = format.find(u"%d");
    if (at == std::u16string::npos) return format + number(n);
    return format.replace(at, 2, number(n));
}

std::u16string date(int y, int m, int d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return ascii(buf);
}

std::u16string storageCell(std::uint16_t location, const RowTextContext& c) {
    // Computer records keep their storage name without a card; the others show the no-device text.
    if (location != kStorageComputer && !c.connected) return c.text(resources::kStrNoDevice);
    return storageName(location, c.text);
}

std::u16string phonebookCell(const ListRow& row, int column, const RowTextContext& c) {
    const PhonebookEntry& e = *row.entry;
    switch (column) {
    case 0: return storageCell(e.location, c);
    case 1: {
        std::u16string name(textOf(e.name));
        // The number was set by listRows: it is the entry's place among the nameless ones of its
        // storage, not its row number.
        return name.empty() ? withNumber(c.text(resources::kStrUnknownName), row.placeholder) : name;
    }
    case 2: return std::u16string(textOf(e.mobile));
    case 3: return std::u16string(textOf(e.office));
    case 4: return std::u16string(textOf(e.home));
    case 5: return std::u16string(textOf(e.email));
    }
    return {};  // the group column stays empty
}

std::u16string memoCell(const ListRow& row, int column, const RowTextContext& c) {
    const MemoEntry& m = *row.memo;
    switch (column) {
    case 0: return storageCell(m.location, c);
    case 1: return std::u16string(textOf(m.title));
    case 2: return date(m.startYear, m.startMonth, m.startDay);
    case 3: return date(m.endYear, m.endMonth, m.endDay);
    case 4: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d", m.alarmHour, m.alarmMinute);
        return ascii(buf);
    }
    // Stored cycles start at 1 and the store's names at 0, hence the - 1. Without a store the cell
    // is empty.
    case 5: return c.store ? c.store->cycleName(int(m.cycle) - 1) : std::u16string{};
    // Weekdays appear for stored cycle 3 alone, which fillMemo writes for cycle index 2.
    case 6: return m.cycle == 3 && c.store ? c.store->weekdayText(m.weekdays) : std::u16string{};
    }
    return {};
}

} // namespace

std::vector<ListRow> listRows(const CInfoStore& store, std::uint32_t code) {
    std::vector<ListRow> rows;
    if (code > kLastCategoryCode) return rows;
    const std::uint32_t kind = categoryKind(code);
    const std::uint16_t low = categoryLow(code);
    if (kind == kKindPhonebook) {
        const int count = store.entryCount();
        rows.reserve(std::size_t(count));
        // One pass over the entries for each storage asked for, so rows are grouped by storage
        // while the store's order holds inside a group.
        for (std::uint16_t storage : kStorageOrder) {
            if (!(low & storage)) continue;
            // Starts anew per storage: two nameless entries in the computer get 1 and 2, and the
            // first in SIM1 gets 1 again. Named entries get 0.
            int unnamed = 0;
            for (int i = 0; i < count; ++i) {
                PhonebookEntry* e = store.entry(i);
                if (e->location != storage) continue;
                rows.push_back({e, nullptr, e->name[0] == 0 ? ++unnamed : 0});
            }
        }
    } else if (kind == kKindMessages) {
        for (StoredMessage* m : folderMessages(store, code)) rows.push_back({nullptr, nullptr, 0, m});
    } else if (kind == kKindMemos) {
        const int count = store.memoCount();
        for (std::uint16_t storage : {kStorageComputer, kStoragePhoneMemory}) {
            if (!(low & storage)) continue;
            for (int i = 0; i < count; ++i)
                if (MemoEntry* m = store.memo(i); m->location == storage) rows.push_back({nullptr, m, 0});
        }
    }
    return rows;
}

std::vector<Column> listColumns(const CInfoStore& store, std::uint32_t code) {
    std::vector<Column> columns;
    const std::uint32_t kind = categoryKind(code);
    if (code <= kLastCategoryCode && kind == kKindMessages) {
        const std::u16string names = resources::string(resources::kStrMessageColumns);
        std::size_t start = 0;
        for (int width : kMessageColumnWidths) {
            // Without a further comma, end is the string's length and start then stays there. A
            // text with fewer names than widths thus still gives one column per width: "A,B" gives
            // A, B and then empty names.
            const std::size_t end = std::min(names.find(u',', start), names.size());
            columns.push_back({names.substr(start, end - start), width});
            start = std::min(end + 1, names.size());
        }
        return columns;
    }
    if (code > kLastCategoryCode || (kind != kKindPhonebook && kind != kKindMemos)) return columns;
    // An empty name marks the end of the store's table; the loop has no other stop.
    for (int i = 0;; ++i) {
        std::u16string name = store.columnName(code, i);
        if (name.empty()) break;
        if (kind == kKindPhonebook && i == kFaxColumn) continue;
        // The width is asked with the store's index i, which runs one ahead of the list's after
        // the fax column.
        columns.push_back({std::move(name), store.columnWidth(code, i)});
    }
    return columns;
}

std::u16string storageName(std::uint16_t location, const TextLookup& text) {
    switch (location) {
    case kStorageComputer: return text(resources::kStrComputer);
    case kStoragePhoneMemory: return text(resources::kStrPhoneMemory);
    case kStorageSim1: return text(resources::kStrSim1);
    case kStorageSim2: return text(resources::kStrSim2);
    case kStorageSim3: return text(resources::kStrSim3);
    case kStorageSim4: return text(resources::kStrSim4);
    }
    return {};
}

std::u16string cellText(const ListRow& row, int column, const RowTextContext& context) {
    // The first pointer that is set decides the kind of row; columnCountOf tests them in the same
    // order.
    if (row.entry) return phonebookCell(row, column, context);
    if (row.memo) return memoCell(row, column, context);
    if (row.message) return messageCell(*row.message, column, context.text, context.names.get(), context.connected);
    return {};
}

int columnCountOf(const ListRow& row) {
    return row.entry ? kPhonebookColumns : row.memo ? kMemoColumns : row.message ? kMessageColumns : 0;
}

} // namespace korven::browser
