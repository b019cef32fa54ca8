/*
 * Answers text lookups by id. The string function first asks the lookup held in g_language and
 * falls back to the table compiled in from StringRows.inc. That table is copied and sorted on
 * first use, and find searches the sorted copy.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace korven::resources {
namespace {

struct Row {
    unsigned id;
    std::u16string_view text;
};

// Keeps only the id and the Chinese text of each row; the English and Russian columns are dropped
// here.
#define KORVEN_STRING(id, zh, en, ru) Row{id, zh},
constexpr Row kRows[] = {
#include "resources/StringRows.inc"
};
#undef KORVEN_STRING

// Sorted once so a lookup is a binary search; ids are unique (tested).
const auto& sortedRows() {
    static const auto rows = [] {
        std::array<Row, std::size(kRows)> sorted{};
        std::copy(std::begin(kRows), std::end(kRows), sorted.begin());
        std::sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
        return sorted;
    }();
    return rows;
}

const Row* find(unsigned id) {
    const auto& rows = sortedRows();
    auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const Row& r, unsigned v) { return r.id < v; });
    // lower_bound stops at the first id not below the one asked for, so equality must still be
    // checked: with rows 10 and 20, asking for 15 lands on 20 and gives null.
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

std::atomic<LanguageTextFn> g_language{nullptr};

} // namespace

std::u16string_view builtinString(unsigned id) {
    const Row* row = find(id);
    return row ? row->text : std::u16string_view{};
}

bool hasString(unsigned id) { return find(id) != nullptr; }

std::vector<unsigned> stringIds() {
    std::vector<unsigned> ids;
    for (const Row& row : sortedRows())
        ids.push_back(row.id);
    return ids;
}

void setLanguage(LanguageTextFn lookup) { g_language.store(lookup); }

std::u16string string(unsigned id) {
    if (LanguageTextFn lookup = g_language.load()) {
        // Only null falls through to the built-in table; an empty text from the library is
        // returned as it is.
        if (const char16_t* text = lookup(id))
            return text;
    }
    return std::u16string(builtinString(id));
}

} // namespace korven::resources
