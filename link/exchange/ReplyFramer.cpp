#include "link/exchange/ReplyFramer.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace korven::atlink {
namespace {

struct FinalResultRow {
    std::string_view text;
    bool prefix;  // "+CME ERROR: 10" ends a reply as much as "+CME ERROR:"
    FinalResult result;
};

// Whole lines only: "ERROR" inside a message body or "OK" inside an
// answer line ends nothing. NO CARRIER is not here: the program never
// dials, and the card sends it on its own when a caller hangs up.
constexpr FinalResultRow kFinalResults[] = {
    {"OK", false, FinalResult::Ok},
    {"ERROR", false, FinalResult::Error},
    {"+CME ERROR:", true, FinalResult::CmeError},
    {"+CMS ERROR:", true, FinalResult::CmsError},
};

struct UnsolicitedRow {
    std::string_view prefix;
    bool pduFollows;
};

// What the card sends on its own (the prefixes the program dispatches on).
constexpr UnsolicitedRow kUnsolicited[] = {
    {"+CSQ:", false},  {"+COPS:", false},     {"+CREG:", false}, {"^SYSINFO", false}, {"^MODE", false},
    {"+SIND", false},  {"+CMTI:", false},     {"+CMT:", true},   {"+CDS:", true},     {"RING", false},
    {"+CLIP:", false}, {"NO CARRIER", false}, {"+CUSD:", false},
};

// Lines of one +CUSD text kept together at most: a card that never closes
// its quote cannot swallow the rest of the line.
constexpr std::size_t kMaxCusdBytes = 4096;

// Answer lines of the message commands whose next line, in text mode, is
// the message text, which may read "OK" or "RING". (A PDU line is hex and
// can never be mistaken for a result.)
constexpr std::string_view kHeadersWithBody[] = {"+CMGL:", "+CMGR:"};

bool startsWithName(std::string_view line, std::string_view prefix) {
    return line.starts_with(prefix) && (line.size() == prefix.size() || line[prefix.size()] == ':');
}

const UnsolicitedRow* unsolicitedRow(std::string_view line, const std::string& own) {
    if (!own.empty() && startsWithName(line, own)) return nullptr;
    for (const auto& row : kUnsolicited)
        if (line.starts_with(row.prefix)) return &row;
    return nullptr;
}

// A text-mode header carries a quoted address behind the quoted status
// ("+CMGL: 1,"REC READ","+8613...",...); a status report carries a number
// there and no text line.
bool textHeaderWithBody(std::string_view line) {
    const auto open = line.find('"');
    if (open == std::string_view::npos) return false;
    const auto close = line.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    std::string_view rest = line.substr(close + 1);
    if (rest.starts_with(",")) rest.remove_prefix(1);
    // The card's own order puts a number before the quoted status
    // ("+CMGL: 1,0,"REC READ",...": two fields before the quote).
    const auto fieldsBefore = std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(open), ',');
    if (fieldsBefore >= 2) return true;
    return rest.starts_with("\"");
}

bool hasBody(std::string_view line) {
    for (auto header : kHeadersWithBody)
        if (line.starts_with(header)) return textHeaderWithBody(line);
    return false;
}

// "+CPMS: ..." -> "+CPMS"; empty for lines that are no named answer.
std::string_view answerName(std::string_view line) {
    if (line.empty() || (line.front() != '+' && line.front() != '^')) return {};
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    for (std::size_t i = 1; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(line[i]))) return {};
    return line.substr(0, colon);
}

} // namespace

std::optional<FinalResult> finalResultOf(std::string_view line) {
    for (const auto& row : kFinalResults)
        if (row.prefix ? line.starts_with(row.text) : line == row.text) return row.result;
    return std::nullopt;
}

