/*
 * Pins down formatUtf16 by comparing whole results: printf widths, precisions and length modifiers
 * on UTF-16 text first, then odd inputs such as a null string, a lone percent sign and an unknown
 * letter.
 */
#include <gtest/gtest.h>

#include "platform/WideFormat.h"

using korven::platform::formatUtf16;

namespace {

TEST(WideFormatTest, FormatsLikePrintfWithWideStrings) {
    EXPECT_EQ(formatUtf16(u"m_pPortAttrMain->ComName = %s ", u"COM12"), u"m_pPortAttrMain->ComName = COM12 ");
    EXPECT_EQ(formatUtf16(u"[%5d|%-4d|%04X|%x|%u]", 42, -7, 0xBEEF, 255u, 3000000000u), u"[   42|-7  |BEEF|ff|3000000000]");
    EXPECT_EQ(formatUtf16(u"%ld %lld %zu", 1L, -2LL, std::size_t(3)), u"1 -2 3");
    EXPECT_EQ(formatUtf16(u"%.2f %g", 3.14159, 0.5), u"3.14 0.5");
    EXPECT_EQ(formatUtf16(u"%c%c|%hs|%S|%ls", u'中', u'A', "ab", "cd", u"ef"), u"中A|ab|cd|ef");
    // A precision cuts the string, so %.2s keeps ab of abcdef; the star takes its width from the
    // arguments, so 3 and 7 print as 7 behind two spaces.
    EXPECT_EQ(formatUtf16(u"[%6s][%-6s][%.2s][%*d]", u"ab", u"ab", u"abcdef", 3, 7), u"[    ab][ab    ][ab][  7]");
    EXPECT_EQ(formatUtf16(u"100%% %s", static_cast<const char16_t*>(nullptr)), u"100% (null)");
    EXPECT_EQ(formatUtf16(u"tail %"), u"tail %");
    EXPECT_EQ(formatUtf16(u"%y"), u"%y");
}

TEST(WideFormatTest, PercentNWritesNothing) {
    int target = 5;
    // %n still uses up its argument: &target is skipped, so %d prints 9.
    EXPECT_EQ(formatUtf16(u"a%nb%d", &target, 9), u"ab9");
    EXPECT_EQ(target, 5);
}

} // namespace
