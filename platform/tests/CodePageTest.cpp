/*
 * Checks how text converts between UTF-16, the current ANSI code page and UTF-8, above all for
 * input that has no exact result. Unconvertible characters become "?" on the way to the page, and
 * undecodable bytes become U+FFFD on the way back. The page is shared by the whole process: tests
 * here count on 936, so the one that switches to 1252 restores it at its end.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

using namespace korven::platform;

namespace {

TEST(CodePageTest, Gbk936RoundTrip) {
    ASSERT_EQ(ansiCodePage(), kDefaultCodePage);
    std::u16string text = u"短信AT+CMGS=\"中文\"";
    std::string bytes = toAnsi(text);
    // The literal is split after \xC5 because a hex escape takes as many hex digits as follow, and
    // the A of "AT" would be read as one.
    EXPECT_EQ(bytes, "\xB6\xCC\xD0\xC5" "AT+CMGS=\"\xD6\xD0\xCE\xC4\"");
    EXPECT_EQ(fromAnsi(bytes), text);
}

struct ToAnsiRow {
    const char* name;
    std::u16string text;
    std::string expected;
};

TEST(CodePageTest, UnconvertibleUnitsBecomeOneQuestionMarkEach) {
    const ToAnsiRow rows[] = {
        {"thai_letter", u"a\u0E01b", "a?b"},
        {"surrogate_pair_is_one_character", u"x\U0001F600y", "x?y"},
        {"lone_high_surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},
        {"lone_low_surrogate_at_end", std::u16string(u"a") + char16_t(0xDC00), "a?"},
        {"lone_high_surrogate_at_end", std::u16string(u"a") + char16_t(0xD83D), "a?"},
        {"empty", u"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(toAnsi(row.text), row.expected) << row.name;
}

TEST(CodePageTest, InvalidBytesBecomeReplacementCharacters) {
    struct Row {
        const char* name;
        std::string bytes;
        std::u16string expected;
    };
    const Row rows[] = {
        {"lead_byte_cut_at_end", "ab\xD6", u"ab\uFFFD"},
        {"invalid_byte_0xFF", "a\xFF" "b", u"a\uFFFDb"},
        {"valid_then_invalid", "\xD6\xD0\xFF", u"中\uFFFD"},
    };
    for (const auto& row : rows) EXPECT_EQ(fromAnsi(row.bytes), row.expected) << row.name;
}

TEST(CodePageTest, UnknownPageIsRefusedAndTheOldOneKept) {
    EXPECT_FALSE(setAnsiCodePage(99999));
    EXPECT_EQ(ansiCodePage(), 936);
    ASSERT_TRUE(setAnsiCodePage(1252));
    // Page 1252 has é as the byte E9 but no 中, which therefore becomes "?".
    EXPECT_EQ(toAnsi(u"caf\u00E9\u4E2D"), "caf\xE9?");
    EXPECT_EQ(fromAnsi("caf\xE9"), u"caf\u00E9");
    ASSERT_TRUE(setAnsiCodePage(936));
}

TEST(CodePageTest, Utf8BothWaysWithDefinedResultsForBadInput) {
    EXPECT_EQ(toUtf8(u"a中\U0001F600"), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf8("a\xE4\xB8\xAD\xF0\x9F\x98\x80"), u"a中\U0001F600");
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    // In these three cases the replacement is per byte, not per sequence: two bad bytes give two
    // U+FFFD, three give three.
    EXPECT_EQ(fromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");       // overlong "/"
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(fromUtf8("ab\xE4\xB8"), u"ab\uFFFD\uFFFD");  // cut at the end
}

} // namespace
