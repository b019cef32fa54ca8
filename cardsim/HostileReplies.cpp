/*
 * Turns a proper reply into the bytes a misbehaving card would send. The functions keep no state
 * between calls. Those that work by line cut the reply after each '\n', so a line keeps its own
 * end and a blank "\r\n" in front of a text line is a piece of its own. Final results are
 * recognised by how the line begins, which lets them be left intact or dropped.
 */
#include "cardsim/HostileReplies.h"

#include <array>
#include <cstdint>

namespace korven::cardsim {
namespace {

// The final results a host ends a reply on (27.007 clause 4.1 and 9.2).
constexpr std::array<std::string_view, 4> kFinalResults = {"OK", "ERROR", "+CME ERROR", "+CMS ERROR"};

// A prefix test, so "+CME ERROR: 10" counts too; leading CR and LF must be stripped by the caller.
bool isFinalLine(std::string_view line) {
    for (std::string_view final : kFinalResults)
        if (line.substr(0, final.size()) == final) return true;
    return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The body of an information line with its numeric fields made absurd.
std::string absurdLine(std::string_view line) {
    std::string out;
    // fieldStart is set by ':' or ',' and survives blanks, so "+CSQ: 20,99" has both numbers
    // replaced. Any other character clears it, so the digits of "-5" stay as they are.
    bool quoted = false, fieldStart = false;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && fieldStart && isDigit(c)) {
            while (i < line.size() && isDigit(line[i])) ++i;
            out += "2147483647";
            fieldStart = false;
            continue;
        }
        if (!quoted && (c == ':' || c == ',')) fieldStart = true;
        else if (c != ' ') fieldStart = false;
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

std::string garbageReply() {
    std::string out;
    out.reserve(512);
    // The fixed seed makes every call return the same bytes, so a failing test can be repeated.
    std::uint32_t state = 0x2545F491u;
    while (out.size() < 512) {
        state = state * 1664525u + 1013904223u;
        char c = static_cast<char>(state >> 24);
        // Without 'O', 'E' and '>' no final result or prompt can form.
        if (c == 'O' || c == 'E' || c == '>') c = '?';
        out += c;
        if (state % 61 == 0) out += "\r\n";
    }
    return out;
}

std::string longLineReply() { return std::string(kLongLineBytes, 'A'); }

std::string withNuls(std::string_view reply) {
    std::string out;
    out.reserve(reply.size() * 2);
    for (char c : reply) {
        out += c;
        out += '\0';
    }
    return out;
}

// The half is rounded down: the 6 bytes of "\r\nOK\r\n" become "\r\nO".
std::string truncatedReply(std::string_view reply) { return std::string(reply.substr(0, reply.size() / 2)); }

std::string withAbsurdCounts(std::string_view reply) {
    std::string out;
    std::size_t start = 0;
    while (start < reply.size()) {
        std::size_t end = reply.find('\n', start);
        // One past the '\n', or the end of the reply when its last line has none.
        end = end == std::string_view::npos ? reply.size() : end + 1;
        const std::string_view line = reply.substr(start, end - start);
        const std::size_t body = line.find_first_not_of("\r\n");
        if (body == std::string_view::npos || isFinalLine(line.substr(body)) ||
            line.find(':') == std::string_view::npos)
            out += line;
        else out += absurdLine(line);
        start = end;
    }
    return out;
}

std::string withUnsolicitedStorm(std::string_view reply) {
    static constexpr std::string_view kStorm =
        "\r\n+CSQ: 18,99\r\n\r\n+CREG: 1\r\n\r\n^SYSINFO:2,3,0,15,1\r\n\r\nRING\r\n\r\n+CMTI: \"SM\",1\r\n";
    std::string out(kStorm);
    std::size_t start = 0;
    while (start < reply.size()) {
        std::size_t end = reply.find('\n', start);
        end = end == std::string_view::npos ? reply.size() : end + 1;
        out += reply.substr(start, end - start);
        // Only after a line with text: "\r\n" alone opens the next line.
        if (reply.substr(start, end - start).find_first_not_of("\r\n") != std::string_view::npos) out += kStorm;
        start = end;
    }
    return out;
}

std::string withBytesInside(std::string_view reply, std::size_t afterLines, std::string_view bytes) {
    std::size_t at = 0;
    // For "\r\n+CSQ: 20,99\r\n\r\nOK\r\n" and one line, at moves to 2, 13 and then 15, in front of
    // the blank line before OK. With zero lines the bytes go first.
    for (std::size_t lines = 0; lines < afterLines && at < reply.size(); ++lines) {
        // The line's text and the line end behind it; a blank line that
        // opens the next one stays with it.
        while (at < reply.size() && (reply[at] == '\r' || reply[at] == '\n')) ++at;
        while (at < reply.size() && reply[at] != '\r' && reply[at] != '\n') ++at;
        // A lone CR or LF also counts as a line end.
        if (reply.substr(at, 2) == "\r\n") at += 2;
        else if (at < reply.size()) ++at;
    }
    std::string out(reply.substr(0, at));
    out += bytes;
    out += reply.substr(at);
    return out;
}

std::string endlessPattern(std::string_view reply) {
    std::string out;
    std::size_t start = 0;
    while (start < reply.size()) {
        std::size_t end = reply.find('\n', start);
        end = end == std::string_view::npos ? reply.size() : end + 1;
        const std::string_view line = reply.substr(start, end - start);
        const std::size_t body = line.find_first_not_of("\r\n");
        // Each kept line gets a fresh "\r\n" in front, since the blank pieces are dropped.
        if (body != std::string_view::npos && !isFinalLine(line.substr(body)))
            out += "\r\n" + std::string(line.substr(body));
        start = end;
    }
    // A bare OK or ERROR leaves nothing to repeat, and an empty pattern would send no bytes.
    if (out.empty()) out = "\r\n" + std::string(62, 'A') + "\r\n";
    // A last line without an end would otherwise run into the next repetition.
    if (out.back() != '\n') out += "\r\n";
    return out;
}

}  // namespace korven::cardsim
