#pragma once
// USSD as the card speaks it (3GPP TS 27.007 +CUSD, TS 23.038 coding):
// the answer line in each form real cards send, and the request line in
// the card's character set. Pure functions; no port, no state.
#include <optional>
#include <string>
#include <string_view>

namespace korven::ussd {

// The TE character set the card converts texts to (AT+CSCS).
enum class Charset { Gsm, Ira, Latin1, Ucs2, Hex };

// "GSM", "IRA", "8859-1", "UCS2", "HEX" (case ignored); nullopt for others.
std::optional<Charset> charsetFromName(std::string_view name);
// The answer of AT+CSCS? ("+CSCS: \"UCS2\""); nullopt when it names none.
std::optional<Charset> parseCscsReply(std::string_view reply);

// <m> of +CUSD.
enum class UssdStatus {
    Done = 0,  // no further action
    ReplyWanted = 1,  // the network waits for the user's reply
    Terminated = 2,  // the network ended the session
    OtherClient = 3,  // another local client answered
    NotSupported = 4,  // the network cannot do it
    NetworkTimeout = 5,  // the network gave up waiting
};

// How the text of an answer travelled.
enum class PayloadForm {
    None,  // no text
    Text,  // in the TE character set
    PackedHex,  // hex of GSM 7-bit septets packed 8 into 7 octets
    UnpackedHex,  // hex of one GSM septet per octet
    Ucs2Hex,  // hex of UTF-16 big-endian
    OctetHex,  // hex of 8-bit data
};

// The fields of one "+CUSD: <m>[,<str>[,<dcs>]]" result as written.
struct CusdFields {
    int m = 0;
    std::optional<std::string> str;  // without its quotes
    std::optional<int> dcs;
};
// Quoted or unquoted <str>; a quote inside the text is kept (cards do not
// escape it). nullopt when the line is no +CUSD result.
std::optional<CusdFields> parseCusdFields(std::string_view line);

struct UssdAnswer {
    UssdStatus status = UssdStatus::Done;
    std::u16string text;
    std::optional<int> dcs;
    PayloadForm form = PayloadForm::None;
    std::string language;  // ISO 639 code when the coding carries one
};

// One +CUSD result (its lines joined, as the card sent them) decoded for
// the character set the card was in. nullopt when it is no +CUSD result or
// <m> is not one of 27.007's.
std::optional<UssdAnswer> decodeCusd(std::string_view result, Charset charset);

// The request line for AT+CUSD, or why the text cannot go.
enum class RequestError {
    None,
    Empty,
    TooLong,  // more than one USSD string holds
    Unsafe,  // a quote, backslash, ';' or control character
    NotInCharset,  // the card's character set cannot carry the character
};
struct UssdRequest {
    std::string line;  // "AT+CUSD=1,\"*100#\",15\r\n" when error is None
    RequestError error = RequestError::None;
    char16_t offending = 0;  // the first character refused
};
// In a text character set the text goes as it is, so only characters that
// cannot end the string or the command are taken: letters, digits, space
// and !#%&'()*+,-./:<=>?. UCS2 and HEX carry it as hex, which no character
// can break out of.
UssdRequest encodeUssdRequest(std::u16string_view text, Charset charset);

inline constexpr std::string_view kCancelLine = "AT+CUSD=2\r\n";
inline constexpr std::string_view kCharsetQuery = "AT+CSCS?\r\n";

}  // namespace korven::ussd
