// Text from the card or a file reaches a terminal without control sequences,
// and JSON output survives bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/console/JsonOut.h"
#include "cli/console/VisibleText.h"

namespace korven::cli {
namespace {

TEST(VisibleText, ShowsControlsAndStrayBytesVisibly) {
    const struct {
        std::string in, shown;
    } cases[] = {
        {"Bob 13800138000", "Bob 13800138000"},
        {"张三", "张三"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},  // retitles an xterm
        {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},        // clears it
        {"\xc2\x9b" "2J", "\\u009b2J"},               // C1 CSI as UTF-8
        {"line one\nline two\r\t", "line one\\nline two\\r\\t"},
        {"del\x7f", "del\\x7f"},
        {"\xff\xfe", "\\xff\\xfe"},                   // no UTF-8 at all
        {"\xc0\xaf", "\\xc0\\xaf"},                   // overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
        {"cut \xe4\xb8", "cut \\xe4\\xb8"},           // cut inside a character
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.in), c.shown) << c.in;
}

TEST(VisibleText, LinesKeepTheirBreaksOnly) {
    EXPECT_EQ(visibleLines("下载失败！\r\n请再试一次！\n"), "下载失败！\n请再试一次！\n");
    EXPECT_EQ(visibleLines("a\x1b[2J\rb\nc"), "a\\x1b[2J\\rb\nc");
}

TEST(VisibleText, Utf8Check) {
    EXPECT_TRUE(isValidUtf8("Привет, 世界 😀"));
    EXPECT_FALSE(isValidUtf8("name\xff"));
    EXPECT_FALSE(isValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_EQ(utf8OrEscaped("a\xff\x1b" "b"), "a\\xff\x1b" "b");
}

TEST(JsonOut, StrayBytesInValuesAndKeysAreEscapedNotThrown) {
    nlohmann::json report = {{"file", "/tmp/\xff.msf"}, {"list", {"ok", "\xc3"}}, {"key\xfe", 1}};
    std::string line;
    ASSERT_NO_THROW(line = jsonLine(report));
    const auto back = nlohmann::json::parse(line);
    EXPECT_EQ(back["file"], "/tmp/\\xff.msf");
    EXPECT_EQ(back["list"][1], "\\xc3");
    EXPECT_EQ(back["key\\xfe"], 1);
    nlohmann::ordered_json ordered = {{"b", "\xff"}, {"a", 1}};
    EXPECT_EQ(jsonLine(ordered), "{\"b\":\"\\\\xff\",\"a\":1}\n");
}

} // namespace
} // namespace korven::cli
