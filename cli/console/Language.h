#pragma once
// Which language korvenctl speaks, and its texts. The texts are the
// program's string table (built-in Chinese, libLexaqua.so English,
// libLexterra.so Russian), so both speak with one voice.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korven::cli {

// Values of KORVEN.ini [Lang] lang.
enum class Language { Chinese = 0, English = 1, Russian = 2 };

// "zh", "en", "ru" -> the language; anything else -> nullopt.
std::optional<Language> languageFromCode(std::string_view code);

struct LanguageSources {
    std::optional<std::string> option;   // --lang, already checked
    std::optional<int> iniLang;          // [Lang] lang when the key is present
    const char* lcAll = nullptr;         // the environment, null when unset
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
};

// --lang, else the setting (0..2; other values are the built-in language as
// the program reads them), else the first non-empty of LC_ALL, LC_MESSAGES,
// LANG: zh*, ru* and en* name their language; C, POSIX and every language
// without a table get English.
Language chooseLanguage(const LanguageSources& sources);

// [Lang] lang of a KORVEN.ini, when the key is there.
std::optional<int> iniLanguage(const std::filesystem::path& iniFile);

// Loads the language's library from the program's folders and makes text()
// and the program's string table answer in it. A missing library leaves the
// built-in texts. Call once, at start.
void useLanguage(Language language);

// The text of a string-table id in the chosen language, as UTF-8.
std::string text(unsigned id);

// text(id) with each "%s" replaced by the next argument, in order.
std::string textWith(unsigned id, std::initializer_list<std::string_view> args);

// A text the libraries produced in built-in Chinese, in the chosen language
// when the string table carries it; else unchanged.
std::string localizedBuiltin(std::u16string_view builtin);

} // namespace korven::cli
