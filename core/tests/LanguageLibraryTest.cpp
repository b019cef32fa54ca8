#include <gtest/gtest.h>

#include "core/LanguageLibrary.h"
#include "platform/tests/TempDir.h"

namespace korven {
namespace {

const std::filesystem::path kFolder = KORVEN_TEST_LANGUAGE_DIR;

TEST(LanguageLibraryTest, LoadsTheLibraryOfTheLanguageByNameFromTheFolder) {
    std::unique_ptr<LanguageLibrary> russian = loadLanguageLibrary(kFolder, 2);
    ASSERT_NE(russian, nullptr);
    EXPECT_EQ(russian->file(), kFolder / "libLexterra.so");
    EXPECT_EQ(std::u16string(russian->text(61976)), u"Таво");
    EXPECT_EQ(russian->text(1), nullptr);  // the caller falls back to the built-in text
}

TEST(LanguageLibraryTest, AnythingElseMeansTheBuiltInLanguage) {
    test::TempDir dir;
    dir.write("libLexaqua.so", "not a library");
    EXPECT_EQ(loadLanguageLibrary(kFolder, 1), nullptr);    // absent
    EXPECT_EQ(loadLanguageLibrary(dir.path(), 1), nullptr); // not loadable
    EXPECT_EQ(loadLanguageLibrary(kFolder, 0), nullptr);
    EXPECT_EQ(loadLanguageLibrary(kFolder, 3), nullptr);
    EXPECT_EQ(loadLanguageLibrary({}, 2), nullptr);         // no folder: never the loader's search path
}

} // namespace
} // namespace korven
