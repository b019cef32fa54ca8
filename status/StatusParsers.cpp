#include "status/StatusParsers.h"

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "link/exchange/FieldReader.h"

namespace korven::status {
namespace {

constexpr std::u16string_view::size_type npos = std::u16string_view::npos;

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// One bar range per icon; values outside every range show no bars.
struct SignalRange {
    int low;
    int high;
    int icon;
};
constexpr std::array<SignalRange, 5> kGsmScale = {{{1, 6, 161}, {7, 13, 162}, {14, 20, 163}, {21, 27, 164}, {28, 33, 165}}};
constexpr std::array<SignalRange, 5> kOtherScale = {
    {{101, 117, 161}, {118, 135, 162}, {136, 153, 163}, {154, 171, 164}, {172, 191, 165}}};

} // namespace

int leadingInt(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<std::u16string_view> lineFrom(std::u16string_view text, std::u16string_view prefix) {
    const auto start = text.find(prefix);
    if (start == npos) return std::nullopt;
    std::u16string_view line = text.substr(start);
    return line.substr(0, line.find_first_of(u"\r\n"));
}

namespace {

struct LineField {
    std::u16string_view text;  // without quotes or blanks around it
    bool bare = false;  // not quoted: a code or a number
};

// A registration status or presentation setting: one unquoted decimal digit.
bool isCode(const LineField& field) {
    return field.bare && field.text.size() == 1 && field.text[0] >= u'0' && field.text[0] <= u'9';
}

// The fields behind the result's name, by the card link's one field
// reader; at least one (empty) field.
std::vector<LineField> fieldsAfterColon(std::u16string_view line) {
    // The card's lines are ASCII; anything else cannot end a field.
    std::string narrow(line.size(), '?');
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] < 0x80) narrow[i] = static_cast<char>(line[i]);
    std::vector<LineField> fields;
    atlink::FieldReader reader(narrow);
    while (const auto field = reader.next()) {
        const auto at = static_cast<std::size_t>(field->text.data() - narrow.data());
        fields.push_back({field->text.empty() ? std::u16string_view{} : line.substr(at, field->text.size()),
                          field->kind == atlink::Field::Kind::Bare});
    }
    if (fields.empty()) fields.emplace_back();
    return fields;
}

// The read reply puts the presentation setting first: "<n>,<stat>" (2
// fields), "<n>,<stat>,<lac>,<ci>" (4), "+<AcT>" (5), "+<cause_type>,
// <reject_cause>" (7); the notification has 1, 3, 4 or 6 fields. With four
// fields the second tells them apart: a status code, or a location area code.
bool isReadReply(const std::vector<LineField>& fields) {
    switch (fields.size()) {
    case 2:
    case 5:
    case 7:
        return true;
    case 4:
        return isCode(fields[1]);
    default:
        return false;
    }
}

} // namespace

SignalQuality parseSignalQuality(std::u16string_view line) {
    const std::vector<LineField> fields = fieldsAfterColon(line);
    if (fields.size() < 2) return {};
    // The text is shown as the card wrote it, blanks in front included.
    const auto colon = line.find(u':');
    const auto comma = line.find(u',', colon == npos ? 0 : colon);
    if (colon == npos || comma == npos) return {};
    return {std::u16string(line.substr(colon + 1, comma - colon - 1)), leadingInt(fields[0].text)};
}

int signalIcon(int value, bool gsmMode) {
    for (const auto& range : gsmMode ? kGsmScale : kOtherScale) {
        if (value >= range.low && value <= range.high) return range.icon;
    }
    return 160;
}

OperatorReply parseOperatorReply(std::u16string_view line) {
    // Mode, format, operator, access technology; a quoted operator name may
    // hold a comma of its own.
    const std::vector<LineField> fields = fieldsAfterColon(line);
    if (fields.size() < 3) return {};
    OperatorReply reply;
    reply.hasOperatorField = true;
    reply.operatorField = fields[2].text;
    if (fields.size() > 3) reply.accessTechnology = leadingInt(fields[3].text);
    return reply;
}

Registration parseRegistration(std::u16string_view line) {
    Registration result;
    const std::vector<LineField> fields = fieldsAfterColon(line);
    const std::size_t statusAt = isReadReply(fields) ? 1 : 0;
    if (fields[statusAt].text.empty()) return result;
    result.status = fields[statusAt].text.front();
    // Status, area and cell: the access technology follows them.
    if (fields.size() > statusAt + 3) result.accessTechnology = leadingInt(fields[statusAt + 3].text);
    return result;
}

SystemInfo parseSystemInfo(std::u16string_view line) {
    SystemInfo info;
    const std::vector<LineField> fields = fieldsAfterColon(line);
    // A field counts only when its comma follows; the SIM state and the
    // sub-mode may also end the line. Reading stops at the first that does not.
    const auto field = [&](std::size_t at, bool mayEndLine) -> std::optional<int> {
        if (at + 1 < fields.size() || (mayEndLine && at + 1 == fields.size())) return leadingInt(fields[at].text);
        return std::nullopt;
    };
    if (!field(0, false)) return info;  // service status: read, not used
    if (!(info.domain = field(1, false))) return info;
    if (!(info.roaming = field(2, false))) return info;
    if (!(info.systemMode = field(3, false))) return info;
    if (!(info.simState = field(4, true)) || fields.size() == 5) return info;
    if (!field(5, false)) return info;  // lock state: skipped, needs its comma
    info.subMode = field(6, true);
    return info;
}

int parseModeNotification(std::u16string_view line) { return leadingInt(fieldsAfterColon(line).front().text); }

int parseIndicationEvent(std::u16string_view line) { return leadingInt(fieldsAfterColon(line).front().text); }

} // namespace korven::status
