#include "link/exchange/ResultKinds.h"

#include <algorithm>
#include <cctype>

#include "link/exchange/FieldReader.h"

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

constexpr ResultKind kUnsolicited[] = {
    {"+CSQ:", Unsolicited::SignalQuality},
    {"+COPS:", Unsolicited::Operator},
    {"+CREG:", Unsolicited::Registration},
    {"^SYSINFO", Unsolicited::SystemInfo},
    {"^MODE", Unsolicited::RadioMode},
    {"+SIND", Unsolicited::Indicator},
    {"+CMTI:", Unsolicited::NewMessageIndex},
    {"+CMT:", Unsolicited::DeliveredMessage},
    {"+CDS:", Unsolicited::StatusReport},
    {"RING", Unsolicited::Ring},
    {"+CLIP:", Unsolicited::CallerId},
    {"NO CARRIER", Unsolicited::CallEnded},
    {"+CUSD:", Unsolicited::Ussd},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// "+CDS: 25": the PDU-mode report's length, its PDU on the next line. The
// text-mode report "+CDS: 6,12,..." carries its fields in the line itself.
bool lengthOnly(std::string_view fields) {
    bool digit = false;
    for (char c : fields) {
        if (c >= '0' && c <= '9') digit = true;
        else if (!isBlank(c)) return false;
    }
    return digit;
}

// "+CMT: [<alpha>],<length>": two fields, the second a number. The text
// mode's header starts with the quoted sender and has three or more.
bool pduHeader(std::string_view line) {
    FieldReader fields(line);
    const auto alpha = fields.next();
    const auto length = fields.next();
    return alpha && alpha->kind != Field::Kind::Bare && length && length->kind == Field::Kind::Bare &&
           lengthOnly(length->text) && fields.atEnd();
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

constexpr std::size_t kShortestPduHex = 26;

}  // namespace

std::optional<FinalResult> finalResultOf(std::string_view line) {
    for (const auto& row : kFinalResults)
        if (row.prefix ? line.starts_with(row.text) : line == row.text) return row.result;
    return std::nullopt;
}

const ResultKind* unsolicitedOf(std::string_view line) {
    for (const auto& row : kUnsolicited)
        if (line.starts_with(row.prefix)) return &row;
    return nullptr;
}

Body bodyOf(Unsolicited kind, std::string_view line) {
    switch (kind) {
    // "+CMT: [<alpha>],<length>" in PDU mode; "+CMT: <oa>,[<alpha>],<scts>..." in text mode.
    case Unsolicited::DeliveredMessage: return pduHeader(line) ? Body::PduLine : Body::TextLine;
    case Unsolicited::StatusReport:
        return lengthOnly(line.substr(std::min<std::size_t>(line.size(), 5))) ? Body::PduLine : Body::None;
    case Unsolicited::Ussd: return cusdResultComplete(line) ? Body::None : Body::ToClosingQuote;
    default: return Body::None;
    }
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

bool fitsBody(Body body, std::string_view line) {
    switch (body) {
    case Body::PduLine: return std::all_of(line.begin(), line.end(), isHex);
    case Body::TextLine: return true;
    default: return false;
    }
}

bool pduShaped(std::string_view line) {
    return line.size() >= kShortestPduHex && line.size() % 2 == 0 && std::all_of(line.begin(), line.end(), isHex);
}

}  // namespace korven::atlink
