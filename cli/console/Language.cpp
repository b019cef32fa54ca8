/*
 * Picks korvenctl's language and answers text lookups in it as UTF-8. chooseLanguage() only
 * decides, from sources its caller has collected; useLanguage() then loads the library and hooks
 * loadedText() into the program's string table. From there text(), and textWith() and
 * localizedBuiltin() through it, give that language.
 */
#include "cli/console/Language.h"

#include <climits>
#include <memory>

#include "core/LanguageLibrary.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "platform/ProgramPaths.h"
#include "resources/StringTable.h"

namespace korven::cli {
namespace {

// Holds the one loaded library for the process. loadedText() is passed as a plain function pointer
// and can carry no object, so it finds the library here.
std::unique_ptr<LanguageLibrary>& loaded() {
    static std::unique_ptr<LanguageLibrary> library;
    return library;
}

const char16_t* loadedText(unsigned id) { return loaded() ? loaded()->text(id) : nullptr; }

Language fromLocale(std::string_view locale) {
    if (locale.rfind("zh", 0) == 0) return Language::Chinese;
    if (locale.rfind("ru", 0) == 0) return Language::Russian;
    return Language::English;
}

} // namespace

std::optional<Language> languageFromCode(std::string_view code) {
    if (code == "zh") return Language::Chinese;
    if (code == "en") return Language::English;
    if (code == "ru") return Language::Russian;
    return std::nullopt;
}

Language chooseLanguage(const LanguageSources& s) {
    // An option with an unknown code is passed over, and the search goes on with the setting.
    if (s.option)
        if (auto chosen = languageFromCode(*s.option)) return *chosen;
    if (s.iniLang) return *s.iniLang >= 0 && *s.iniLang <= 2 ? static_cast<Language>(*s.iniLang) : Language::Chinese;
    for (const char* variable : {s.lcAll, s.lcMessages, s.lang})
        if (variable && *variable) return fromLocale(variable);
    return Language::English;
}

std::optional<int> iniLanguage(const std::filesystem::path& iniFile) {
    // A sentinel no file can hold tells "absent" from every written value.
    const int value = platform::profileInt(iniFile, "Lang", "lang", INT_MIN);
    if (value == INT_MIN) return std::nullopt;
    return value;
}

void useLanguage(Language language) {
    loaded().reset();
    resources::setLanguage(nullptr);
    // Chinese is built in and needs no library. The hook is set only after a successful load, so a
    // failed one leaves the built-in texts in place.
    if (language == Language::Chinese) return;
    loaded() = loadLanguageLibrary(platform::programFolder(), static_cast<int>(language));
    if (loaded()) resources::setLanguage(&loadedText);
}

std::string text(unsigned id) { return platform::toUtf8(resources::string(id)); }

std::string textWith(unsigned id, std::initializer_list<std::string_view> args) {
    std::string pattern = text(id), out;
    auto next = args.begin();
    // Inserted arguments go straight to out and are not scanned again, so a "%s" inside one stays
    // as it is. Once the arguments run out, further "%s" in the pattern are copied literally.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%s") == 0 && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string localizedBuiltin(std::u16string_view builtin) {
    for (unsigned id : resources::stringIds())
        if (resources::builtinString(id) == builtin) return text(id);
    return platform::toUtf8(builtin);
}

} // namespace korven::cli
