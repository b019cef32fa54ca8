#pragma once
// Shared body of the two language libraries: one column of StringRows.inc
// exported through KorvenLanguageText. KORVEN_LANGUAGE_COLUMN picks the column.
#include <algorithm>
#include <string_view>

#include "resources/LanguageAbi.h"

namespace {

struct LanguageRow {
    unsigned id;
    const char16_t* text;
};

#define KORVEN_STRING(id, zh, en, ru) LanguageRow{id, KORVEN_LANGUAGE_COLUMN(zh, en, ru)},
constexpr LanguageRow kLanguageRows[] = {
#include "resources/StringRows.inc"
};
#undef KORVEN_STRING

} // namespace

extern "C" __attribute__((visibility("default"))) const char16_t* KorvenLanguageText(unsigned id) {
    auto it = std::find_if(std::begin(kLanguageRows), std::end(kLanguageRows),
                           [id](const LanguageRow& row) { return row.id == id; });
    return it != std::end(kLanguageRows) ? it->text : nullptr;
}
