#pragma once
// Pure parsers of the card's status texts. Each one reads the line that
// starts at its result prefix (cards frame results as "\r\n+CSQ: 20,99\r\n"
// and may deliver several lines in one chunk), so neither the framing nor a
// neighbouring line shifts its fields.
#include <optional>
#include <string>
#include <string_view>

namespace korven::status {

// The integer at the start of text as the C runtime reads it: leading
// blanks, a sign, digits; 0 when there is none; clamped on overflow.
int leadingInt(std::u16string_view text);

// From the first occurrence of prefix to the end of that line (CR or LF);
// nullopt when the prefix is absent.
std::optional<std::u16string_view> lineFrom(std::u16string_view text, std::u16string_view prefix);

// "+CSQ: 25,99" -> text " 25", value 25. Without a comma the text is empty
// (and the value 0).
struct SignalQuality {
    std::u16string text;
    int value = 0;
};
SignalQuality parseSignalQuality(std::u16string_view csqLine);
// Icon 160..165 for a signal value on the GSM scale (0..31) or the other
// mode's scale (100..191).
int signalIcon(int value, bool gsmMode);

// Read reply of AT+COPS?: mode, format, operator, access technology.
struct OperatorReply {
    bool hasOperatorField = false;      // false: the operator text empties
    std::u16string_view operatorField;  // third field as written
    std::optional<int> accessTechnology;
};
OperatorReply parseOperatorReply(std::u16string_view copsLine);

// "+CREG:" read reply (n,stat[,lac,ci[,act]]) or notification
// (stat[,lac,ci[,act]]), told apart by their fields.
struct Registration {
    std::optional<char16_t> status;           // the status character, if any
    std::optional<int> accessTechnology;      // only when lac and ci are present
};
Registration parseRegistration(std::u16string_view cregLine);

// "^SYSINFO:srv,domain,roam,mode,sim[,lock[,submode]]"; fields stop at the
// first missing comma, so an absent value was not applied.
struct SystemInfo {
    std::optional<int> domain;
    std::optional<int> roaming;
    std::optional<int> systemMode;
    std::optional<int> simState;
    std::optional<int> subMode;
};
SystemInfo parseSystemInfo(std::u16string_view sysinfoLine);

// "^MODE:<mode>,..." -> mode.
int parseModeNotification(std::u16string_view modeLine);
// "+SIND: <event>,..." -> event.
int parseIndicationEvent(std::u16string_view sindLine);

// The card's serial number: the first line of text (after any blank lines
// that frame it), exactly 15 decimal digits. Returns those digits.
template <typename Char>
std::optional<std::basic_string_view<Char>> serialNumberLine(std::basic_string_view<Char> text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == Char('\r') || text[start] == Char('\n'))) ++start;
    std::basic_string_view<Char> line = text.substr(start);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == Char('\r') && line[i + 1] == Char('\n')) {
            line = line.substr(0, i);
            break;
        }
    }
    if (line.size() != 15) return std::nullopt;
    for (Char c : line) {
        if (c < Char('0') || c > Char('9')) return std::nullopt;
    }
    return line;
}

} // namespace korven::status
