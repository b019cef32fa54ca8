/*
 * Checks the reading of numbers and texts from INI files, including the odd cases a hand-edited
 * file brings. Each case writes a small file into a temporary folder and reads one key back. The
 * central distinction is between a key that cannot be found, which gives the caller's default, and
 * one that is there with a strange value, where numbers and texts follow different rules.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "platform/tests/TempDir.h"

using namespace korven::platform;
using namespace std::string_literals;  // "..."s keeps embedded NULs and counts the bytes itself
using korven::test::TempDir;

namespace {

struct IntRow {
    const char* name;
    std::string ini;
    const char* section;
    const char* key;
    // A value that is no number reads as 0, so the default must be something else for the two
    // results to be told apart.
    int expected;  // the default is always -77
};

class ProfileIntTest : public ::testing::TestWithParam<IntRow> {};

TEST_P(ProfileIntTest, ReadsLikeThePrivateProfileFunctions) {
    TempDir dir;
    auto file = dir.write("KORVEN.ini", GetParam().ini);
    EXPECT_EQ(profileInt(file, GetParam().section, GetParam().key, -77), GetParam().expected);
}

// 4294967297 is 2^32 + 1, so 1 is left after wrapping. In "first_section_wins" the second [Window]
// is not searched, although only it has the key. The garbled and UTF-16 rows need the s suffix
// because of their zero bytes, and the UTF-16 literal is split before the 7 because "\07" would be
// a single octal escape.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileIntTest,
    ::testing::Values(IntRow{"plain", "[Window]\nMutex=0\n", "Window", "Mutex", 0},
                      IntRow{"crlf_and_blanks", "[ Window ]\r\n  Mutex =  5  \r\n", "Window", "Mutex", 5},
                      IntRow{"section_and_key_ignore_case", "[wINDOW]\nmUTEX=3\n", "Window", "Mutex", 3},
                      IntRow{"first_key_wins", "[Window]\nMutex=1\nMutex=2\n", "Window", "Mutex", 1},
                      IntRow{"first_section_wins", "[Window]\nX=1\n[Window]\nMutex=9\n", "Window", "Mutex", -77},
                      IntRow{"key_in_other_section", "[Other]\nMutex=4\n", "Window", "Mutex", -77},
                      IntRow{"negative", "[P]\nRetryInternal=-5\n", "P", "RetryInternal", -5},
                      IntRow{"plus_sign", "[P]\nk=+12\n", "P", "k", 12},
                      IntRow{"leading_digits_only", "[P]\nk=42abc\n", "P", "k", 42},
                      IntRow{"not_a_number", "[P]\nk=abc\n", "P", "k", 0},
                      IntRow{"hex_is_not_read", "[P]\nk=0x10\n", "P", "k", 0},
                      IntRow{"empty_value_gives_default", "[P]\nk=\n", "P", "k", -77},
                      IntRow{"quoted", "[P]\nk=\"17\"\n", "P", "k", 17},
                      IntRow{"comment_line_skipped", "[P]\n;k=1\nk=2\n", "P", "k", 2},
                      IntRow{"overflow_wraps_at_32_bits", "[P]\nk=4294967297\n", "P", "k", 1},
                      IntRow{"empty_file", "", "P", "k", -77},
                      IntRow{"garbled_file", "\x00\xff\x01[P\x00k=1\xfe"s, "P", "k", -77},
                      IntRow{"utf16_file",
                             "\xff\xfe[\0P\0]\0\n\0k\0=\0"
                             "7\0"s,
                             "P", "k", 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileTest, MissingFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(profileInt(dir.path() / "absent.ini", "Window", "Mutex", 1), 1);
    EXPECT_EQ(profileString(dir.path() / "absent.ini", "S", "k", u"dflt"), u"dflt");
}

TEST(ProfileTest, TextValuesAreCutAt127Units) {
    TempDir dir;
    // 200 units are well over the limit, so a value returned uncut would show.
    std::string longValue(200, 'x');
    auto file = dir.write("a.ini", "[S]\nlong=" + longValue + "\nname=QlxModem AT Port\nblank=\n");
    EXPECT_EQ(profileString(file, "S", "long", u""), std::u16string(127, u'x'));
    EXPECT_EQ(profileString(file, "S", "name", u""), u"QlxModem AT Port");
    // A key that is there with no value gives an empty text, not the default.
    EXPECT_EQ(profileString(file, "S", "blank", u"QlxModem"), u"");
    // The limit also applies to the default: 130 units go in and 127 come back.
    EXPECT_EQ(profileString(file, "S", "absent", std::u16string(130, u'd')), std::u16string(127, u'd'));
}

TEST(ProfileTest, TextValuesDecodeUtf8AndTheAnsiPage) {
    TempDir dir;
    // The three leading bytes are the UTF-8 byte order mark. They must be skipped, or the first
    // line would not be seen as the section [S].
    auto utf8 = dir.write("u.ini", "\xEF\xBB\xBF[S]\nname=\xE4\xB8\xAD\xE6\x96\x87\n");
    EXPECT_EQ(profileString(utf8, "S", "name", u""), u"中文");
    // The GBK bytes below decode to 中文 only in this page, so a page left changed by another test
    // stops this one here.
    ASSERT_EQ(ansiCodePage(), 936);
    auto gbk = dir.write("g.ini", "[S]\nname=\xD6\xD0\xCE\xC4\n");  // not valid UTF-8: read in the page
    EXPECT_EQ(profileString(gbk, "S", "name", u""), u"中文");
}

} // namespace
