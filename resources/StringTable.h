#pragma once
// The program's texts by resource id: the built-in Simplified Chinese table,
// or the loaded language library's text for the same id.
#include <string>
#include <string_view>
#include <vector>

#include "resources/LanguageAbi.h"

namespace korven::resources {

// The built-in Chinese text of an id; empty when the table has no such id.
std::u16string_view builtinString(unsigned id);
// True when the built-in table carries the id.
bool hasString(unsigned id);
// Every id of the built-in table, ascending.
std::vector<unsigned> stringIds();

// Selects where string() looks first: a language library's lookup, or null
// for the built-in table only. Set once at start-up, before any window.
void setLanguage(LanguageTextFn lookup);

// The text of an id in the selected language; an id the language library
// lacks falls back to the built-in text, an unknown id gives "".
std::u16string string(unsigned id);

} // namespace korven::resources
