// The one field reader of the card's lines, on lines as cards write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/exchange/FieldReader.h"

namespace korven::atlink {
namespace {

// Writes the fields of a line as one marked string, so a single comparison checks their kind,
// text, order and count: angle brackets for an empty field, quotes for a quoted one, parentheses
// for a list, nothing for a bare one. The first test runs a table of lines through it. The second
// checks the number conversion on plain text, then through a reader, where each call moves on to
// the next field.
std::string describe(std::string_view line) {
    std::string out;
    FieldReader reader(line);
    while (auto field = reader.next()) {
        switch (field->kind) {
        case Field::Kind::Empty: out += "<>"; break;
        case Field::Kind::Quoted: out += "\"" + std::string(field->text) + "\""; break;
        case Field::Kind::Bare: out += std::string(field->text); break;
        case Field::Kind::List: out += "(" + std::string(field->text) + ")"; break;
        }
        // The bar follows the last field too, so a trailing comma shows: "+CMGS: 5," gives 5|<>|,
        // while "+CSQ:" has no field and gives an empty string.
        out += "|";
    }
    return out;
}

TEST(FieldReader, ReadsEachKindOfField) {
    struct Row {
        const char* line;
        const char* fields;
    };
    const Row rows[] = {
        // 27.005 new-message indication and a text-mode list header.
        {"+CMTI: \"SM\",7", "\"SM\"|7|"},
        {"+CMGL: 1,\"REC READ\",\"+8613800000001\",,\"24/01/02,10:00:00+32\"",
         "1|\"REC READ\"|\"+8613800000001\"|<>|\"24/01/02,10:00:00+32\"|"},
        // PDU-mode delivery header without an alpha tag.
        {"+CMT: ,27", "<>|27|"},
        {"+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\")", "(\"ME\",\"SM\")|(\"ME\",\"SM\")|"},
        {"+COPS: (2,\"CMCC\",\"CMCC\",\"46000\",2),,(0,1)", "(2,\"CMCC\",\"CMCC\",\"46000\",2)|<>|(0,1)|"},
        {"^SYSINFO:2,3,0,15,1", "2|3|0|15|1|"},
        {"+CREG: 1 , 5 ", "1|5|"},
        {"+CLIP: \"13800138000\",129,,,,0", "\"13800138000\"|129|<>|<>|<>|0|"},
        {"+CMGS: 5,", "5|<>|"},
        {"861234567890123", "861234567890123|"},  // a bare line: the card's serial number
        {"+CUSD: 1,\"open", "1|\"open\"|"},
        {"+CSQ:", ""},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(describe(row.line), row.fields) << row.line;
}

TEST(FieldReader, NumbersAreSmallDecimalsOnly) {
    struct Row {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // The bound lies between 999999999 and 1000000000, well inside int32_t. Outer blanks and one
    // sign are accepted, a sign alone is not.
    const Row rows[] = {{"7", 7},
                        {" 65535 ", 65535},
                        {"-3", -3},
                        {"+4", 4},
                        {"999999999", 999999999},
                        {"1000000000", std::nullopt},
                        {"7a", std::nullopt},
                        {"", std::nullopt},
                        {"-", std::nullopt},
                        {"\"7\"", std::nullopt}};
    for (const auto& row : rows) EXPECT_EQ(decimalNumber(row.text), row.value) << row.text;
    FieldReader reader("+CMTI: \"SM\",\"7\"");
    EXPECT_EQ(reader.quoted(), "SM");
    EXPECT_EQ(reader.number(), std::nullopt);  // quoted, not a number
    // The refused number still used up its field, so it cannot be read again as quoted text.
    EXPECT_TRUE(reader.atEnd());
}

}  // namespace
}  // namespace korven::atlink
