#include "smsvane/PduCodec.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>
#include <optional>

#include "smsvane/GsmAlphabet.h"

namespace korven::sms {
namespace {

constexpr char kHexLower[] = "0123456789abcdef";

// Value of each character as a hex digit; kNotHex for any other.
constexpr std::uint8_t kNotHex = 0xFF;
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(kNotHex);
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<std::uint8_t>(10 + i);
    return t;
}();

std::uint8_t hexValue(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// Converts hex pairs to octets up to the first pair that is not hex, the
// end of the text or capacity. Returns octets written.
std::size_t hexToOctets(const char* hex, std::size_t length, std::uint8_t* out, std::size_t capacity) {
    std::size_t n = 0;
    for (; n < capacity && 2 * n + 1 < length; ++n) {
        const std::uint8_t hi = hexValue(hex[2 * n]), lo = hexValue(hex[2 * n + 1]);
        if ((hi | lo) > 0x0F) break;
        out[n] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return n;
}

// Appends octets as hex into a fixed buffer.
struct HexWriter {
    char* out;
    std::size_t capacity;
    std::size_t length = 0;

    void put(std::uint8_t octet) {
        if (length + 2 >= capacity) return;
        out[length++] = kHexLower[octet >> 4];
        out[length++] = kHexLower[octet & 0x0F];
    }
    void putChar(char c) {
        if (length + 1 < capacity) out[length++] = c;
    }
    void finish() { out[length < capacity ? length : capacity - 1] = '\0'; }
};

// Reads octets of a decoded PDU; the end stops it for good.
struct OctetReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;

    bool next(std::uint8_t& octet) {
        if (pos >= size) return false;
        octet = data[pos++];
        return true;
    }
    bool skip(std::size_t octets) {
        if (octets > size - pos) return pos = size, false;
        pos += octets;
        return true;
    }
    std::size_t read(std::uint8_t* out, std::size_t count) {
        const std::size_t n = count < size - pos ? count : size - pos;
        std::memcpy(out, data + pos, n);
        pos += n;
        return n;
    }
};

// 23.040 clause 9.1.2.3: semi-octets above 9 in an address.
char semiOctetChar(int v) {
    constexpr char kDigits[] = "0123456789*#abc";
    return v < 15 ? kDigits[v] : '\0';
}

int dialableValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    switch (c) {
    case u'*': return 10;
    case u'#': return 11;
    case u'a': case u'A': return 12;
    case u'b': case u'B': return 13;
    case u'c': case u'C': return 14;
    }
    return -1;
}

std::size_t textLength(const char16_t* text, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && text[n]) ++n;
    return n;
}

// 23.040 clause 9.1.2.5: destination address, length in digits, type
// 0x91 international or 0x81 unknown, semi-octets low nibble first.
void writeAddress(const char16_t* address, HexWriter& w) {
    const std::size_t n = textLength(address, 21);
    const bool international = n > 0 && address[0] == u'+';
    std::uint8_t digits[20];
    std::size_t count = 0;
    for (std::size_t i = international ? 1 : 0; i < n && count < 20; ++i) {
        const int v = dialableValue(address[i]);
        if (v >= 0) digits[count++] = static_cast<std::uint8_t>(v);
    }
    w.put(static_cast<std::uint8_t>(count));
    w.put(international ? 0x91 : 0x81);
    for (std::size_t i = 0; i < count; i += 2) {
        if (i + 1 < count) {
            w.put(static_cast<std::uint8_t>(digits[i + 1] << 4 | digits[i]));
        } else {
            w.putChar('F');  // odd digit count: filler in the high nibble
            w.putChar(kHexLower[digits[i]]);
        }
    }
}

