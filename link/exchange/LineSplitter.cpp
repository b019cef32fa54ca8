/*
 * Finds line ends in two ways. The free functions return views into a text that must outlive them,
 * while LineSplitter stores the line itself and remembers in ended_ and afterCr_ what the previous
 * byte did.
 */
#include "link/exchange/LineSplitter.h"

#include <utility>

namespace korven::atlink {

std::size_t skipLineBreaks(std::string_view text, std::size_t from) {
    while (from < text.size() && isLineBreak(text[from])) ++from;
    return from;
}

TextLine lineAt(std::string_view text, std::size_t start) {
    std::size_t contentEnd = start;
    while (contentEnd < text.size() && !isLineBreak(text[contentEnd])) ++contentEnd;
    // Blank lines behind the content are taken in too: "OK\r\n\r\nRING" gives "OK", four bytes of
    // breaks and an end of 6.
    const std::size_t end = skipLineBreaks(text, contentEnd);
    TextLine line;
    line.content = text.substr(start, contentEnd - start);
    line.breaks = text.substr(contentEnd, end - contentEnd);
    line.end = end;
    line.whole = line.breaks.find('\n') != std::string_view::npos || (!line.breaks.empty() && end < text.size());
    return line;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t at = skipLineBreaks(text, 0); at < text.size(); at = skipLineBreaks(text, at)) {
        const TextLine line = lineAt(text, at);
        lines.push_back(line.content);
        at = line.end;
    }
    return lines;
}

std::string_view firstLine(std::string_view text) {
    const std::size_t start = skipLineBreaks(text, 0);
    return start < text.size() ? lineAt(text, start).content : std::string_view();
}

LineSplitter::Byte LineSplitter::take(char c) {
    if (ended_) {
        line_.clear();
        ended_ = false;
    }
    if (!isLineBreak(c)) {
        afterCr_ = false;
        if (line_.size() < maxLine_) line_ += c;
        return Byte::Content;
    }
    if (c == '\n' && afterCr_) {
        afterCr_ = false;
        return Byte::LfOfCrLf;
    }
    afterCr_ = false;
    // afterCr_ stays false for a blank CR, so the LF behind it is reported as Blank too, not as
    // LfOfCrLf.
    if (line_.empty()) return Byte::Blank;
    ended_ = true;
    afterCr_ = c == '\r';
    return Byte::LineEnd;
}

std::string LineSplitter::takeLine() {
    // afterCr_ is left alone: when the line is taken right after its CR, the LF that follows must
    // still be recognised as part of that line end.
    ended_ = false;
    return std::exchange(line_, {});
}

void LineSplitter::reset() {
    line_.clear();
    ended_ = false;
    afterCr_ = false;
}

}  // namespace korven::atlink
