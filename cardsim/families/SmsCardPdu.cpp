/*
 * Builds PDUs as hex text by appending field after field to one string, so the order of the calls
 * is the order of the octets. address and timestampField swap the digits of each pair, as the SMS
 * format requires. deliverPdu picks one alphabet for the complete text and packs it behind an
 * optional concatenation header. tpduLength works the other way and measures a finished PDU,
 * whichever side made it.
 */
#include "cardsim/families/SmsCardPdu.h"

#include <cstdint>

namespace korven::cardsim::sms {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void octet(std::string& out, unsigned v) {
    out += kHex[(v >> 4) & 0x0F];
    out += kHex[v & 0x0F];
}

// Address field: length in digits, type 91/81, swapped semi-octets.
void address(std::string& out, const std::string& number, bool lengthInOctets) {
    const bool international = !number.empty() && number[0] == '+';
    std::string digits;
    for (char c : number)
        if (c >= '0' && c <= '9') digits += c;
    // The service centre counts octets, the type octet included, while other addresses count
    // digits. Nine digits give (9 + 1) / 2 + 1 = 6 in the first case and 9 in the second.
    if (lengthInOctets)
        octet(out, digits.empty() ? 0 : static_cast<unsigned>((digits.size() + 1) / 2 + 1));
    else
        octet(out, static_cast<unsigned>(digits.size()));
    // An empty service centre is the single octet 00, with no type behind it.
    if (lengthInOctets && digits.empty()) return;
    octet(out, international ? 0x91 : 0x81);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        // An odd last digit is paired with F: "123" becomes "21F3".
        out += i + 1 < digits.size() ? digits[i + 1] : 'F';
        out += digits[i];
    }
}

void timestampField(std::string& out, const std::string& stamp) {
    // Takes at most six pairs, so "250314" at the start becomes "524130".
    for (std::size_t i = 0; i + 1 < 12 && i + 1 < stamp.size(); i += 2) {
        out += stamp[i + 1];
        out += stamp[i];
    }
    out += "23";  // +08:00 in quarter hours, swapped
}

// Characters whose GSM 7-bit code equals their ASCII code.
bool plainGsm(char16_t c) {
    // Characters such as @, $ and _ have other codes in the GSM alphabet, so they are missing here
    // and send the text to UCS2.
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
    for (char16_t p : std::u16string_view(u" !\"#%&'()*+,-./:;<=>?\r\n"))
        if (c == p) return true;
    return false;
}

} // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = b;
        int extra = 0;
        if (b >= 0xF0) cp = b & 0x07, extra = 3;
        else if (b >= 0xE0) cp = b & 0x0F, extra = 2;
        else if (b >= 0xC0) cp = b & 0x1F, extra = 1;
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) cp = cp << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
        // Code points above the basic plane need a surrogate pair: 1F600 less 10000 is F600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::vector<std::u16string> splitEvenly(const std::u16string& text, int count) {
    std::vector<std::u16string> parts;
    if (count < 1) count = 1;
    // Rounded up, so the last part may be shorter and there may be fewer parts than asked for: 10
    // characters in 3 parts give 4, 4 and 2, but 5 characters in 4 parts give 2, 2 and 1. An empty
    // text still gives one empty part.
    const std::size_t size = (text.size() + static_cast<std::size_t>(count) - 1) / static_cast<std::size_t>(count);
    for (std::size_t at = 0; at < text.size() || parts.empty(); at += size ? size : 1) parts.push_back(text.substr(at, size));
    return parts;
}

std::string deliverPdu(const std::string& serviceCentre, const std::string& sender, const std::u16string& text,
                       const std::string& timestamp, const DeliverPart& part) {
    // A single character outside the plain set turns the whole text to UCS2.
    bool sevenBit = true;
    for (char16_t c : text) sevenBit = sevenBit && plainGsm(c);
    const bool header = part.parts > 0;
    std::string pdu;
    address(pdu, serviceCentre, true);
    octet(pdu, header ? 0x44 : 0x04);  // SMS-DELIVER, more-messages-to-send clear; UDHI when split
    address(pdu, sender, false);
    octet(pdu, 0x00);
    octet(pdu, sevenBit ? 0x00 : 0x08);
    timestampField(pdu, timestamp);
    std::vector<std::uint8_t> ud;
    if (header) ud = {0x05, 0x00, 0x03, static_cast<std::uint8_t>(part.reference), static_cast<std::uint8_t>(part.parts),
                      static_cast<std::uint8_t>(part.sequence)};
    if (sevenBit) {
        // Septets packed low bits first; behind a 6-octet header one fill bit.
        const std::size_t fill = header ? 1 : 0;
        std::vector<std::uint8_t> packed((fill + 7 * text.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::size_t pos = fill + 7 * i;
            const unsigned v = text[i] & 0x7Fu;
            packed[pos / 8] |= static_cast<std::uint8_t>(v << (pos % 8));
            // A septet that starts at bit 0 or 1 fits in its octet; a later start spills its high
            // bits into the next one.
            if (pos % 8 > 1) packed[pos / 8 + 1] |= static_cast<std::uint8_t>(v >> (8 - pos % 8));
        }
        ud.insert(ud.end(), packed.begin(), packed.end());
        // For 7-bit text the length counts septets: the header's 48 bits and the fill bit make 49,
        // which is 7 septets. UCS2 text counts octets instead, header included.
        octet(pdu, static_cast<unsigned>(text.size() + (header ? 7 : 0)));
    } else {
        for (char16_t c : text) {
            ud.push_back(static_cast<std::uint8_t>(c >> 8));
            ud.push_back(static_cast<std::uint8_t>(c & 0xFF));
        }
        octet(pdu, static_cast<unsigned>(ud.size()));
    }
    for (auto o : ud) octet(pdu, o);
    return pdu;
}

std::string statusReportPdu(const std::string& serviceCentre, const std::string& recipient, int reference,
                            const std::string& timestamp, int status) {
    std::string pdu;
    address(pdu, serviceCentre, true);
    octet(pdu, 0x06);  // SMS-STATUS-REPORT
    octet(pdu, static_cast<unsigned>(reference & 0xFF));
    address(pdu, recipient, false);
    // The same time serves as the service centre's stamp and as the discharge time.
    timestampField(pdu, timestamp);
    timestampField(pdu, timestamp);
    octet(pdu, static_cast<unsigned>(status & 0xFF));
    return pdu;
}

int tpduLength(const std::string& pduHex) {
    if (pduHex.size() < 2) return 0;
    // The first octet counts the service-centre octets, so 20 octets starting with 07 leave 20 - 1
    // - 7 = 12. The result is negative when that count exceeds what follows. The text must be hex,
    // or stoi throws.
    const int smsc = std::stoi(pduHex.substr(0, 2), nullptr, 16);
    return static_cast<int>(pduHex.size() / 2) - 1 - smsc;
}

} // namespace korven::cardsim::sms
