/*
 * Splits a card's reply into the command's own bytes and the lines the card sent by itself.
 * separateUnsolicited goes through the reply line by line and lets unsolicitedRow judge each one,
 * with the prefix answerPrefix took from the command as the exception. Every input byte ends up in
 * exactly one of the two outputs, in its order.
 */
#include "components/cablet/UnsolicitedLines.h"

#include <cctype>

namespace korven::cablet {
namespace {

struct UnsolicitedRow {
    std::string_view prefix;
    bool pduFollows;
};

// What the card sends on its own (the prefixes the program dispatches on).
constexpr UnsolicitedRow kUnsolicited[] = {
    {"+CSQ:", false},  {"+COPS:", false}, {"+CREG:", false}, {"^SYSINFO", false}, {"^MODE", false},
    {"+SIND", false},  {"+CMTI:", false}, {"+CMT:", true},   {"+CDS:", true},     {"RING", false},
    {"+CLIP:", false}, {"NO CARRIER", false},
};

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// "AT+CSQ\r\n" -> "+CSQ": the prefix of the command's own answer lines.
std::string answerPrefix(std::string_view command) {
    while (!command.empty() && std::isspace(static_cast<unsigned char>(command.front()))) command.remove_prefix(1);
    // At least three characters, so front() still has one to read once "AT" is removed.
    if (command.size() < 3 || std::toupper(static_cast<unsigned char>(command[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(command[1])) != 'T')
        return {};
    command.remove_prefix(2);
    if (command.front() != '+' && command.front() != '^') return {};
    std::string name;
    for (char c : command) {
        // "at+clip=1" gives "+CLIP". In a chain joined by ";" only the first command counts.
        if (c == '=' || c == '?' || c == ';' || isLineEnd(c) || c == ' ') break;
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

const UnsolicitedRow* unsolicitedRow(std::string_view line, const std::string& ownPrefix) {
    // The name must end here or be followed by ":", so a command's own "+CMT" does not keep a
    // "+CMTI:" line in the reply.
    if (!ownPrefix.empty() && line.starts_with(ownPrefix) &&
        (line.size() == ownPrefix.size() || line[ownPrefix.size()] == ':'))
        return nullptr;
    for (const auto& row : kUnsolicited)
        if (line.starts_with(row.prefix)) return &row;
    return nullptr;
}

} // namespace

SeparatedReply separateUnsolicited(std::string_view reply, std::string_view command) {
    const std::string own = answerPrefix(command);
    SeparatedReply out;
    size_t copied = 0;  // reply[0, copied) is already placed
    size_t i = 0;
    auto lineEndAfter = [&](size_t at) {  // past the terminator that starts at `at`
        if (at < reply.size() && reply[at] == '\r' && at + 1 < reply.size() && reply[at + 1] == '\n') return at + 2;
        return at < reply.size() && isLineEnd(reply[at]) ? at + 1 : at;
    };
    auto contentEnd = [&](size_t from) {
        while (from < reply.size() && !isLineEnd(reply[from])) ++from;
        return from;
    };
    while (i < reply.size()) {
        if (isLineEnd(reply[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        const size_t end = contentEnd(start);
        const UnsolicitedRow* row = unsolicitedRow(reply.substr(start, end - start), own);
        if (!row) {
            i = end;
            continue;
        }
        // The line goes with the "\r\n" that opened it and the one that closes it.
        size_t cutStart = start >= copied + 2 && reply.substr(start - 2, 2) == "\r\n" ? start - 2 : start;
        size_t cutEnd = lineEndAfter(end);
        // Takes one more line, the PDU, unless the reply ends first.
        if (row->pduFollows && cutEnd < reply.size()) cutEnd = lineEndAfter(contentEnd(cutEnd));
        // For "\r\n+CSQ: 5\r\n\r\nOK\r\n" after "AT", bytes 0 to 10 are cut and "\r\nOK\r\n"
        // remains.
        out.reply.append(reply.substr(copied, cutStart - copied));
        out.unsolicited.append(reply.substr(cutStart, cutEnd - cutStart));
        // Moving copied along also stops the next cut from claiming the "\r\n" that closed this
        // line.
        copied = i = cutEnd;
    }
    out.reply.append(reply.substr(copied));
    return out;
}

} // namespace korven::cablet
