/*
 * Checks that the string rows, the menus and tool bars, and the two language libraries agree on
 * their text ids. The rows are expanded a second time into a bare id array to expose duplicates,
 * while stringIds() is the reference list for the libraries. The language callback is shared by
 * the whole process, so the test that installs one also removes it. The library tests load real
 * shared objects from the directory named by KORVEN_TEST_BIN and fail when it is unset.
 */
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "resources/MenuData.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

using namespace korven::resources;

namespace {

// Pulls the rows straight from the data file, so a duplicate id (which the
// sorted lookup would hide) is seen.
#define KORVEN_STRING(id, zh, en, ru) id,
constexpr unsigned kRowIds[] = {
#include "resources/StringRows.inc"
};
#undef KORVEN_STRING

// Walks depth-first, an entry before the contents of its popup, and only appends, so ids already
// in out stay there.
void collectTextIds(const std::vector<MenuItem>& items, std::vector<unsigned>& out) {
    for (const MenuItem& item : items) {
        if (!item.isSeparator())
            out.push_back(item.textId);
        collectTextIds(item.popup, out);
    }
}

} // namespace

TEST(StringTable, IdsAreUniqueAndAllFound) {
    std::set<unsigned> seen;
    for (unsigned id : kRowIds) {
        EXPECT_TRUE(seen.insert(id).second) << "duplicate string id " << id;
        EXPECT_FALSE(builtinString(id).empty()) << id;
    }
    // Compared with the distinct ids, so a row missing from stringIds() or an extra id there
    // changes the count.
    EXPECT_EQ(stringIds().size(), seen.size());
    // Id 1 plays the unknown id here: its lookup gives an empty text instead of failing.
    EXPECT_FALSE(hasString(1));
    EXPECT_EQ(string(1), u"");
}

TEST(StringTable, LanguageFallsBackToBuiltinPerId) {
    // A null from the callback means "no text for this id" and sends that one lookup back to the
    // built-in table.
    setLanguage([](unsigned id) -> const char16_t* { return id == kStrAppTitle ? u"Other" : nullptr; });
    EXPECT_EQ(string(kStrAppTitle), u"Other");
    EXPECT_EQ(string(kStrNoDevice), u"未连接设备");
    // Without this reset the fake title would still be in force for tests that run later in the
    // process.
    setLanguage(nullptr);
    EXPECT_EQ(string(kStrAppTitle), u"Tavo");
}

TEST(StringTable, MenusAndToolBarUseKnownTexts) {
    for (unsigned menuId : {unsigned(kMenuMain), unsigned(kMenuTray), unsigned(kMenuInfoFrame), unsigned(kMenuInfoList)}) {
        std::vector<unsigned> ids;
        collectTextIds(loadMenu(menuId), ids);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(ids.empty()) << menuId;
        for (unsigned id : ids)
            EXPECT_TRUE(hasString(id)) << "menu " << menuId << " text " << id;
    }
    for (unsigned bar : {unsigned(kToolBarMain), unsigned(kToolBarInfo)}) {
        for (const ToolBarButton& button : toolBarButtons(bar)) {
            // Buttons with a negative image are skipped; for the others the command id is also the
            // id of the tip text.
            if (button.image >= 0) {
                EXPECT_TRUE(hasString(button.command)) << "tip of " << button.command;
            }
        }
    }
    EXPECT_TRUE(loadMenu(999).empty());
}

// Both language libraries carry every id of the built-in table.
class LanguageLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageLibrary, CarriesEveryId) {
    const char* bin = std::getenv("KORVEN_TEST_BIN");
    // Must stop here on null, since building a std::string from a null pointer is undefined.
    ASSERT_NE(bin, nullptr);
    std::string path = std::string(bin) + "/" + GetParam();
    // RTLD_NOW makes an unresolved symbol fail at this call and not in the middle of the test;
    // RTLD_LOCAL keeps the symbols of one library from serving the other.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto lookup = reinterpret_cast<LanguageTextFn>(dlsym(handle, kLanguageTextSymbol));
    ASSERT_NE(lookup, nullptr);
    for (unsigned id : stringIds()) {
        const char16_t* text = lookup(id);
        // An assertion, not an expectation, because the next line reads through the pointer.
        ASSERT_NE(text, nullptr) << id;
        EXPECT_NE(text[0], u'\0') << id;
    }
    EXPECT_EQ(lookup(1), nullptr);
    EXPECT_NE(std::u16string(lookup(kStrConfirmExit)), std::u16string(builtinString(kStrConfirmExit)));
    // A Chinese text is translated, never carried over as it is: no Han
    // character and no Chinese punctuation ("：", "“%s”", "（") stays behind.
    auto chinese = [](std::u16string_view t) {
        // Han characters, CJK punctuation and full-width forms, in that order; "：" is U+FF1A and
        // so falls in the third range.
        return std::any_of(t.begin(), t.end(), [](char16_t c) {
            return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
        });
    };
    for (unsigned id : stringIds()) {
        // Built-in texts without Chinese, such as the title "Tavo", are exempt and may be the same
        // in every language.
        if (chinese(builtinString(id))) {
            EXPECT_FALSE(chinese(lookup(id))) << id;
            EXPECT_NE(std::u16string(lookup(id)), builtinString(id)) << id;
        }
    }
    // Unloading makes lookup and the texts inside the library invalid, so this comes after the
    // last use.
    dlclose(handle);
}

INSTANTIATE_TEST_SUITE_P(Both, LanguageLibrary, ::testing::Values("libLexaqua.so", "libLexterra.so"));