// Reads an address field (23.040 clause 9.1.2.5) into out: up to 20
// octets, so 40 digits and a '+', or 22 packed characters. Alphanumeric
// addresses (type of number 101) are GSM 7-bit packed (23.038); the length
// then counts semi-octets.
bool readAddress(OctetReader& r, char16_t (&out)[std::size(SmsRecord{}.address)]) {
    constexpr std::size_t kRoom = std::size(SmsRecord{}.address) - 1;
    std::uint8_t length, type;
    if (!r.next(length) || !r.next(type)) return false;
    const std::size_t octets = (length + 1u) / 2u;
    std::uint8_t raw[128];
    if (r.read(raw, octets) != octets) return false;
    std::size_t w = 0;
    if ((type & 0x70) == 0x50) {
        std::uint8_t septets[146];
        const std::size_t count = unpackSeptets(raw, octets, 0, length * 4u / 7u, septets, sizeof septets);
        w = gsmDecode(septets, count, out, kRoom);
    } else {
        if ((type & 0x70) == 0x10) out[w++] = u'+';
        for (std::size_t i = 0; i < length && w < kRoom; ++i) {
            const int v = (i % 2 == 0) ? raw[i / 2] & 0x0F : raw[i / 2] >> 4;
            const char c = semiOctetChar(v);
            if (!c) break;
            out[w++] = static_cast<char16_t>(c);
        }
    }
    out[w] = u'\0';
    return true;
}

// 23.040 clause 9.2.3.11: semi-octet time stamp, time zone dropped.
// layout: "yy-MM-dd hh:mm:ss" with the given separator between date and time.
bool readTimestamp(OctetReader& r, char16_t* out, bool parenthesised) {
    std::uint8_t t[7];
    if (r.read(t, 7) != 7) return false;
    std::size_t w = 0;
    for (int i = 0; i < 6; ++i) {
        if (i == 3) out[w++] = parenthesised ? u'(' : u' ';
        else if (i > 0) out[w++] = i < 3 ? u'-' : u':';
        out[w++] = static_cast<char16_t>(kHexLower[t[i] & 0x0F]);
        out[w++] = static_cast<char16_t>(kHexLower[t[i] >> 4]);
    }
    if (parenthesised) out[w++] = u')';
    out[w] = u'\0';
    return true;
}

// A reference above 255 came from a received message's 16-bit element.
bool wideReference(const SmsRecord& record) { return record.reference > 0xFF; }

// 23.040 clause 9.2.3.24.1: UDHL 5, IEI 00 (8-bit reference), IEDL 3; for a
// 16-bit reference clause 9.2.3.24.8: UDHL 6, IEI 08, IEDL 4.
void writeConcatenationHeader(const SmsRecord& record, HexWriter& w) {
    if (wideReference(record)) {
        w.put(0x06);
        w.put(0x08);
        w.put(0x04);
        w.put(static_cast<std::uint8_t>((record.reference >> 8) & 0xFF));
    } else {
        w.put(0x05);
        w.put(0x00);
        w.put(0x03);
    }
    w.put(static_cast<std::uint8_t>(record.reference & 0xFF));
    w.put(static_cast<std::uint8_t>(record.parts));
    w.put(static_cast<std::uint8_t>(record.sequence));
}

struct Concatenation {
    int reference, parts, sequence;
};

// 23.040 clause 9.2.3.24: the header is a run of information elements,
// each an identifier, a length and that many octets. Concatenation is IEI
// 00 (8-bit reference) or 08 (16-bit reference); the others are skipped by
// their lengths. An element with sequence 0 or beyond the part count is
// ignored, and of repeated elements the last counts (9.2.3.24.1).
std::optional<Concatenation> concatenationIn(const std::uint8_t* header, std::size_t length) {
    std::optional<Concatenation> found;
    for (std::size_t i = 0; i + 2 <= length;) {
        const std::uint8_t iei = header[i], size = header[i + 1];
        const std::uint8_t* v = header + i + 2;
        if (size > length - i - 2) break;  // runs past the header
        std::optional<Concatenation> c;
        if (iei == 0x00 && size == 3) c = Concatenation{v[0], v[1], v[2]};
        if (iei == 0x08 && size == 4) c = Concatenation{v[0] << 8 | v[1], v[2], v[3]};
        if (c && c->sequence >= 1 && c->sequence <= c->parts) found = c;
        i += 2 + size;
    }
    return found;
}

