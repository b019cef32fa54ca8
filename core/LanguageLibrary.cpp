/*
 * Loads the library for a language number and wraps its lookup function in an object that owns the
 * handle. Each failure ends in null, which callers take as the built-in language.
 */
#include "core/LanguageLibrary.h"

#include <dlfcn.h>

#include "core/LibraryFolders.h"
#include "resources/LanguageAbi.h"

namespace korven {
namespace {

// Owns the dlopen handle. Texts from text() belong to the library, so they must not be used after
// this object is gone.
class LoadedLanguage final : public LanguageLibrary {
public:
    LoadedLanguage(void* handle, resources::LanguageTextFn lookup, std::filesystem::path file)
        : handle_(handle), lookup_(lookup), file_(std::move(file)) {}
    ~LoadedLanguage() override { dlclose(handle_); }
    LoadedLanguage(const LoadedLanguage&) = delete;
    LoadedLanguage& operator=(const LoadedLanguage&) = delete;

    const char16_t* text(unsigned id) const override { return lookup_(id); }
    const std::filesystem::path& file() const override { return file_; }

private:
    void* handle_;
    resources::LanguageTextFn lookup_;
    std::filesystem::path file_;
};

} // namespace

const char* languageLibraryName(int lang) {
    switch (lang) {
    case 1: return "libLexaqua.so";
    case 2: return "libLexterra.so";
    default: return "";
    }
}

std::unique_ptr<LanguageLibrary> loadLanguageLibrary(const std::filesystem::path& folder, int lang) {
    std::string name = languageLibraryName(lang);
    // An unknown language number ends here through the empty name, before any folder is searched.
    if (name.empty() || folder.empty()) return nullptr;
    // Full paths: only the program's own folders are searched.
    std::filesystem::path file;
    void* handle = nullptr;
    for (const auto& where : libraryFolders(folder)) {
        file = where / name;
        // RTLD_LOCAL keeps the library's symbols out of the process-wide lookup.
        if ((handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
    }
    if (!handle) return nullptr;
    auto lookup = reinterpret_cast<resources::LanguageTextFn>(dlsym(handle, resources::kLanguageTextSymbol));
    // The first file that loads decides: without the lookup symbol the result is null, and later
    // folders are not tried.
    if (!lookup) {
        dlclose(handle);
        return nullptr;
    }
    return std::make_unique<LoadedLanguage>(handle, lookup, file);
}

} // namespace korven
