#pragma once
// The card's result kinds in one table: the final results that end a
// command's reply, and every result the card sends on its own with the rule
// for what follows its first line. The framer, the dispatcher, the USSD
// collector and the SMS scanner all recognise a result by this table, so a
// result reads the same wherever it arrives.
#include <cstddef>
#include <optional>
#include <string_view>

namespace korven::atlink {

enum class FinalResult { Ok, Error, CmeError, CmsError, Prompt };

// The final result a complete line (without its terminator) stands for.
std::optional<FinalResult> finalResultOf(std::string_view line);
inline bool isSuccess(FinalResult r) { return r == FinalResult::Ok || r == FinalResult::Prompt; }

enum class Unsolicited {
    SignalQuality,  // +CSQ:
    Operator,  // +COPS:
    Registration,  // +CREG:
    SystemInfo,  // ^SYSINFO
    RadioMode,  // ^MODE
    Indicator,  // +SIND
    NewMessageIndex,  // +CMTI:
    DeliveredMessage,  // +CMT:
    StatusReport,  // +CDS:
    Ring,  // RING
    CallerId,  // +CLIP:
    CallEnded,  // NO CARRIER
    Ussd,  // +CUSD:
};

// What follows a result's first line and belongs to it.
enum class Body {
    None,
    // The PDU line of a PDU-mode header ("+CMT: ,23", "+CDS: 25"): hex
    // only, so a line that is not hex is no body but a result of its own
    // (the header lost its PDU). A text-mode +CDS is whole in its line.
    PduLine,
    // The next line, whatever it says: the text of a text-mode +CMT.
    TextLine,
    // Lines up to the closing quote of the network's text.
    ToClosingQuote,
};

inline bool takesNextLine(Body body) { return body == Body::PduLine || body == Body::TextLine; }

struct ResultKind {
    std::string_view prefix;
    Unsolicited kind;
};

// The unsolicited result a line starts with, if any.
const ResultKind* unsolicitedOf(std::string_view line);

// What follows this result's first line (the line without its terminator).
Body bodyOf(Unsolicited kind, std::string_view line);

// Whether a whole line (without its terminator) can be the body a header
// awaits; a PDU line so far (the line not yet ended) can be one while it
// is hex.
bool fitsBody(Body body, std::string_view line);

// A USSD answer may hold line breaks inside its quotes ("+CUSD: 1,"Menu:\n
// 1 Balance",15"): true once the text of a +CUSD result read so far is
// whole (no quote, or a closing quote with or without the coding behind).
bool cusdResultComplete(std::string_view text);

// A +CUSD text still open after this many bytes is let go: a card that
// never closes its quote cannot swallow what comes after.
inline constexpr std::size_t kMaxCusdBytes = 4096;

// A line that can only be a message's PDU: hexadecimal octets, at least
// as long as the shortest delivered message (with an empty service centre
// and sender, 13 octets). No answer of the commands the program sends
// starts with one.
bool pduShaped(std::string_view line);

}  // namespace korven::atlink
