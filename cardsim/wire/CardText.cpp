/*
 * Converts between the card's text forms and values, in free functions that share no state.
 * hexNumber and appendHex sit under the hex dumps, the UCS2 names and the run counts of packed
 * lines. The strict parsers return nullopt for the whole input at the first fault, with no partial
 * result, whereas the UTF-8 conversions put U+FFFD in place of what they reject and carry on.
 */
#include "cardsim/wire/CardText.h"

#include <algorithm>
#include <charconv>

namespace korven::cardsim::wire {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<unsigned> digitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    const char u = upper(c);
    if (u >= 'A' && u <= 'F') return static_cast<unsigned>(u - 'A' + 10);
    return std::nullopt;
}

// count hex digits at text[at] as one number.
std::optional<unsigned> hexNumber(std::string_view text, std::size_t at, std::size_t count) {
    // Lets callers probe near the end of the text, as unpackZeroRuns does after an "xx" with fewer
    // than four characters behind it.
    if (at + count > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto d = digitValue(text[at + i]);
        if (!d) return std::nullopt;
        value = value * 16 + *d;
    }
    return value;
}

// Highest digit first: with digits = 4 the shifts are 12, 8, 4, 0. Bits above the asked digits are
// dropped.
void appendHex(std::string& out, unsigned value, int digits, const char* alphabet) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += alphabet[(value >> shift) & 0xF];
}

constexpr char kLower[] = "0123456789abcdef";
constexpr char kUpper[] = "0123456789ABCDEF";
// A packed run takes six characters, so seven zeros are the shortest run that gains.
constexpr std::size_t kShortestRun = 7;
constexpr std::size_t kLongestRun = 0xFFFF;

} // namespace

bool consumePrefix(std::string_view& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (upper(text[i]) != upper(prefix[i])) return false;
    }
    // text moves on only after a full match; on false the caller can try another prefix on it.
    text = text.substr(prefix.size());
    return true;
}

std::optional<int> parseInt(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    // The search from the end cannot fail, since a character other than a blank was just found.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end test refuses "12a"; a
    // leading plus and a value too big for int fail as well.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<AtArg>> splitArgs(std::string_view text) {
    // One argument exists from the start, so empty text gives one empty argument and "1,,2" gives
    // three.
    std::vector<AtArg> args(1);
    bool inQuotes = false;
    for (const char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            // Tells an empty "" from an argument left out, as both have empty text.
            args.back().quoted = true;
        } else if (inQuotes) {
            args.back().text += c;
        } else if (c == ',') {
            args.emplace_back();
        } else if (c != ' ') {
            args.back().text += c;
        }
    }
    if (inQuotes) return std::nullopt;
    return args;
}

std::string toHex(const Bytes& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) appendHex(out, b, 2, kLower);
    return out;
}

std::optional<Bytes> fromHex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const auto value = hexNumber(text, at, 2);
        if (!value) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*value));
    }
    return bytes;
}

std::string ucs2Hex(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 4);
    for (const char16_t unit : text) appendHex(out, unit, 4, kUpper);
    return out;
}

std::optional<std::u16string> fromUcs2Hex(std::string_view text) {
    if (text.size() % 4) return std::nullopt;
    std::u16string out;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const auto unit = hexNumber(text, at, 4);
        if (!unit) return std::nullopt;
        out += static_cast<char16_t>(*unit);
    }
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        const bool high = c >= 0xD800 && c < 0xDC00;
        // A pair joins into one character and ++i uses up its second half: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;  // a lone surrogate
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
        // tail counts the bytes after the lead: U+5F20 has tail 2 and becomes e5 bc a0.
        out += static_cast<char>(kLead[tail] | (c >> (6 * tail)));
        for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int tail = lead < 0x80 ? 0 : lead < 0xC0 ? -1 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : -1;
        // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three bytes to
        // follow.
        char32_t c = tail > 0 ? lead & (0x3Fu >> tail) : lead;
        bool valid = tail >= 0 && i + static_cast<std::size_t>(tail) < text.size();
        for (int k = 1; valid && k <= tail; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += u'\uFFFD';
            // Just one byte is passed over, so what follows a bad lead is read afresh: e5 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(tail) + 1;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

bool isDialString(std::string_view number) {
    // An empty string passes; lower-case p, w and n do not.
    return number.find_first_not_of("0123456789+*#PWN") == std::string_view::npos;
}

std::string packZeroRuns(std::string_view line) {
    if (line.empty()) return {};
    const std::string_view body = line.substr(0, line.size() - 1);
    std::string out;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t end = std::min(body.find_first_not_of('0', at), body.size());
        if (end == at) {
            out += body[at++];
            continue;
        }
        // Runs over 65535 go out in pieces: 65540 zeros become xxffff and five plain zeros.
        for (std::size_t run = end - at; run > 0;) {
            const std::size_t piece = std::min(run, kLongestRun);
            if (piece >= kShortestRun) {
                out += "xx";
                appendHex(out, static_cast<unsigned>(piece), 4, kLower);
            } else {
                out.append(piece, '0');
            }
            run -= piece;
        }
        at = end;
    }
    out += line.back();
    return out;
}

std::optional<std::string> unpackZeroRuns(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t marker = text.find("xx", at);
        const std::size_t plain = std::min(marker, text.size()) - at;
        // Each limit test comes before out grows, so out never holds more than limit bytes,
        // however large the counts.
        if (out.size() + plain > limit) return std::nullopt;
        out.append(text.substr(at, plain));
        at += plain;
        if (marker == std::string_view::npos) break;
        const auto count = hexNumber(text, marker + 2, 4);
        if (!count) {  // "xx" without a count is text, not a run
            if (out.size() + 1 > limit) return std::nullopt;
            // Only one x is passed over, as the next may open a run: "xxx0007" gives x and seven
            // zeros.
            out += text[at++];
            continue;
        }
        if (out.size() + *count > limit) return std::nullopt;
        out.append(*count, '0');
        at = marker + 6;
    }
    return out;
}

} // namespace korven::cardsim::wire
