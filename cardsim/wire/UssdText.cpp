/*
 * Turns UTF-16 text into septets held one to a byte, packs those into octets, and maps unpacked
 * septets back to text. Both directions use kSpecials, but a character replaced by '?' does not
 * come back.
 */
#include "cardsim/wire/UssdText.h"

namespace korven::cardsim::wire {
namespace {

constexpr std::uint8_t kQuestionMark = 0x3F;

struct Special {
    char16_t character;
    std::uint8_t septet;
};
// Where the default alphabet leaves ASCII (23.038 clause 6.2.1).
constexpr Special kSpecials[] = {{u'@', 0x00}, {u'$', 0x02}, {u'_', 0x11}};

bool sameAsAscii(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
    return std::u16string_view(u" !\"#%&'()*+,-./:;<=>?\r\n").find(c) != std::u16string_view::npos;
}

}  // namespace

Bytes gsmSeptets(std::u16string_view text) {
    Bytes out;
    for (char16_t c : text) {
        std::uint8_t septet = sameAsAscii(c) ? static_cast<std::uint8_t>(c) : kQuestionMark;
        for (const auto& s : kSpecials)
            if (s.character == c) septet = s.septet;
        out.push_back(septet);
    }
    return out;
}

Bytes packUssdSeptets(const Bytes& septets) {
    Bytes padded = septets;
    // Seven septets fill 49 of 56 bits; left at zero, the spare seven would read as septet 0,
    // which is '@'.
    if (padded.size() % 8 == 7) padded.push_back(0x0D);
    Bytes out((padded.size() * 7 + 7) / 8, 0);
    for (std::size_t i = 0; i < padded.size(); ++i) {
        const std::size_t bit = 7 * i;
        const unsigned v = padded[i] & 0x7Fu;
        out[bit / 8] |= static_cast<std::uint8_t>(v << (bit % 8));
        // A septet starting at bit 0 or 1 fits its octet. Without the test, the last of eight
        // septets, at bit 49, would write past the end of out.
        if (bit % 8 > 1) out[bit / 8 + 1] |= static_cast<std::uint8_t>(v >> (8 - bit % 8));
    }
    return out;
}

std::u16string textOfSeptets(const Bytes& septets) {
    std::u16string out;
    for (auto s : septets) {
        char16_t c = static_cast<char16_t>(s);
        for (const auto& special : kSpecials)
            if (special.septet == s) c = special.character;
        out += c;
    }
    return out;
}

}  // namespace korven::cardsim::wire
