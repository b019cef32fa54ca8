#pragma once
// What a language library (libLexaqua.so English, libLexterra.so Russian)
// exports. The program loads it by name from its own folder and asks it for
// the text of each resource id it shows; an id the library does not carry
// falls back to the built-in Chinese text.

namespace korven::resources {

// dlsym name of the lookup below.
inline constexpr const char* kLanguageTextSymbol = "KorvenLanguageText";

// Returns the NUL-terminated text of a resource id, owned by the library for
// its lifetime, or null when the library has no text for it.
using LanguageTextFn = const char16_t* (*)(unsigned id);

} // namespace korven::resources

extern "C" const char16_t* KorvenLanguageText(unsigned id);