bool cusdResultComplete(std::string_view text) {
    const auto open = text.find('"');
    if (open == std::string_view::npos) return true;
    const auto close = text.rfind('"');
    if (close == open) return false;
    std::string_view tail = text.substr(close + 1);
    while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back()))) tail.remove_suffix(1);
    while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.front()))) tail.remove_prefix(1);
    if (tail.empty()) return true;
    if (tail.front() != ',') return false;
    tail.remove_prefix(1);
    while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.front()))) tail.remove_prefix(1);
    return !tail.empty() &&
           std::all_of(tail.begin(), tail.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string answerPrefixOf(std::string_view command) {
    while (!command.empty() && std::isspace(static_cast<unsigned char>(command.front()))) command.remove_prefix(1);
    if (command.size() < 3 || std::toupper(static_cast<unsigned char>(command[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(command[1])) != 'T')
        return {};
    command.remove_prefix(2);
    if (command.front() != '+' && command.front() != '^') return {};
    std::string name(1, command.front());
    for (char c : command.substr(1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) break;
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name.size() > 1 ? name : std::string();
}

ReplyFramer::ReplyFramer(std::string_view command, FramerOptions options)
    : ownPrefix_(answerPrefixOf(command)), options_(options) {}

void ReplyFramer::classify() {
    std::string& sink = lastSink_ == Sink::Reply ? reply_ : unsolicited_;
    sink += gap_;
    sink += line_;
    gap_.clear();
}

void ReplyFramer::lineEnded(char terminator) {
    Sink sink = Sink::Reply;
    const bool continued = !openCusd_.empty();
    if (continued) {
        // The next line of a USSD text: it goes where its first line went.
        openCusd_ += '\n';
        openCusd_ += line_;
        if (cusdResultComplete(openCusd_) || openCusd_.size() > kMaxCusdBytes) openCusd_.clear();
        sink = lastSink_;
    } else if (pduLines_ > 0) {
        --pduLines_;
        sink = Sink::Unsolicited;
    } else if (bodyLines_ > 0) {
        --bodyLines_;
    } else if (auto final = finalResultOf(line_)) {
        result_ = final;
    } else if (const UnsolicitedRow* row = options_.separateUnsolicited ? unsolicitedRow(line_, ownPrefix_) : nullptr) {
        sink = Sink::Unsolicited;
        if (row->pduFollows) pduLines_ = 1;
    } else {
        if (hasBody(line_)) bodyLines_ = 1;
        const std::string_view name = answerName(line_);
        if (!ownPrefix_.empty() && !name.empty() && name != ownPrefix_) mismatched_ = true;
    }
    if (!continued && line_.starts_with("+CUSD:") && !cusdResultComplete(line_)) openCusd_ = line_;
    lastSink_ = sink;
    classify();
    (sink == Sink::Reply ? reply_ : unsolicited_) += terminator;
    line_.clear();
}

std::optional<std::size_t> ReplyFramer::feed(std::string_view bytes) {
    if (result_) return 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' && afterCr_) {
            // The LF of a CRLF goes with the line it ends.
            (lastSink_ == Sink::Reply ? reply_ : unsolicited_) += c;
            afterCr_ = false;
            continue;
        }
        afterCr_ = false;
        if (c == '\r' || c == '\n') {
            if (line_.empty()) {
                gap_ += c;
                continue;
            }
            lineEnded(c);
            afterCr_ = c == '\r';
            if (!result_) continue;
            std::size_t end = i + 1;
            if (c == '\r') {
                if (end < bytes.size() && bytes[end] == '\n') reply_ += bytes[end++];
                else if (end == bytes.size()) lfMayFollow_ = true;
            }
            return end;
        }
        line_ += c;
        // The prompt of AT+CMGS comes without a line end.
        if (options_.promptEnds && line_ == ">" && bodyLines_ == 0) {
            std::size_t end = i + 1;
            if (end < bytes.size() && bytes[end] == ' ') line_ += bytes[end++];
            lastSink_ = Sink::Reply;
            classify();
            line_.clear();
            result_ = FinalResult::Prompt;
            return end;
        }
    }
    return std::nullopt;
}

} // namespace korven::atlink
