#pragma once
// The one rule for where the card's lines end, used by every reader of the
// card's bytes: a line ends at CR, LF or CR LF; lines in between that hold
// nothing are line breaks, not lines. Two forms of the same rule: a reader
// fed byte by byte (the reply framer, the USSD collector) and a reader of
// text already received (the dispatcher, the SMS scanner and parsers, the
// group and MMI replies).
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace korven::atlink {

inline bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// A line of text already received.
struct TextLine {
    std::string_view content;  // without its line breaks; never empty
    std::string_view breaks;  // the line breaks right behind it; empty: the text ends inside the line
    std::size_t end = 0;  // offset past those breaks
    // The line has ended for sure: a LF came behind it, or other bytes came
    // after its CR (a CR at the very end may still be followed by its LF).
    bool whole = false;
};

// The offset of the first byte at or after from that is no line break.
std::size_t skipLineBreaks(std::string_view text, std::size_t from);
// The line that starts at start (a byte that is no line break).
TextLine lineAt(std::string_view text, std::size_t start);
// Every line of text in order, the last one also when it has not ended.
std::vector<std::string_view> splitLines(std::string_view text);
// The first line of text, without line breaks (empty when none).
std::string_view firstLine(std::string_view text);

// The same rule fed one byte at a time.
class LineSplitter {
public:
    enum class Byte {
        Content,  // joined the line being received
        LineEnd,  // ended a non-empty line (line() holds it until the next take)
        LfOfCrLf,  // the LF of a CR LF that ended a line
        Blank,  // a line break with no line before it
    };

    // maxLine: content bytes kept for one line; later ones are dropped.
    explicit LineSplitter(std::size_t maxLine = std::numeric_limits<std::size_t>::max()) : maxLine_(maxLine) {}

    Byte take(char c);
    // The line being received, or the one the last byte ended.
    const std::string& line() const { return line_; }
    // The line the last byte ended, emptying the store.
    std::string takeLine();
    // Bytes of a line still being received.
    std::size_t held() const { return ended_ ? 0 : line_.size(); }
    void reset();

private:
    std::size_t maxLine_;
    std::string line_;
    bool ended_ = false;  // the last byte ended line_
    bool afterCr_ = false;  // the last byte ended a line with CR
};

}  // namespace korven::atlink