enum class Alphabet { Gsm7, Octets, Ucs2, Compressed, None };

// 23.038 clause 4: the data coding scheme's alphabet.
Alphabet alphabetOf(std::uint8_t dcs) {
    const auto byBits = [](std::uint8_t bits) {
        switch (bits & 0x0C) {
        case 0x00: return Alphabet::Gsm7;
        case 0x04: return Alphabet::Octets;
        case 0x08: return Alphabet::Ucs2;
        }
        return Alphabet::None;
    };
    switch (dcs >> 4) {
    case 0x0:
    case 0x1:
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7: return (dcs & 0x20) ? Alphabet::Compressed : byBits(dcs);  // compressed text is not read
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB: return Alphabet::Gsm7;  // reserved groups: the default alphabet
    case 0xC: case 0xD:
        return Alphabet::Gsm7;
    case 0xE:
        return Alphabet::Ucs2;
    case 0xF:
        return (dcs & 0x04) ? Alphabet::Octets : Alphabet::Gsm7;
    }
    return byBits(dcs);
}

} // namespace

std::size_t latin1Decoder(const std::uint8_t* octets, std::size_t count, char16_t* out, std::size_t capacity) {
    std::size_t n = 0;
    for (; n < count && n < capacity; ++n) out[n] = octets[n];
    return n;
}

int validityOctet(int hours) {
    // Octet 0 would mean five minutes: no hours given means a day, as text
    // mode sends it.
    if (hours <= 0) hours = 24;
    int v;
    if (hours <= 12) v = 12 * hours - 1;
    else if (hours <= 24) v = (60 * hours - 720) / 30 + 143;
    else if (hours <= 720) v = hours / 24 + 166;
    else v = hours / 168 + 192;
    return v > 255 ? 255 : v;
}

int textModeValidityOctet(int hours) {
    switch (hours) {
    case 0: return 167;  // sent as 24 hours
    case 1: return 11;
    case 6: return 71;
    case 12: return 143;
    case 24: return 167;
    case 72: return 169;
    // The card's own table gives 197 (five weeks) for five days and for a
    // week; the relative formula gives the period asked for.
    case 120:
    case 168: return validityOctet(hours);
    }
    return 168;
}

