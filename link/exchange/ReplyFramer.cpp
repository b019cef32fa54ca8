#include "link/exchange/ReplyFramer.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace korven::atlink {
namespace {

// Answer lines of the message commands whose next line, in text mode, is
// the message text, which may read "OK" or "RING". (A PDU line is hex and
// can never be mistaken for a result.)
constexpr std::string_view kHeadersWithBody[] = {"+CMGL:", "+CMGR:"};

bool startsWithName(std::string_view line, std::string_view prefix) {
    return line.starts_with(prefix) && (line.size() == prefix.size() || line[prefix.size()] == ':');
}

const ResultKind* unsolicitedRow(std::string_view line, const std::string& own) {
    if (!own.empty() && startsWithName(line, own)) return nullptr;
    return unsolicitedOf(line);
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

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

Body bodyAwaitedAfter(std::string_view bytes) {
    Body owed = Body::None;
    std::size_t start = 0;
    while (start < bytes.size()) {
        if (isLineBreak(bytes[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < bytes.size() && !isLineBreak(bytes[end])) ++end;
        if (end == bytes.size()) return Body::None;  // a line still being sent
        const std::string_view line = bytes.substr(start, end - start);
        const Body awaited = std::exchange(owed, Body::None);
        if (!fitsBody(awaited, line)) {
            if (const ResultKind* row = unsolicitedOf(line)) {
                const Body body = bodyOf(row->kind, line);
                if (takesNextLine(body)) owed = body;
            }
        }
        start = end;
    }
    return owed;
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
    : ownPrefix_(answerPrefixOf(command)), options_(options) {
    command_ = command;
    while (!command_.empty() && (isLineBreak(command_.back()) || command_.back() == '\x1a')) command_.pop_back();
    if (options_.separateUnsolicited && takesNextLine(options_.owedBody)) owed_ = options_.owedBody;
}

bool ReplyFramer::isEcho(std::string_view line) const { return !command_.empty() && line == command_; }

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
    } else if (fitsBody(std::exchange(owed_, Body::None), line_)) {  // NOLINT(bugprone-branch-clone): a body, not a result of its own
        sink = Sink::Unsolicited;
    } else if (bodyLines_ > 0) {
        --bodyLines_;
    } else if (auto final = finalResultOf(line_)) {
        result_ = final;
    } else if (const ResultKind* row = options_.separateUnsolicited ? unsolicitedRow(line_, ownPrefix_) : nullptr) {
        sink = Sink::Unsolicited;
        if (const Body body = bodyOf(row->kind, line_); takesNextLine(body)) owed_ = body;
    } else if (options_.separateUnsolicited && !answered_ && pduShaped(line_) && !isEcho(line_)) {
        // The PDU of a message whose header the card sent just before the
        // command, and which went to the notification target already.
        sink = Sink::Unsolicited;
    } else {
        if (hasBody(line_)) bodyLines_ = 1;
        const std::string_view name = answerName(line_);
        if (!ownPrefix_.empty() && !name.empty() && name != ownPrefix_) mismatched_ = true;
    }
    if (const ResultKind* row = continued ? nullptr : unsolicitedOf(line_);
        row && bodyOf(row->kind, line_) == Body::ToClosingQuote)
        openCusd_ = line_;
    if (sink == Sink::Reply && !isEcho(line_)) answered_ = true;
    lastSink_ = sink;
    classify();
    (sink == Sink::Reply ? reply_ : unsolicited_) += terminator;
    line_.clear();
}

std::optional<std::size_t> ReplyFramer::feed(std::string_view bytes) {
    if (result_) {
        // The LF or blank that completes the final result, in a later read.
        if (bytes.empty() || tail_ == 0) return 0;
        const bool completes = bytes.front() == tail_;
        tail_ = 0;
        if (!completes) return 0;
        reply_ += bytes.front();
        return 1;
    }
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
                else if (end == bytes.size()) tail_ = '\n';
            }
            return end;
        }
        line_ += c;
        // The prompt of AT+CMGS comes without a line end.
        if (options_.promptEnds && line_ == ">" && bodyLines_ == 0) {
            std::size_t end = i + 1;
            if (end < bytes.size() && bytes[end] == ' ') line_ += bytes[end++];
            else if (end == bytes.size()) tail_ = ' ';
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
