#include "dispatch/ResultLines.h"

namespace korven::dispatch {
namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// The end of the line that starts at start, its line breaks included.
std::size_t lineEnd(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && !isLineBreak(text[end])) ++end;
    while (end < text.size() && isLineBreak(text[end])) ++end;
    return end;
}

std::string_view withoutBreaks(std::string_view line) {
    while (!line.empty() && isLineBreak(line.back())) line.remove_suffix(1);
    return line;
}

bool onlyDigitsAndBlanks(std::string_view text) {
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != ' ')
            return false;
    }
    return digit;
}

} // namespace

bool awaitsBodyLine(std::string_view line) {
    line = withoutBreaks(line);
    if (line.starts_with("+CMT:")) return true;
    return line.starts_with("+CDS:") && onlyDigitsAndBlanks(line.substr(5));
}

std::vector<std::string_view> splitResults(std::string_view chunk) {
    std::vector<std::string_view> results;
    std::size_t start = 0;
    while (start < chunk.size()) {
        if (isLineBreak(chunk[start])) {
            ++start;
            continue;
        }
        std::size_t end = lineEnd(chunk, start);
        if (awaitsBodyLine(chunk.substr(start, end - start))) end = lineEnd(chunk, end);
        results.push_back(chunk.substr(start, end - start));
        start = end;
    }
    return results;
}

} // namespace korven::dispatch
