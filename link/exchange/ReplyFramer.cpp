#include "link/exchange/ReplyFramer.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "link/exchange/FieldReader.h"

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

// A text-mode header carries a quoted address behind the quoted status
// ("+CMGL: 1,"REC READ","+8613...",...); a status report carries a number
// there and no text line.
bool textHeaderWithBody(std::string_view line) {
    FieldReader fields(line);
    for (int before = 0;; ++before) {
        const auto field = fields.next();
        if (!field) return false;
        if (field->kind != Field::Kind::Quoted) continue;
        if (!field->closed) return false;
        // The card's own order puts a number before the quoted status
        // ("+CMGL: 1,0,"REC READ",...": two fields before it).
        if (before >= 2) return true;
        const auto next = fields.next();
        return next && next->kind == Field::Kind::Quoted;
    }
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
    std::string openCusd;  // a +CUSD result whose quoted text goes on
    for (std::size_t start = skipLineBreaks(bytes, 0); start < bytes.size(); start = skipLineBreaks(bytes, start)) {
        const TextLine line = lineAt(bytes, start);
        if (line.breaks.empty()) return Body::None;  // a line still being sent
        start = line.end;
        if (!openCusd.empty()) {
            openCusd += '\n';
            openCusd += line.content;
            if (cusdResultComplete(openCusd) || openCusd.size() > kMaxCusdBytes) openCusd.clear();
            continue;
        }
        if (const ResultKind* row = unsolicitedOf(line.content);
            row && bodyOf(row->kind, line.content) == Body::ToClosingQuote) {
            owed = Body::None;
            openCusd = line.content;
            continue;
        }
        const Body awaited = std::exchange(owed, Body::None);
        if (!fitsBody(awaited, line.content)) {
            if (const ResultKind* row = unsolicitedOf(line.content)) {
                const Body body = bodyOf(row->kind, line.content);
                if (takesNextLine(body)) owed = body;
            }
        }
    }
    return openCusd.empty() ? owed : Body::ToClosingQuote;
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
    if (options_.separateUnsolicited && options_.owedBody == Body::ToClosingQuote) {
        // The rest of a USSD text whose first lines went to the notification
        // target already: its lines go there too, up to its closing quote.
        openCusd_ = "+CUSD: 1,\"";
        lastSink_ = Sink::Unsolicited;
    }
}

bool ReplyFramer::isEcho(std::string_view line) const { return !command_.empty() && line == command_; }

void ReplyFramer::classify(std::string_view line) {
    std::string& sink = lastSink_ == Sink::Reply ? reply_ : unsolicited_;
    sink += gap_;
    sink += line;
    gap_.clear();
}

void ReplyFramer::lineEnded(const std::string& line, char terminator) {
    Sink sink = Sink::Reply;
    const bool continued = !openCusd_.empty();
    if (continued) {
        // The next line of a USSD text: it goes where its first line went.
        openCusd_ += '\n';
        openCusd_ += line;
        if (cusdResultComplete(openCusd_) || openCusd_.size() > kMaxCusdBytes) openCusd_.clear();
        sink = lastSink_;
    } else if (fitsBody(std::exchange(owed_, Body::None),
                        line)) {  // NOLINT(bugprone-branch-clone): a body, not a result of its own
        sink = Sink::Unsolicited;
    } else if (bodyLines_ > 0) {
        --bodyLines_;
    } else if (auto final = finalResultOf(line)) {
        result_ = final;
    } else if (const ResultKind* row = options_.separateUnsolicited ? unsolicitedRow(line, ownPrefix_) : nullptr) {
        sink = Sink::Unsolicited;
        if (const Body body = bodyOf(row->kind, line); takesNextLine(body)) owed_ = body;
    } else if (options_.separateUnsolicited && !answered_ && pduShaped(line) && !isEcho(line)) {
        // The PDU of a message whose header the card sent just before the
        // command, and which went to the notification target already.
        sink = Sink::Unsolicited;
    } else {
        if (hasBody(line)) bodyLines_ = 1;
        const std::string_view name = answerName(line);
        if (!ownPrefix_.empty() && !name.empty() && name != ownPrefix_) mismatched_ = true;
    }
    if (const ResultKind* row = continued ? nullptr : unsolicitedOf(line);
        row && bodyOf(row->kind, line) == Body::ToClosingQuote)
        openCusd_ = line;
    if (sink == Sink::Reply && !isEcho(line)) answered_ = true;
    lastSink_ = sink;
    classify(line);
    (sink == Sink::Reply ? reply_ : unsolicited_) += terminator;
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
        switch (lines_.take(c)) {
        case LineSplitter::Byte::LfOfCrLf:
            // The LF of a CRLF goes with the line it ends.
            (lastSink_ == Sink::Reply ? reply_ : unsolicited_) += c;
            continue;
        case LineSplitter::Byte::Blank: gap_ += c; continue;
        case LineSplitter::Byte::LineEnd: {
            lineEnded(lines_.takeLine(), c);
            if (!result_) continue;
            std::size_t end = i + 1;
            if (c == '\r') {
                if (end < bytes.size() && bytes[end] == '\n') reply_ += bytes[end++];
                else if (end == bytes.size()) tail_ = '\n';
            }
            return end;
        }
        case LineSplitter::Byte::Content: break;
        }
        // The prompt of AT+CMGS comes without a line end.
        if (options_.promptEnds && lines_.line() == ">" && bodyLines_ == 0) {
            std::size_t end = i + 1;
            std::string prompt = lines_.takeLine();
            if (end < bytes.size() && bytes[end] == ' ') prompt += bytes[end++];
            else if (end == bytes.size()) tail_ = ' ';
            lastSink_ = Sink::Reply;
            classify(prompt);
            result_ = FinalResult::Prompt;
            return end;
        }
    }
    return std::nullopt;
}

} // namespace korven::atlink
