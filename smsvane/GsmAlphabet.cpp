/*
 * Converts between UTF-16 and GSM septets, and between septets and the packed octets of a message.
 * Encoding goes through lookup(), whose result carries both the septet and a flag for the escape,
 * so counting and encoding agree on what a character costs. Decoding reads the two tables
 * directly. Septets are held one per byte until packSeptets joins them, and unpackSeptets undoes
 * that given the same fill bits and the septet count.
 */
#include "smsvane/GsmAlphabet.h"

#include <array>

namespace korven::sms {
namespace {

// 23.038 clause 6.2.1: the default alphabet; 0x1B is the escape to the
// extension table (shown as a no-break space when nothing follows).
constexpr char16_t kDefault[128] = {
    u'@',    u'\u00A3', u'$',     u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'\n',  u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5',
    u'\u0394', u'_',    u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', u'\u00A0', u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
    u' ',    u'!',      u'"',     u'#',      u'\u00A4', u'%',      u'&',      u'\'',
    u'(',    u')',      u'*',     u'+',      u',',      u'-',      u'.',      u'/',
    u'0',    u'1',      u'2',     u'3',      u'4',      u'5',      u'6',      u'7',
    u'8',    u'9',      u':',     u';',      u'<',      u'=',      u'>',      u'?',
    u'\u00A1', u'A',    u'B',     u'C',      u'D',      u'E',      u'F',      u'G',
    u'H',    u'I',      u'J',     u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',    u'Q',      u'R',     u'S',      u'T',      u'U',      u'V',      u'W',
    u'X',    u'Y',      u'Z',     u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
    u'\u00BF', u'a',    u'b',     u'c',      u'd',      u'e',      u'f',      u'g',
    u'h',    u'i',      u'j',     u'k',      u'l',      u'm',      u'n',      u'o',
    u'p',    u'q',      u'r',     u's',      u't',      u'u',      u'v',      u'w',
    u'x',    u'y',      u'z',     u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

// 23.038 clause 6.2.1.1: the extension table, reached through 0x1B.
struct Extension {
    std::uint8_t septet;
    char16_t character;
};
constexpr Extension kExtension[] = {
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['},  {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'\u20AC'},
};

// Reverse map for U+0000..U+00FF: 0x00..0x7F a default septet, 0x100|s an
// extension septet, 0xFFFF none. Characters above U+00FF (Greek, euro) are
// looked up in the tables directly.
constexpr std::array<std::uint16_t, 256> makeLatinReverse() {
    std::array<std::uint16_t, 256> r{};
    // 0 cannot mark a missing character, because it is the septet of '@'.
    for (auto& v : r) v = 0xFFFF;
    for (std::uint16_t s = 0; s < 128; ++s) {
        if (s == kGsmEscape) continue;
        if (kDefault[s] < 256) r[kDefault[s]] = s;
    }
    // The flag 0x100 lies outside the seven septet bits: '{' is stored as 0x128, meaning escape,
    // then 0x28.
    for (const auto& e : kExtension)
        if (e.character < 256) r[e.character] = 0x100 | e.septet;
    return r;
}
constexpr auto kLatinReverse = makeLatinReverse();

// 0..0x7F default septet, 0x100|s extension, 0xFFFF none.
std::uint16_t lookup(char16_t c) {
    if (c < 256) return kLatinReverse[c];
    // The Greek capitals, the only default characters above U+00FF, all lie in 0x10 to 0x1A, so
    // the scan stops before the escape.
    for (std::uint16_t s = 0x10; s < 0x1B; ++s)
        if (kDefault[s] == c) return s;
    if (c == u'\u20AC') return 0x100 | 0x65;
    return 0xFFFF;
}

} // namespace

int gsmSeptetsFor(char16_t c) {
    const auto v = lookup(c);
    if (v == 0xFFFF) return 0;
    return (v & 0x100) ? 2 : 1;
}

int gsmSeptetCount(const char16_t* text, std::size_t length) {
    int total = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const int n = gsmSeptetsFor(text[i]);
        // One character outside the alphabet spoils the whole count; splitMessage takes the
        // negative result as the sign to use UCS2.
        if (n == 0) return -1;
        total += n;
    }
    return total;
}

std::size_t gsmEncode(const char16_t* text, std::size_t length, std::uint8_t* out, std::size_t capacity,
                      std::size_t* consumed) {
    std::size_t w = 0, i = 0;
    for (; i < length; ++i) {
        auto v = lookup(text[i]);
        if (v == 0xFFFF) v = '?';
        if (v & 0x100) {
            // The escape and its septet are written together or not at all. With one place left
            // the loop stops, and the character is not counted as consumed.
            if (w + 2 > capacity) break;
            out[w++] = kGsmEscape;
            out[w++] = static_cast<std::uint8_t>(v & 0x7F);
        } else {
            if (w + 1 > capacity) break;
            out[w++] = static_cast<std::uint8_t>(v);
        }
    }
    if (consumed) *consumed = i;
    return w;
}

std::size_t gsmDecode(const std::uint8_t* septets, std::size_t count, char16_t* out, std::size_t capacity) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < count && w < capacity; ++i) {
        const std::uint8_t s = septets[i] & 0x7F;
        // An escape in last place has no partner to read, so it takes this branch and shows as a
        // no-break space.
        if (s != kGsmEscape || i + 1 >= count) {
            out[w++] = kDefault[s];
            continue;
        }
        const std::uint8_t x = septets[++i] & 0x7F;
        // The default character is the fallback and a match in the extension table replaces it: 1B
        // 65 gives the euro sign, 1B 61 gives 'a'.
        char16_t c = kDefault[x];
        for (const auto& e : kExtension)
            if (e.septet == x) c = e.character;
        out[w++] = c;
    }
    return w;
}

