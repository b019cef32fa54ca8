/*
 * Codes bytes as quoted-printable text with soft line breaks, and decodes such text again. The
 * decoder is lenient: an equals sign that starts neither a soft break nor two hex digits is copied
 * as it stands.
 */
#include "store/QuotedPrintable.h"

namespace korven::store {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string encodeQuotedPrintable(std::string_view prefix, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(prefix);
    std::size_t line = prefix.size();
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        if (b <= 32 || b > 126 || b == '=') {
            out += '=';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
            line += 3;
        } else {
            out += ch;
            line += 1;
        }
        // Checked only after a whole byte, so no escape is split. From 74 characters an escape
        // leads to 77, and the closing "=" makes 78.
        if (line >= kQpLineLimit) {
            out += "=\r\n";
            line = 0;
        }
    }
    return out;
}

std::string decodeQuotedPrintable(std::string_view coded) {
    std::string out;
    out.reserve(coded.size());
    for (std::size_t i = 0; i < coded.size(); ++i) {
        if (coded[i] == '=') {
            // When "=" is the last character, substr() starts at the very end and gives an empty
            // view, not an exception.
            if (coded.substr(i + 1, 2) == "\r\n") {
                i += 2;
                continue;
            }
            if (i + 2 < coded.size()) {
                int hi = hexValue(coded[i + 1]);
                int lo = hexValue(coded[i + 2]);
                if (hi >= 0 && lo >= 0) {
                    // Either case of digit works: "=4a" gives 4 * 16 + 10 = 74, the letter J.
                    out += char(hi * 16 + lo);
                    i += 2;
                    continue;
                }
            }
        }
        out += coded[i];
    }
    return out;
}

} // namespace korven::store
