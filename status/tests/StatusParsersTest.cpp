/*
 * Compares each text parser of the status module with tables of inputs and the exact results
 * expected. The rows sit on both sides of an edge, or cut a reply short field by field, so a
 * parser that moves a boundary or reads one comma too far fails here. The replies are UTF-16
 * literals, while the serial number check takes bytes as narrow strings. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "status/StatusParsers.h"

namespace korven::status::test {
namespace {

// The gsm flag picks the scale. With it 1 to 6 gives 161, 7 to 13 gives 162 and so on up to 33;
// without it the bands start at 101 and end at 191. A value outside its scale gives 160, so 20 is
// 163 with the flag and 160 without.
TEST(SignalIcon, ScaleEdges) {
    struct Row {
        int value;
        bool gsm;
        int icon;
    };
    const std::vector<Row> rows = {
        {0, true, 160},    {1, true, 161},    {6, true, 161},    {7, true, 162},    {13, true, 162},
        {14, true, 163},   {20, true, 163},   {21, true, 164},   {27, true, 164},   {28, true, 165},
        {33, true, 165},   {34, true, 160},   {99, true, 160},   {-1, true, 160},   {100, false, 160},
        {101, false, 161}, {117, false, 161}, {118, false, 162}, {135, false, 162}, {136, false, 163},
        {153, false, 163}, {154, false, 164}, {171, false, 164}, {172, false, 165}, {191, false, 165},
        {192, false, 160}, {20, false, 160},  {199, false, 160},
    };
    for (const auto& row : rows) EXPECT_EQ(signalIcon(row.value, row.gsm), row.icon) << row.value << (row.gsm ? " gsm" : " other");
}

// Blanks and one sign may come before the digits, and reading ends at the first other character.
// No digits give 0, as in "- 1", where a blank follows the sign. A number too large stops at the
// limit of int instead of wrapping.
TEST(LeadingInt, ReadsLikeTheCRuntime) {
    struct Row {
        std::u16string text;
        int value;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied.
    const std::vector<Row> rows = {{u" 25", 25},          {u"\t-7,1", -7},         {u"+3", 3},   {u"", 0},
                                   {u"x1", 0},            {u"15\r\n", 15},         {u"- 1", 0},  {u"99999999999", 2147483647},
                                   {u"-99999999999", -2147483647 - 1}};
    for (const auto& row : rows) EXPECT_EQ(leadingInt(row.text), row.value);
}

// Mode counts only when a comma follows it: 15 is read from "2,3,0,15,1" and dropped from
// "2,3,0,15". The SIM state may end the line. Sub-mode is the seventh value, so the sixth is
// passed over and an eighth ignored.
TEST(SystemInfoParser, StopsAtTheFirstMissingComma) {
    struct Row {
        const char16_t* line;
        std::vector<std::optional<int>> fields;  // domain, roaming, mode, sim, sub-mode
    };
    const std::optional<int> none;
    const std::vector<Row> rows = {
        {u"^SYSINFO:2,3,0,15,1", {3, 0, 15, 1, none}},
        {u"^SYSINFO:2,3,0,15", {3, 0, none, none, none}},
        {u"^SYSINFO:2,3,0,3,1,0,2", {3, 0, 3, 1, 2}},
        {u"^SYSINFO:2,3,0,3,1,0", {3, 0, 3, 1, none}},
        {u"^SYSINFO:2,3,0,3,1,0,2,9", {3, 0, 3, 1, 2}},
        {u"^SYSINFO:2", {none, none, none, none, none}},
        {u"^SYSINFO:", {none, none, none, none, none}},
    };
    for (const auto& row : rows) {
        const SystemInfo info = parseSystemInfo(row.line);
        const std::vector<std::optional<int>> got = {info.domain, info.roaming, info.systemMode, info.simState, info.subMode};
        EXPECT_EQ(got, row.fields) << std::string(row.line, row.line + std::char_traits<char16_t>::length(row.line));
    }
}

// Read replies of AT+COPS? as cards write them (27.007 7.3 layout; the
// long alphanumeric name form is free text and may hold a comma).
TEST(OperatorParser, ReadsTheThirdFieldAndTheAccessTechnology) {
    struct Row {
        const char16_t* line;
        bool hasOperator;
        std::u16string_view operatorField;
        std::optional<int> accessTechnology;
    };
    // A comma between the quotes belongs to the name, so the third row still finds 2 as the access
    // technology. The quotes themselves are not part of the field.
    const std::vector<Row> rows = {
        {u"+COPS: 0,2,\"46000\",7", true, u"46000", 7},
        {u"+COPS: 0,2,\"46001\"", true, u"46001", std::nullopt},
        {u"+COPS: 0,0,\"China Mobile, 46000\",2", true, u"China Mobile, 46000", 2},
        {u"+COPS: 0", false, u"", std::nullopt},
        {u"+COPS: 0,2", false, u"", std::nullopt},
    };
    for (const auto& row : rows) {
        const OperatorReply reply = parseOperatorReply(row.line);
        EXPECT_EQ(reply.hasOperatorField, row.hasOperator);
        EXPECT_EQ(reply.operatorField, row.operatorField);
        EXPECT_EQ(reply.accessTechnology, row.accessTechnology);
    }
}

// The text keeps the blank after the colon, while the number is read past it. Without a comma
// after the first value the text is empty.
TEST(SignalParser, KeepsTheTextAsWrittenAndReadsItsNumber) {
    EXPECT_EQ(parseSignalQuality(u"+CSQ: 25,99").text, u" 25");
    EXPECT_EQ(parseSignalQuality(u"+CSQ: 25,99").value, 25);
    EXPECT_EQ(parseSignalQuality(u"+CSQ: 25").text, u"");
    EXPECT_EQ(parseSignalQuality(u"+CSQ: x,99").value, 0);
    EXPECT_EQ(parseModeNotification(u"^MODE:5,4"), 5);
    EXPECT_EQ(parseIndicationEvent(u"+SIND: 10,1"), 10);
}

// Line breaks before the number are skipped, but the first line with content decides: an OK ahead
// of a good number gives no result, as do 14 or 16 digits or a trailing blank.
TEST(SerialNumber, FirstLineOfFifteenDigits) {
    struct Row {
        std::string text;
        bool serial;
    };
    const std::vector<Row> rows = {{"861234567890123", true},          {"861234567890123\r\nOK\r\n", true},
                                   {"\r\n861234567890123\r\n", true},  {"86123456789012\r\n", false},
                                   {"8612345678901234\r\n", false},    {"86123456789012A\r\n", false},
                                   {"OK\r\n861234567890123\r\n", false}, {"861234567890123 \r\n", false}};
    for (const auto& row : rows) EXPECT_EQ(serialNumberLine(std::string_view(row.text)).has_value(), row.serial) << row.text;
}

} // namespace
} // namespace korven::status::test