void encodeSubmit(const SmsRecord& record, EncodedSubmit& out) {
    HexWriter w{out.hex, sizeof out.hex};
    const bool concatenated = record.concatenated != 0;
    // 23.040 clause 9.2.2.2: MTI 01 (SUBMIT), VPF 10 (relative) = 0x11;
    // UDHI 0x40; SRR 0x20.
    std::uint8_t firstOctet = concatenated ? 0x51 : 0x11;
    if (record.statusReport) firstOctet |= 0x20;
    w.put(0x00);  // no service-centre address: the card's own
    w.put(firstOctet);
    w.put(0x00);  // message reference, set by the card
    writeAddress(record.address, w);
    w.put(0x00);  // protocol identifier
    w.put(record.ucs2 ? 0x08 : 0x00);
    w.put(static_cast<std::uint8_t>(validityOctet(record.validity)));

    const bool wide = concatenated && wideReference(record);
    const std::size_t headerOctets = concatenated ? (wide ? 7 : 6) : 0;
    if (record.ucs2) {
        const int limit = concatenated ? kMaxUcs2CharsConcatenated - (wide ? 1 : 0) : kMaxUcs2Chars;
        int chars = record.length < 0 ? 0 : record.length;
        if (chars > limit) chars = limit;
        w.put(static_cast<std::uint8_t>(chars * 2 + headerOctets));
        if (concatenated) writeConcatenationHeader(record, w);
        for (int i = 0; i < chars; ++i) {
            w.put(static_cast<std::uint8_t>(record.text[i] >> 8));
            w.put(static_cast<std::uint8_t>(record.text[i] & 0xFF));
        }
    } else {
        std::uint8_t septets[kMaxSeptets];
        const std::size_t cap = concatenated ? kMaxSeptetsConcatenated - (wide ? 1 : 0) : kMaxSeptets;
        const std::size_t count = gsmEncode(record.text, textLength(record.text, 161), septets, cap);
        // The 6-octet header takes 7 septets: 48 bits plus one fill bit
        // (23.040 clause 9.2.3.24) so the text starts on a septet boundary;
        // the 7-octet one takes 8 septets exactly.
        const std::size_t headerSeptets = concatenated ? (wide ? 8 : 7) : 0;
        w.put(static_cast<std::uint8_t>(count + headerSeptets));
        if (concatenated) writeConcatenationHeader(record, w);
        std::uint8_t packed[kMaxSeptets];
        const int fillBits = concatenated && !wide ? 1 : 0;
        const std::size_t octets = packSeptets(septets, count, fillBits, packed, sizeof packed);
        for (std::size_t i = 0; i < octets; ++i) w.put(packed[i]);
    }
    w.finish();
    out.hexLength = static_cast<int>(w.length);
    out.tpduLength = static_cast<int>(w.length / 2) - 1;
    out.reference = record.reference;
}

