#include "ussd/UssdCodec.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include "link/exchange/FieldReader.h"
#include "link/exchange/LineSplitter.h"
#include "platform/CodePage.h"
#include "smsvane/GsmAlphabet.h"

namespace korven::ussd {
namespace {

using Octets = std::vector<std::uint8_t>;

// 23.038 clause 6.1.2.3: one USSD string is at most 160 octets, that is
// 182 septets or 80 UCS2 characters.
constexpr std::size_t kMaxSeptets = 182;
constexpr std::size_t kMaxUcs2 = 80;
constexpr int kDcsGsm7 = 15;  // default alphabet, language unspecified
constexpr int kDcsUcs2 = 72;  // general data coding, UCS2
// A hex reading is believed when at least this share of its characters are
// ones a network writes (letters, digits, punctuation, a script's letters).
constexpr double kPlausible = 0.9;
// In a text character set only this many hex digits or more may be hex.
constexpr std::size_t kMinHexInText = 8;

enum class Alphabet { Gsm7, Eight, Ucs2 };
struct Coding {
    Alphabet alphabet = Alphabet::Gsm7;
    bool language = false;  // the text starts with its ISO 639 language
};

// 23.038 clause 5 (CBS data coding scheme, which USSD uses); reserved
// values are read as the default alphabet, as the clause asks.
Coding codingOf(std::optional<int> dcs) {
    if (!dcs) return {};
    const int v = *dcs & 0xFF;
    const auto byBits32 = [v]() -> Alphabet {
        switch ((v >> 2) & 3) {
        case 1: return Alphabet::Eight;
        case 2: return Alphabet::Ucs2;
        default: return Alphabet::Gsm7;
        }
    };
    switch (v >> 4) {
    case 0x1:
        if ((v & 0x0F) == 0) return {Alphabet::Gsm7, true};
        if ((v & 0x0F) == 1) return {Alphabet::Ucs2, true};
        return {};
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
    case 0x9: return {byBits32(), false};
    case 0xF: return {(v & 0x04) ? Alphabet::Eight : Alphabet::Gsm7, false};
    default: return {};
    }
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<int> number(std::string_view s) {
    s = trimmed(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    if (s.empty() || s.size() > 3) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Octets> hexOctets(std::string_view s) {
    if (s.empty() || s.size() % 2) return std::nullopt;
    Octets out;
    out.reserve(s.size() / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

std::u16string gsmText(const std::uint8_t* septets, std::size_t count) {
    std::u16string out(count, u'\0');
    out.resize(sms::gsmDecode(septets, count, out.data(), out.size()));
    return out;
}

std::optional<std::u16string> fromPacked(const Octets& octets) {
    const std::size_t count = octets.size() * 8 / 7;
    std::vector<std::uint8_t> septets(count);
    septets.resize(sms::unpackSeptets(octets.data(), octets.size(), 0, count, septets.data(), septets.size()));
    // 23.038 clause 6.1.2.3.1: seven spare bits at the end are a CR, not
    // an '@'; cards that pad with zeros are read the same way.
    if (octets.size() % 7 == 0 && !septets.empty() && (septets.back() == 0x0D || septets.back() == 0x00))
        septets.pop_back();
    return gsmText(septets.data(), septets.size());
}

std::optional<std::u16string> fromUnpacked(const Octets& octets) {
    for (auto o : octets)
        if (o > 0x7F) return std::nullopt;
    return gsmText(octets.data(), octets.size());
}

std::optional<std::u16string> fromUcs2(const Octets& octets) {
    if (octets.size() % 2) return std::nullopt;
    std::u16string out;
    for (std::size_t i = 0; i < octets.size(); i += 2) {
        const auto unit = static_cast<char16_t>(octets[i] << 8 | octets[i + 1]);
        // U+0000 ends the text: what cards pad behind it is no text.
        if (unit == 0) break;
        out += unit;
    }
    return out;
}

std::u16string fromOctets(const Octets& octets) {
    return platform::fromAnsi(std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()));
}

// The text of a text character set. In "GSM" every byte below 0x80 is its
// place in the 23.038 default alphabet (0x7B is "ä", 0x24 "¤", 0x40 "¡"),
// with CR and LF as they are; in the others printable ASCII is ASCII. Bytes
// above 0x7F are read in the system code page.
std::u16string fromTeText(std::string_view bytes, Charset charset) {
    std::u16string out;
    if (charset == Charset::Latin1) {
        for (unsigned char c : bytes) out += static_cast<char16_t>(c);
        return out;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            std::size_t end = i;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
            out += platform::fromAnsi(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '\r' || c == '\n' || charset != Charset::Gsm) {
            out += static_cast<char16_t>(c);
        } else {
            const std::size_t n = (c == sms::kGsmEscape && i + 1 < bytes.size()) ? 2 : 1;
            out += gsmText(reinterpret_cast<const std::uint8_t*>(bytes.data() + i), n);
            i += n;
            continue;
        }
        ++i;
    }
    return out;
}

bool inRange(char16_t c, char16_t low, char16_t high) { return c >= low && c <= high; }

// Characters a network's message is made of. The Greek capitals and
// rarer symbols of the GSM alphabet are left out: they are what a wrong
// reading of hex turns into.
bool ordinary(char16_t c) {
    if (inRange(c, u'a', u'z') || inRange(c, u'A', u'Z') || inRange(c, u'0', u'9')) return true;
    if (std::u16string_view(u" \r\n.,:;!?-+*#()/%'=&<>\"$").find(c) != std::u16string_view::npos) return true;
    return inRange(c, 0x00C0, 0x024F) || inRange(c, 0x0400, 0x04FF) || inRange(c, 0x0590, 0x06FF) ||
           inRange(c, 0x0900, 0x097F) || inRange(c, 0x0E00, 0x0E7F) || inRange(c, 0x2010, 0x2027) ||
           inRange(c, 0x20A0, 0x20BF) || inRange(c, 0x3000, 0x303F) || inRange(c, 0x4E00, 0x9FFF) ||
           inRange(c, 0xAC00, 0xD7A3) || inRange(c, 0xFF00, 0xFFEF);
}

double plausibility(const std::u16string& text) {
    if (text.empty()) return 0;
    std::size_t good = 0;
    for (char16_t c : text) good += ordinary(c) ? 1 : 0;
    return static_cast<double>(good) / static_cast<double>(text.size());
}

std::optional<std::u16string> decodeAs(PayloadForm form, const Octets& octets) {
    switch (form) {
    case PayloadForm::PackedHex: return fromPacked(octets);
    case PayloadForm::UnpackedHex: return fromUnpacked(octets);
    case PayloadForm::Ucs2Hex: return fromUcs2(octets);
    case PayloadForm::OctetHex: return fromOctets(octets);
    case PayloadForm::None:
    case PayloadForm::Text: break;
    }
    return std::nullopt;
}

struct Reading {
    PayloadForm form;
    std::u16string text;
};

// Which hex forms the coding and character set make likely, in order.
std::vector<PayloadForm> hexForms(Alphabet alphabet, Charset charset) {
    using F = PayloadForm;
    switch (alphabet) {
    case Alphabet::Ucs2: return {F::Ucs2Hex};
    case Alphabet::Eight: return {F::OctetHex};
    case Alphabet::Gsm7: break;
    }
    switch (charset) {
    case Charset::Ucs2: return {F::Ucs2Hex, F::PackedHex, F::UnpackedHex};
    case Charset::Hex: return {F::UnpackedHex, F::PackedHex, F::Ucs2Hex};
    case Charset::Gsm:
    case Charset::Ira:
    case Charset::Latin1: break;
    }
    return {F::PackedHex, F::UnpackedHex, F::Ucs2Hex};
}

bool decimalOnly(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The text of <str>. Hex is the rule for UCS2 and 8-bit codings and for
// the UCS2 and HEX character sets; in a text character set a card still
// may send hex (packed septets above all), which is taken when one of its
// readings is plausible text and the string is no plain number.
Reading readPayload(std::string_view str, Alphabet alphabet, Charset charset) {
    const auto octets = hexOctets(str);
    const bool hexIsTheRule = alphabet != Alphabet::Gsm7 || charset == Charset::Ucs2 || charset == Charset::Hex;
    Reading asText{PayloadForm::Text, fromTeText(str, charset)};
    if (!octets) return asText;
    std::vector<PayloadForm> forms = hexForms(alphabet, charset);
    double needed = kPlausible;
    if (!hexIsTheRule) {
        // Two or three characters of hex read as plausible text by chance.
        if (str.size() < kMinHexInText) return asText;
        // "0031003200330034" is "1234" in UCS2; other digit strings are numbers.
        if (decimalOnly(str)) {
            forms = {PayloadForm::Ucs2Hex};
            needed = 1.0;
        }
    }
    std::optional<Reading> fallback;
    for (PayloadForm form : forms) {
        auto text = decodeAs(form, *octets);
        if (!text) continue;
        if (plausibility(*text) >= needed) return {form, std::move(*text)};
        if (!fallback) fallback = Reading{form, std::move(*text)};
    }
    return hexIsTheRule && fallback ? *fallback : asText;
}

std::u16string withLineFeeds(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ascii(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A text that begins with its language: "en" and a CR (7-bit), or two
// septets packed into two octets in front of UCS2 (23.038 clause 5).
void takeLanguage(UssdAnswer& answer, std::string_view str, Alphabet alphabet) {
    if (alphabet == Alphabet::Ucs2 && answer.form == PayloadForm::Ucs2Hex) {
        const auto octets = hexOctets(str);
        if (!octets || octets->size() < 2) return;
        std::uint8_t septets[2];
        sms::unpackSeptets(octets->data(), 2, 0, 2, septets, 2);
        answer.language = ascii(gsmText(septets, 2));
        const Octets rest(octets->begin() + 2, octets->end());
        answer.text = fromUcs2(rest).value_or(std::u16string());
        return;
    }
    if (answer.text.size() >= 3 && answer.text[2] == u'\r') {
        answer.language = ascii(answer.text.substr(0, 2));
        answer.text.erase(0, 3);
    }
}

bool isAlnumSpace(char16_t c) {
    return inRange(c, u'a', u'z') || inRange(c, u'A', u'Z') || inRange(c, u'0', u'9') || c == u' ';
}

bool isUnsafe(char16_t c) { return c < 0x20 || c == 0x7F || c == u'"' || c == u'\\' || c == u';'; }

constexpr std::u16string_view kTextPunctuation = u"!#%&'()*+,-./:<=>?";

std::string hexOf(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

UssdRequest refused(RequestError error, char16_t c = 0) { return {{}, error, c}; }

}  // namespace

std::optional<Charset> charsetFromName(std::string_view name) {
    std::string upper;
    for (char c : trimmed(name)) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "GSM") return Charset::Gsm;
    if (upper == "IRA") return Charset::Ira;
    if (upper == "8859-1") return Charset::Latin1;
    if (upper == "UCS2") return Charset::Ucs2;
    if (upper == "HEX") return Charset::Hex;
    return std::nullopt;
}

std::optional<Charset> parseCscsReply(std::string_view reply) {
    for (const std::string_view line : atlink::splitLines(reply)) {
        if (!line.starts_with("+CSCS:")) continue;
        const auto field = atlink::FieldReader(line).next();
        if (!field || field->kind != atlink::Field::Kind::Quoted || !field->closed) return std::nullopt;
        return charsetFromName(field->text);
    }
    return std::nullopt;
}

std::optional<CusdFields> parseCusdFields(std::string_view line) {
    line = trimmed(line);
    constexpr std::string_view kPrefix = "+CUSD:";
    if (line.size() < kPrefix.size()) return std::nullopt;
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != kPrefix[i]) return std::nullopt;
    std::string_view rest = trimmed(line.substr(kPrefix.size()));
    const auto comma = rest.find(',');
    CusdFields out;
    const auto m = number(rest.substr(0, comma));
    if (!m) return std::nullopt;
    out.m = *m;
    if (comma == std::string_view::npos) return out;
    rest = trimmed(rest.substr(comma + 1));
    if (!rest.empty() && rest.front() == '"') {
        const auto close = rest.rfind('"');
        if (close == 0) {
            out.str = std::string(rest.substr(1));  // never closed: the rest is the text
            return out;
        }
        out.str = std::string(rest.substr(1, close - 1));
        std::string_view tail = trimmed(rest.substr(close + 1));
        if (!tail.empty() && tail.front() == ',') out.dcs = number(tail.substr(1));
        return out;
    }
    const auto last = rest.rfind(',');
    if (last != std::string_view::npos) {
        if (auto dcs = number(rest.substr(last + 1))) {
            out.dcs = dcs;
            rest = trimmed(rest.substr(0, last));
        }
    }
    out.str = std::string(rest);
    return out;
}

std::optional<UssdAnswer> decodeCusd(std::string_view result, Charset charset) {
    const auto fields = parseCusdFields(result);
    if (!fields || fields->m < 0 || fields->m > 5) return std::nullopt;
    UssdAnswer answer;
    answer.status = static_cast<UssdStatus>(fields->m);
    answer.dcs = fields->dcs;
    if (!fields->str || fields->str->empty()) return answer;
    const Coding coding = codingOf(fields->dcs);
    Reading reading = readPayload(*fields->str, coding.alphabet, charset);
    answer.form = reading.form;
    answer.text = std::move(reading.text);
    if (coding.language) takeLanguage(answer, *fields->str, coding.alphabet);
    answer.text = withLineFeeds(answer.text);
    return answer;
}

UssdRequest encodeUssdRequest(std::u16string_view text, Charset charset) {
    if (text.empty()) return refused(RequestError::Empty);
    const bool hexCharset = charset == Charset::Ucs2 || charset == Charset::Hex;
    bool allGsm = true;
    for (char16_t c : text) {
        // Control characters are refused in hex too: no request needs them.
        if (c < 0x20 || c == 0x7F || (!hexCharset && isUnsafe(c))) return refused(RequestError::Unsafe, c);
        const bool gsm = sms::gsmSeptetsFor(c) > 0;
        allGsm = allGsm && gsm;
        if (!hexCharset && !isAlnumSpace(c) && kTextPunctuation.find(c) == std::u16string_view::npos)
            return refused(RequestError::NotInCharset, c);
        if (charset == Charset::Hex && !gsm) return refused(RequestError::NotInCharset, c);
    }
    std::string str;
    int dcs = kDcsGsm7;
    if (charset == Charset::Ucs2) {
        if (!allGsm) dcs = kDcsUcs2;
        const int septets = allGsm ? sms::gsmSeptetCount(text.data(), text.size()) : 0;
        if (allGsm ? septets > static_cast<int>(kMaxSeptets) : text.size() > kMaxUcs2)
            return refused(RequestError::TooLong);
        for (char16_t c : text) {
            const std::uint8_t unit[2] = {static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c & 0xFF)};
            str += hexOf(unit, 2);
        }
    } else if (charset == Charset::Hex) {
        std::array<std::uint8_t, kMaxSeptets + 1> septets{};
        if (sms::gsmSeptetCount(text.data(), text.size()) > static_cast<int>(kMaxSeptets))
            return refused(RequestError::TooLong);
        str = hexOf(septets.data(), sms::gsmEncode(text.data(), text.size(), septets.data(), septets.size()));
    } else {
        if (text.size() > kMaxSeptets) return refused(RequestError::TooLong);
        for (char16_t c : text) str += static_cast<char>(c);
    }
    return {"AT+CUSD=1,\"" + str + "\"," + std::to_string(dcs) + "\r\n", RequestError::None, 0};
}

}  // namespace korven::ussd
