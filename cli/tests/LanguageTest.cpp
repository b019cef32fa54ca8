// Which language korvenctl speaks: --lang, else KORVEN.ini, else the locale.
#include <gtest/gtest.h>

#include "cli/console/Language.h"
#include "platform/tests/TempDir.h"
#include "resources/CliStringIds.h"

namespace korven::cli {
namespace {

TEST(LanguageChoice, OptionThenSettingThenLocale) {
    using L = Language;
    const std::optional<std::string> none;
    const struct {
        std::optional<std::string> option;
        std::optional<int> ini;
        const char *lcAll, *lcMessages, *lang;
        Language expected;
    } cases[] = {
        {"ru", 1, "zh_CN.UTF-8", nullptr, nullptr, L::Russian},     // --lang wins over everything
        {"en", std::nullopt, nullptr, nullptr, "zh_CN.UTF-8", L::English},
        {none, 2, "en_US.UTF-8", nullptr, nullptr, L::Russian},     // the setting wins over the locale
        {none, 0, "en_US.UTF-8", nullptr, nullptr, L::Chinese},     // lang=0 is a choice, not "unset"
        {none, 9, "en_US.UTF-8", nullptr, nullptr, L::Chinese},     // out of range: built-in, as the program reads it
        {none, std::nullopt, "ru_RU.UTF-8", "en_US", "zh_CN", L::Russian},  // LC_ALL first
        {none, std::nullopt, "", "zh_TW.UTF-8", "en_US", L::Chinese},       // empty counts as unset
        {none, std::nullopt, nullptr, nullptr, "ru_UA.UTF-8", L::Russian},
        {none, std::nullopt, "C.UTF-8", nullptr, "zh_CN", L::English},      // C: no language, English
        {none, std::nullopt, "de_DE.UTF-8", nullptr, nullptr, L::English},  // no table for it
        {none, std::nullopt, nullptr, nullptr, nullptr, L::English},
    };
    for (const auto& c : cases) {
        LanguageSources s{c.option, c.ini, c.lcAll, c.lcMessages, c.lang};
        EXPECT_EQ(chooseLanguage(s), c.expected)
            << (c.option ? *c.option : "-") << " " << (c.ini ? *c.ini : -1) << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
    EXPECT_FALSE(languageFromCode("de"));
    EXPECT_FALSE(languageFromCode("EN"));
}

TEST(LanguageChoice, SettingPresentOnlyWhenTheKeyIs) {
    test::TempDir dir;
    EXPECT_EQ(iniLanguage(dir.path() / "missing.ini"), std::nullopt);
    EXPECT_EQ(iniLanguage(dir.write("a.ini", "[Setting]\nport=3\n")), std::nullopt);
    EXPECT_EQ(iniLanguage(dir.write("b.ini", "[LANG]\nLang=2\n")), 2);
    EXPECT_EQ(iniLanguage(dir.write("c.ini", "[Lang]\nlang=0\n")), 0);
}

TEST(LanguageChoice, TextsComeFromTheChosenTable) {
    useLanguage(Language::Russian);
    EXPECT_EQ(text(resources::kCliExamples), "Примеры:");
    EXPECT_EQ(textWith(resources::kCliUnknownCommand, {"x"}), "неизвестная команда «x»");
    // What the libraries produce in built-in Chinese follows the choice too.
    EXPECT_EQ(localizedBuiltin(u"SIM卡1"), "SIM1");
    EXPECT_EQ(localizedBuiltin(u"no such text"), "no such text");
    useLanguage(Language::English);
    EXPECT_EQ(text(resources::kCliExamples), "Examples:");
    useLanguage(Language::Chinese);
    EXPECT_EQ(text(resources::kCliExamples), "示例：");
}

} // namespace
} // namespace korven::cli