namespace {

enum class PduType { Deliver, Submit, StatusReport };

// Longest TPDU read: a SUBMIT with an absolute validity and a full body is
// 164 octets; what follows it is not read.
constexpr std::size_t kMaxTpduOctets = 200;

// The TP-VP of a stored SUBMIT (23.040 clause 9.2.3.3): VPF 10 relative
// (1 octet, kept raw), 01 enhanced and 11 absolute (7 octets), 00 none.
bool readValidity(OctetReader& r, std::uint8_t firstOctet, SmsRecord& out) {
    const std::uint8_t vpf = firstOctet & 0x18;
    if (vpf == 0x10) {
        std::uint8_t vp;
        if (!r.next(vp)) return false;
        out.validity = vp;
        return true;
    }
    return vpf == 0 || r.skip(7);
}

// TP-UDL and TP-UD of a DELIVER or SUBMIT.
bool readUserData(OctetReader& r, bool udhi, Alphabet alphabet, SmsRecord& out, OctetTextDecoder octetText,
                  SmsUndecodedReason& why) {
    auto fail = [&](SmsUndecodedReason reason) {
        why = reason;
        return false;
    };
    std::uint8_t udl;
    if (!r.next(udl)) return fail(kSmsUndecodedCutShort);
    if (alphabet == Alphabet::Compressed) return fail(kSmsUndecodedCompressed);
    if (udl == 0) return true;

    std::uint8_t ud[kMaxTpduOctets];
    const std::size_t wanted = alphabet == Alphabet::Gsm7 ? (udl * 7u + 7u) / 8u : udl;
    const std::size_t have = r.read(ud, wanted);

    std::size_t headerOctets = 0;
    if (udhi && have >= 1) {
        headerOctets = ud[0] + 1u < have ? ud[0] + 1u : have;
        if (const auto c = concatenationIn(ud + 1, headerOctets - 1)) {
            out.concatenated = 1;
            out.reference = c->reference;
            out.parts = c->parts;
            out.sequence = c->sequence;
        }
    }
    const std::uint8_t* body = ud + headerOctets;
    const std::size_t bodyOctets = have - headerOctets;
    switch (alphabet) {
    case Alphabet::Gsm7: {
        // 23.040 clause 9.2.3.24: the text starts on the first septet
        // boundary behind the header; the length counts header septets too.
        const std::size_t headerBits = headerOctets * 8;
        const std::size_t headerSeptets = (headerBits + 6) / 7;
        const std::size_t bodySeptets = udl > headerSeptets ? udl - headerSeptets : 0;
        std::uint8_t septets[232];
        const std::size_t count = unpackSeptets(body, bodyOctets, static_cast<int>(headerSeptets * 7 - headerBits),
                                                bodySeptets, septets, sizeof septets);
        out.length = static_cast<std::int32_t>(gsmDecode(septets, count, out.text, 161));
        break;
    }
    case Alphabet::Octets:
        // The length counts octets, not the characters they make.
        octetText(body, bodyOctets, out.text, 161);
        out.length = static_cast<std::int32_t>(bodyOctets);
        break;
    case Alphabet::Ucs2: {
        // Whole code units only, and no half of a surrogate pair: anything
        // else is no UCS2 text, whatever the scheme says.
        if (bodyOctets % 2 != 0) return fail(kSmsUndecodedBadBody);
        std::size_t chars = bodyOctets / 2;
        if (chars > 161) chars = 161;
        for (std::size_t i = 0; i < chars; ++i) out.text[i] = static_cast<char16_t>(body[2 * i] << 8 | body[2 * i + 1]);
        for (std::size_t i = 0; i < bodyOctets / 2; ++i) {
            const unsigned unit = unsigned(body[2 * i] << 8 | body[2 * i + 1]);
            const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
            const unsigned next = i + 1 < bodyOctets / 2 ? unsigned(body[2 * i + 2] << 8 | body[2 * i + 3]) : 0;
            // A part of a long message may end or begin inside a pair.
            const bool last = i + 1 == bodyOctets / 2;
            if ((low && !(i == 0 && out.concatenated)) ||
                (high && !(next >= 0xDC00 && next <= 0xDFFF) && !(last && out.concatenated)))
                return fail(kSmsUndecodedBadBody);
            if (high) ++i;
        }
        out.ucs2 = 1;
        out.length = static_cast<std::int32_t>(chars * 2);
        break;
    }
    case Alphabet::Compressed: return fail(kSmsUndecodedCompressed);
    case Alphabet::None:
        break;
    }
    return true;
}

// 23.040 clause 9.2.2.3, behind the first octet: TP-MR, TP-RA, TP-SCTS,
// TP-DT, TP-ST. The record gets the reference, the recipient, the discharge
// time as "yy-MM-dd(hh:mm:ss)" and the status octet's two hex digits as
// written (statusHex points at the digits of the TPDU's first octet).
bool readStatusReport(OctetReader& r, const char* statusHex, SmsRecord& out) {
    std::uint8_t reference;
    if (!r.next(reference) || !readAddress(r, out.address) || !r.skip(7) || !readTimestamp(r, out.timestamp, true))
        return false;
    out.reference = reference;
    std::uint8_t status;
    if (!r.next(status)) return false;
    const char* digits = statusHex + 2 * (r.pos - 1);
    out.text[0] = static_cast<char16_t>(digits[0]);
    out.text[1] = static_cast<char16_t>(digits[1]);
    out.length = 2;
    out.statusReport = 1;
    return true;
}

std::optional<PduType> decodeTpdu(const char* hex, std::size_t hexLength, int tpduLength, SmsRecord& out,
                                  OctetTextDecoder octetText, SmsUndecodedReason& why) {
    out = SmsRecord{};
    why = kSmsUndecodedLengths;
    const long long n = static_cast<long long>(hexLength);
    const long long l = tpduLength;
    if (!hex || n <= 0 || l < 0 || l >= n || n < 2 * l) return std::nullopt;
    why = kSmsUndecodedCutShort;
    const std::size_t smscDigits = static_cast<std::size_t>(n - 2 * l);
    out.hasSmsc = smscDigits >= 5 ? 1 : 0;
    const char* tpduHex = hex + smscDigits;
    std::uint8_t tpdu[kMaxTpduOctets];
    OctetReader r{tpdu, hexToOctets(tpduHex, hexLength - smscDigits, tpdu, sizeof tpdu)};

    std::uint8_t firstOctet;
    if (!r.next(firstOctet)) return std::nullopt;
    // 23.040 clause 9.2.3.1: the message type indicator decides the layout
    // (00 DELIVER, 01 SUBMIT, 10 STATUS-REPORT, 11 reserved).
    PduType type;
    switch (firstOctet & 0x03) {
    case 0x00: type = PduType::Deliver; break;
    case 0x01: type = PduType::Submit; break;
    case 0x02: type = PduType::StatusReport; break;
    default: why = kSmsUndecodedReservedType; return std::nullopt;
    }
    if (type == PduType::StatusReport) {
        if (!readStatusReport(r, tpduHex, out)) return std::nullopt;
        return type;
    }
    // 9.2.3.4/9.2.3.5: SRR of a SUBMIT, SRI of a DELIVER.
    out.statusReport = (firstOctet & 0x20) ? 1 : 0;
    if (type == PduType::Submit && !r.skip(1)) return std::nullopt;  // TP-MR
    if (!readAddress(r, out.address)) return std::nullopt;
    std::uint8_t pid, dcs;
    if (!r.next(pid) || !r.next(dcs)) return std::nullopt;
    const bool header = type == PduType::Submit ? readValidity(r, firstOctet, out) : readTimestamp(r, out.timestamp, false);
    if (!header) return std::nullopt;
    // 9.2.3.23: UDHI says a header leads the user data.
    if (!readUserData(r, firstOctet & 0x40, alphabetOf(dcs), out, octetText, why)) return std::nullopt;
    why = kSmsUndecodedNone;
    return type;
}

} // namespace