std::size_t packSeptets(const std::uint8_t* septets, std::size_t count, int fillBits, std::uint8_t* out,
                        std::size_t capacity) {
    const std::size_t bits = static_cast<std::size_t>(fillBits) + count * 7;
    // Rounded up to whole octets: 160 septets are 1120 bits, or 140 octets; 153 with one fill bit
    // are 1072 bits, or 134.
    const std::size_t octets = (bits + 7) / 8;
    if (octets > capacity) return 0;
    // The septets are ORed in below, so old buffer contents would otherwise show through, in the
    // fill bits too.
    for (std::size_t o = 0; o < octets; ++o) out[o] = 0;
    std::size_t bit = static_cast<std::size_t>(fillBits);
    for (std::size_t i = 0; i < count; ++i, bit += 7) {
        const unsigned v = septets[i] & 0x7Fu;
        const std::size_t o = bit / 8, shift = bit % 8;
        out[o] |= static_cast<std::uint8_t>(v << shift);
        // A septet starting at bit 0 or 1 ends within its octet; from bit 2 on, its top bits go
        // into the next. For 0x68, 0x65 the second starts at bit 7, giving E8 32.
        if (shift > 1) out[o + 1] |= static_cast<std::uint8_t>(v >> (8 - shift));
    }
    return octets;
}

// The caller must supply the count, as padding can look like text: seven septets fill 49 of 56
// bits, and the seven zero bits left would read as an '@'.
std::size_t unpackSeptets(const std::uint8_t* octets, std::size_t octetCount, int fillBits, std::size_t count,
                          std::uint8_t* out, std::size_t capacity) {
    std::size_t bit = static_cast<std::size_t>(fillBits), n = 0;
    for (; n < count && n < capacity; ++n, bit += 7) {
        const std::size_t o = bit / 8, shift = bit % 8;
        if (o >= octetCount) break;
        unsigned v = octets[o] >> shift;
        if (shift > 1) {
            // A septet whose upper bits are missing is dropped, not returned half read.
            if (o + 1 >= octetCount) break;
            v |= static_cast<unsigned>(octets[o + 1]) << (8 - shift);
        }
        out[n] = static_cast<std::uint8_t>(v & 0x7F);
    }
    return n;
}

} // namespace korven::sms
