#pragma once
// SMS-SUBMIT encoding and SMS-SUBMIT/DELIVER/STATUS-REPORT decoding (23.040)
// over caller buffers: pure functions, nothing allocated per message.
#include <cstddef>
#include <cstdint>

#include "contracts/ISms.h"

namespace korven::sms {

// Enough for the longest SUBMIT (1 + 158 octets as hex) and its NUL.
inline constexpr std::size_t kPduHexCapacity = 380;

// Turns the octets of an 8-bit body into UTF-16 (the library reads them as
// system-code-page text). Returns characters written.
using OctetTextDecoder = std::size_t (*)(const std::uint8_t* octets, std::size_t count, char16_t* out,
                                         std::size_t capacity);
// Latin-1, for callers without a code page.
std::size_t latin1Decoder(const std::uint8_t* octets, std::size_t count, char16_t* out, std::size_t capacity);

// 23.040 clause 9.2.3.12.1: hours to the relative validity octet, as the
// card's tools compute it (integer division throughout, capped at 255).
// Hours <= 0 mean none given and take 24 hours.
int validityOctet(int hours);
// Text mode's own table (AT+CSMP), hours not listed give 168; five days
// and a week take the relative formula.
int textModeValidityOctet(int hours);

// Capacity of one message body: septets (7-bit) or characters (UCS2).
inline constexpr int kMaxSeptets = 160;
inline constexpr int kMaxSeptetsConcatenated = 153;
inline constexpr int kMaxUcs2Chars = 70;
inline constexpr int kMaxUcs2CharsConcatenated = 67;

struct EncodedSubmit {
    char hex[kPduHexCapacity];  // lower-case hex, NUL-terminated
    int hexLength;
    int tpduLength;  // octets behind the leading service-centre octet
    int reference;   // the record's concatenation reference
};

// Encodes record as an SMS-SUBMIT without service-centre address. A 7-bit
// body is taken through the GSM alphabet (a character it lacks becomes
// '?'); a 16-bit body takes record.length characters. Bodies are cut to
// what one message carries. Cannot fail.
void encodeSubmit(const SmsRecord& record, EncodedSubmit& out);

// Decodes the hex text of one PDU whose TPDU is tpduLength octets (the
// service-centre part is what comes before), by its message type:
// - DELIVER and SUBMIT: the message. A user data header is read element by
//   element; only a concatenation element (8- or 16-bit reference) makes
//   the record a part of a long message.
// - STATUS-REPORT: as decodeStatusReport fills it.
// Fills out (zeroed first); false, with out zeroed and why told, when the
// lengths do not fit, the type is reserved, the PDU is cut short before its
// body, the body is compressed (23.038 clause 4: not read) or the body is
// not what its coding scheme says (UCS2 of an odd octet count or with half a
// surrogate pair). A body cut short or broken by a non-hex digit gives a
// shorter text. Reserved coding groups 0x8x..0xBx are the 7-bit alphabet.
bool decodePdu(const char* hex, std::size_t hexLength, int tpduLength, SmsRecord& out,
               OctetTextDecoder octetText = latin1Decoder, SmsUndecodedReason* why = nullptr);

// The TPDU length implied by the leading service-centre length octet, or -1.
int tpduLengthFromSmsc(const char* hex, std::size_t hexLength);

// Reads a SMS-STATUS-REPORT (23.040 clause 9.2.2.3) by following its own
// length octets: recipient into address ('+' when international),
// discharge time as "yy-MM-dd(hh:mm:ss)" into timestamp, the status
// octet's two hex digits, as written, into text, the reported message's
// TP-MR into reference, and the status-report flag. False when the PDU is cut short or is not a status report.
bool decodeStatusReport(const char* hex, std::size_t hexLength, SmsRecord& out);

// The concatenation references 0..255 of long messages. References are
// handed out in turn from behind the last one sent, skipping those seen
// in parts sent or received since; once every reference has been seen the
// flags start afresh, so no reference is ever stuck.
class ReferenceTable {
public:
    // A part with this reference was sent or received.
    void markSeen(int reference);
    // A part with this reference was sent: the next one comes after it.
    void markSent(int reference);
    // The reference for the next long message.
    int nextFree();
    // The first reference nextFree considers; kept across runs.
    int cursor() const { return cursor_; }
    void setCursor(int reference);

private:
    bool seen_[256] = {};
    int cursor_ = 0;
};

} // namespace korven::sms
