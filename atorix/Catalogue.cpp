/*
 * Maps an identifier to a table row and turns that row plus an optional parameter into the exact
 * bytes to send. The caller looks up the row first, converts the parameter to 8-bit text, then
 * builds the line; the same row also decides the port and the reply time. Refusals come back as an
 * error value with an empty line, so the caller must check the error before using the text. The
 * table is constant and the functions keep no state between calls.
 */
#include "atorix/Catalogue.h"

namespace korven::atorix {
namespace {

using enum LineShape;

// Rows made here ignore a parameter: identifier 40 given "x" still yields "AT+CREG?\r\n".
constexpr CatalogueRow constant(std::string_view line, int replyMs, bool notification = false) {
    return {Constant, line, {}, replyMs, notification};
}
// Quotes belong to the row only where they are written here. Identifier 15 supplies both quotes
// around its parameter, so the caller passes a bare cmnet, while identifier 5 supplies none and
// the caller must pass "46000" with its quotes.
constexpr CatalogueRow withParameter(std::string_view before, std::string_view after, int replyMs,
                                     bool notification = false) {
    return {WithParameter, before, after, replyMs, notification};
}
// The 500 is not idle: a reply time of 0 would move these rows to the second port. An empty row is
// still handed to the port, as an empty line.
constexpr CatalogueRow empty() { return {Empty, {}, {}, 500, false}; }

// Indexed by identifier. Every non-empty line ends with "\r\n".
constexpr std::array<CatalogueRow, kLastCatalogueId + 1> kCatalogue = {{
    constant("AT\r\n", 0),                                    // 0 connection check
    constant("AT+CSQ\r\n", 0),                                // 1
    constant("AT+COPS?\r\n", 0),                              // 2
    constant("AT+CCED=1,8\r\n", 300),                         // 3
    constant("AT+CCED=2,8\r\n", 500),                         // 4
    withParameter("AT+COPS=1,2,", "\r\n", 15000),             // 5
    constant("AT+COPS=0\r\n", 15000),                         // 6
    constant("AT+COPS=?\r\n", 1, true),                       // 7
    withParameter("ATD", "\r\n", 1, true),                    // 8
    constant("ATH\r\n", 500, true),                           // 9
    constant("ATA\r\n", 1, true),                             // 10
    empty(),                                                  // 11
    empty(),                                                  // 12
    constant("AT+CPOF\r\n", 500),                             // 13
    withParameter("AT+SPTEST=6,", "\r\n", 500),               // 14
    withParameter("AT+CGDCONT=2,\"IP\",\"", "\"\r\n", 500),   // 15
    withParameter("AT+SPPSRATE=2,", "\r\n", 500),             // 16
    withParameter("AT+SPPSRATE=2,", "\r\n", 0),               // 17
    constant("AT+CGSMS?\r\n", 300),                           // 18
    withParameter("AT+CGSMS=", "\r\n", 500),                  // 19
    constant("AT+CLCK=\"SC\",2\r\n", 0),                      // 20
    constant("AT+XX=3\r\n", 0),                               // 21
    withParameter("AT+CLCK=\"SC\",", "\r\n", 500),            // 22
    withParameter("AT+CPWD=\"SC\",", "\r\n", 500),            // 23
    constant("AT^SYSINFO\r\n", 0),                            // 24
    constant("AT+CPIN?\r\n", 500),                            // 25
    withParameter("AT+CPIN=", "\r\n", 3000),                  // 26
    withParameter("AT+CPIN=", "\r\n", 3000),                  // 27
    constant("AT+XX=0\r\n", 0),                               // 28
    constant("AT+CMEE=1\r\n", 0),                             // 29
    constant("AT+SIND=1023\r\n", 0),                          // 30
    withParameter("AT+CPWD=\"P2\",", "\r\n", 500),            // 31
    withParameter("AT+CPIN=", "\r\n", 500),                   // 32
    withParameter("AT+CLCK=\"FD\",", "\r\n", 500),            // 33
    constant("AT+CLCK=\"FD\",2\r\n", 0),                      // 34
    constant("AT+SPUPLMN?\r\n", 0),                           // 35
    withParameter("AT+SPTEST=3,", "\r\n", 500),               // 36
    withParameter("AT+SPUPLMN=", "\r\n", 600),                // 37
    constant("AT+XX=1\r\n", 0),                               // 38
    constant("AT+XX=2\r\n", 0),                               // 39
    constant("AT+CREG?\r\n", 0),                              // 40
    constant("AT+CREG=2\r\n", 0),                             // 41
    constant("AT+SPID\r\n", 0),                               // 42
    constant("AT+CGDCONT?\r\n", 0),                           // 43
    constant("AT+CGDCONT=?\r\n", 0),                          // 44
    withParameter("AT+CGDCONT=", "\r\n", 500),                // 45
    constant("AT+CGSN\r\n", 0),                               // 46
    constant("AT+SPPSRATE?\r\n", 0),                          // 47
    constant("AT+SPPSRATE=?\r\n", 0),                         // 48
    withParameter("AT+SPPSRATE=", "\r\n", 500),               // 49
    constant("AT+SPFRQ?\r\n", 0),                             // 50
    constant("AT+SPFRQ=?\r\n", 0),                            // 51
    withParameter("AT+SPFRQ=", "\r\n", 500),                  // 52
    constant("AT+SAUTOATT?\r\n", 0),                          // 53
    withParameter("AT+SAUTOATT=", "\r\n", 500),               // 54
    constant("AT+SPTEST?\r\n", 0),                            // 55
    withParameter("AT+SPTEST=", "\r\n", 500),                 // 56
    constant("AT+CGACT=0,1\r\n", 0),                          // 57
    constant("AT+CGMR\r\n", 300),                             // 58
    constant("AT^SYSCONFIG?\r\n", 0),                         // 59
    withParameter("AT^SYSCONFIG=", "\r\n", 500),              // 60
    withParameter("AT+VTS=", "\r\n", 0),                      // 61
    withParameter("", "\r\n", 0),                             // 62 free text
    withParameter("AT+SPDSP=", "\r\n", 500),                  // 63
    constant("AT+CFUN?\r\n", 300),                            // 64
    constant("AT+CFUN=1\r\n", 0),                             // 65
}};

// Separate from the table so that an identifier such as 66 gets a valid row without an index past
// the end.
constexpr CatalogueRow kBeyondCatalogue = empty();

// Bytes that end or abort a command line on the card: a second command
// could follow them.
constexpr bool breaksLine(char c) {
    // Tested on converted 8-bit bytes, not on the UTF-16 input, so it sees what the port would
    // get.
    return c == '\r' || c == '\n' || c == '\x1a' || c == '\x1b';
}

} // namespace

// The returned pointer refers to constant static data, so it stays valid and the caller must not
// free it.
const CatalogueRow* catalogueRow(int id) {
    if (id < 0) return nullptr;
    if (id > kLastCatalogueId) return &kBeyondCatalogue;
    return &kCatalogue[static_cast<std::size_t>(id)];
}

// The two conditions are independent. Identifier 25 waits 500 and has no flag, so it uses the main
// port; identifier 9 also has 500 but its flag sends it to the second. Identifiers 16 and 17 share
// the same text and differ only in reply time, 500 against 0, which is enough to part them.
bool usesSecondPort(const CatalogueRow& row) { return row.replyMs == 0 || row.replyAsNotification; }

BuiltLine buildLine(const CatalogueRow& row, std::optional<std::string_view> ansiParameter, bool freeText) {
    switch (row.shape) {
    case Empty:
        return {std::nullopt, {}};
    case Constant:
        return {std::nullopt, std::string(row.text)};
    case WithParameter:
        break;
    }
    // An absent parameter is refused, but a present and empty one is accepted: identifier 8 with
    // an empty string gives "ATD\r\n".
    if (!ansiParameter) return {BuildError::MissingParameter, {}};
    std::string_view parameter = *ansiParameter;
    // Must come before the break check and the length check, so that both judge only the bytes
    // that end up in the line. With no zero inside, find returns npos and substr keeps the whole
    // text.
    parameter = parameter.substr(0, parameter.find('\0'));
    if (!freeText) {
        for (char c : parameter) {
            if (breaksLine(c)) return {BuildError::LineBreakInParameter, {}};
        }
    }
    // The 1 is for the terminating zero. Identifier 15 has 19 bytes before and 3 after its
    // parameter, so 19 + 237 + 3 + 1 = 260 still fits and 238 bytes are refused. The count is in
    // converted bytes, so two-byte characters use up the room twice as fast.
    if (row.text.size() + parameter.size() + row.suffix.size() + 1 > kLineBufferSize)
        return {BuildError::ParameterTooLong, {}};
    std::string line;
    line.reserve(row.text.size() + parameter.size() + row.suffix.size());
    line.append(row.text).append(parameter).append(row.suffix);
    return {std::nullopt, std::move(line)};
}

} // namespace korven::atorix