bool decodePdu(const char* hex, std::size_t hexLength, int tpduLength, SmsRecord& out, OctetTextDecoder octetText,
               SmsUndecodedReason* why) {
    SmsUndecodedReason reason = kSmsUndecodedNone;
    const bool decoded = decodeTpdu(hex, hexLength, tpduLength, out, octetText, reason).has_value();
    if (why) *why = decoded ? kSmsUndecodedNone : reason;
    if (decoded) return true;
    out = SmsRecord{};  // nothing half-read
    return false;
}

int tpduLengthFromSmsc(const char* hex, std::size_t hexLength) {
    std::uint8_t smscLength;
    if (!hex || hexToOctets(hex, hexLength, &smscLength, 1) != 1) return -1;
    const long long l = static_cast<long long>(hexLength / 2) - 1 - smscLength;
    return l > 0 ? static_cast<int>(l) : -1;
}

bool decodeStatusReport(const char* hex, std::size_t hexLength, SmsRecord& out) {
    const int tpduLength = tpduLengthFromSmsc(hex, hexLength);
    SmsUndecodedReason why = kSmsUndecodedNone;
    if (tpduLength > 0 && decodeTpdu(hex, hexLength, tpduLength, out, latin1Decoder, why) == PduType::StatusReport)
        return true;
    out = SmsRecord{};
    return false;
}

namespace {
bool isReference(int reference) { return reference >= 0 && reference < 256; }
} // namespace

void ReferenceTable::markSeen(int reference) {
    if (isReference(reference)) seen_[reference] = true;
}

void ReferenceTable::markSent(int reference) {
    if (!isReference(reference)) return;
    seen_[reference] = true;
    cursor_ = (reference + 1) % 256;
}

int ReferenceTable::nextFree() {
    for (int i = 0; i < 256; ++i) {
        const int r = (cursor_ + i) % 256;
        if (!seen_[r]) return r;
    }
    std::fill(std::begin(seen_), std::end(seen_), false);
    return cursor_;
}

void ReferenceTable::setCursor(int reference) {
    if (isReference(reference)) cursor_ = reference;
}

} // namespace korven::sms
