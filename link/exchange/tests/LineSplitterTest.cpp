// The one rule for where the card's lines end, in both its forms: the text
// reader and the byte-by-byte reader must cut the same lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/exchange/LineSplitter.h"

namespace korven::atlink {
namespace {

// Feeds a text to the splitter one character at a time and takes a line whenever a break ends one,
// then adds what is left over. The first test holds this and the whole-text form against one
// table. The others look closer: at where a line's breaks stop and whether it is surely over, and
// at what the byte reader calls each character.
std::vector<std::string> fedByteByByte(std::string_view text) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (char c : text)
        if (splitter.take(c) == LineSplitter::Byte::LineEnd) lines.push_back(splitter.takeLine());
    if (!splitter.line().empty()) lines.push_back(splitter.line());  // the unended last line
    return lines;
}

TEST(LineSplitter, BothFormsCutTheSameLines) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // The zero-byte row gives its lengths because a plain literal would stop at the zero.
    const Row rows[] = {
        {"verboseFraming", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", {"+CSQ: 20,99", "OK"}},
        {"crOnly", "AT\r+CSQ: 1\rOK\r", {"AT", "+CSQ: 1", "OK"}},
        {"lfOnly", "a\nb\n", {"a", "b"}},
        {"lfCr", "a\n\rb", {"a", "b"}},
        {"unendedLast", "\r\nOK\r\n\r\n+CMTI: \"SM\",", {"OK", "+CMTI: \"SM\","}},
        {"onlyBreaks", "\r\n\r\n", {}},
        {"zeroByteIsContent", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> fromText;
        for (auto line : splitLines(row.text)) fromText.emplace_back(line);
        EXPECT_EQ(fromText, row.lines) << row.name;
        EXPECT_EQ(fedByteByByte(row.text), row.lines) << row.name;
    }
}

TEST(LineSplitter, SaysWhenALineHasSurelyEnded) {
    struct Row {
        const char* text;
        bool whole;
        std::size_t end;
    };
    // The end lies behind the blank breaks too: in the first row, two characters and two CR LF
    // pairs make 6, the index of X.
    const Row rows[] = {
        {"OK\r\n\r\nX", true, 6}, {"OK\r", false, 3},  // its LF may still come
        {"OK\rX", true, 3},       {"OK", false, 2},   {"OK\n", true, 3},
    };
    for (const auto& row : rows) {
        const TextLine line = lineAt(row.text, 0);
        EXPECT_EQ(line.content, "OK") << row.text;
        EXPECT_EQ(line.whole, row.whole) << row.text;
        EXPECT_EQ(line.end, row.end) << row.text;
    }
}

TEST(LineSplitter, ByteReaderSaysWhatEachBreakIs) {
    // The bound of 4 limits what is kept, not what is reported: all six letters count as content.
    LineSplitter splitter(4);
    std::string kinds;
    for (char c : std::string_view("\r\nabcdef\r\n\r\nx\n")) {
        switch (splitter.take(c)) {
        case LineSplitter::Byte::Content: kinds += 'c'; break;
        case LineSplitter::Byte::LineEnd: kinds += 'E'; break;
        case LineSplitter::Byte::LfOfCrLf: kinds += 'l'; break;
        case LineSplitter::Byte::Blank: kinds += 'b'; break;
        }
        if (c == 'f') {
            EXPECT_EQ(splitter.line(), "abcd");  // kept up to its bound
        }
    }
    // An LF is 'l' only behind the CR that ended a line with content; the CR LF after it is two
    // blanks.
    EXPECT_EQ(kinds, "bbccccccElbbcE");
    // The first line was never taken, yet only "x" comes out: a new line replaces the old one.
    EXPECT_EQ(splitter.takeLine(), "x");
    EXPECT_EQ(splitter.held(), 0u);
}

}  // namespace
}  // namespace korven::atlink
