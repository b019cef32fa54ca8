#pragma once
// The language of the user interface: the built-in Simplified Chinese, or a
// language library loaded by name from the program's folder that supplies
// the texts of the same resource ids.
#include <filesystem>
#include <memory>

namespace korven {

class LanguageLibrary {
public:
    virtual ~LanguageLibrary() = default;
    // The library's text for a resource id, or null when it has none (the
    // caller then uses the built-in text). Owned by the library.
    virtual const char16_t* text(unsigned id) const = 0;
    // The file it was loaded from.
    virtual const std::filesystem::path& file() const = 0;
};

// "libLexaqua.so" for lang 1, "libLexterra.so" for 2, empty otherwise.
const char* languageLibraryName(int lang);

// Loads the library of lang from folder, or from folder/../lib/korven when
// installed. Null means the built-in language:
// lang 0 or out of range, a missing file, or a file that is no language
// library. Never shows anything.
std::unique_ptr<LanguageLibrary> loadLanguageLibrary(const std::filesystem::path& folder, int lang);

} // namespace korven
