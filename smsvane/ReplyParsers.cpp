#include "smsvane/ReplyParsers.h"

#include <cstdint>

#include "link/exchange/ArrivalFields.h"
#include "link/exchange/FieldReader.h"

namespace korven::sms {
namespace {

constexpr auto npos = std::string_view::npos;
// An address is kept whole: '+' and the 40 digits of a 20-octet field.
constexpr std::size_t kAddressRoom = std::size(SmsRecord{}.address) - 1;

// Leading optional spaces, then decimal digits; nullopt when no digit.
std::optional<int> readNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool any = false;
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (v < 100000000) v = v * 10 + (s[i] - '0');
        any = true;
    }
    if (!any) return std::nullopt;
    return static_cast<int>(v);
}

// The body of the line that starts with prefix (prefix excluded), or npos.
std::size_t findAfter(std::string_view s, std::string_view prefix, std::size_t from = 0) {
    const std::size_t at = s.find(prefix, from);
    return at == npos ? npos : at + prefix.size();
}

// The fields of the line that starts with prefix, by the card link's one
// field reader; nothing without such a line.
std::optional<atlink::FieldReader> fieldsOfLine(std::string_view reply, std::string_view prefix) {
    const std::size_t at = reply.find(prefix);
    if (at == npos) return std::nullopt;
    const std::size_t end = reply.find_first_of("\r\n", at);
    return atlink::FieldReader(reply.substr(at, end == npos ? npos : end - at));
}

// "<number>\r\n<pdu>\r\n" behind a "+CMT:"/"+CDS:"/"+CMGR:" prefix: the
// length after the last comma of the header line and the next line.
std::optional<PduLine> lengthAndPdu(std::string_view text, std::size_t fieldStart, int status = 0) {
    const std::size_t lineEnd = text.find("\r\n", fieldStart);
    if (lineEnd == npos) return std::nullopt;
    const auto length = readNumber(text.substr(fieldStart, lineEnd - fieldStart));
    if (!length) return std::nullopt;
    std::size_t pduStart = lineEnd + 2;
    while (text.substr(pduStart, 2) == "\r\n") pduStart += 2;
    std::size_t pduEnd = text.find("\r\n", pduStart);
    if (pduEnd == npos) pduEnd = text.size();
    if (pduEnd == pduStart) return std::nullopt;
    return PduLine{status, *length, text.substr(pduStart, pduEnd - pduStart)};
}

bool decodeInto(std::string_view pdu, int tpduLength, SmsRecord& record, const ListContext& context,
                SmsUndecodedReason* why = nullptr) {
    if (!decodePdu(pdu.data(), pdu.size(), tpduLength, record, context.ansiText, why)) return false;
    if (record.concatenated && context.references) context.references->markSeen(record.reference);
    return true;
}

void setDigitText(SmsRecord& record, char c) {
    record.statusReport = 1;
    if (c >= '0' && c <= '9') {
        record.text[0] = static_cast<char16_t>(c);
        record.length = 1;
    }
}

// The quoted field starting at s[pos] == '"'; pos moves behind the closing
// quote. False when no quote opens or closes it.
bool quoted(std::string_view s, std::size_t& pos, std::string_view& field) {
    if (pos >= s.size() || s[pos] != '"') return false;
    const std::size_t close = s.find('"', pos + 1);
    if (close == npos) return false;
    field = s.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    return true;
}

void ansiInto(std::string_view bytes, char16_t* out, std::size_t capacity, const ListContext& context) {
    const std::size_t n = context.ansiText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out,
                                           capacity);
    out[n] = u'\0';
}

// "yy/MM/dd,hh:mm:ss+zz" -> "yy-MM-dd hh:mm:ss": up to the second colon
// and the two digits of the seconds.
void textTimestamp(std::string_view field, char16_t* out) {
    std::size_t colons = 0, w = 0;
    for (std::size_t i = 0; i < field.size() && w < 19; ++i) {
        char c = field[i];
        if (c == ':' && ++colons == 2) {
            out[w++] = u':';
            for (std::size_t k = i + 1; k < field.size() && k <= i + 2 && w < 19; ++k)
                out[w++] = static_cast<char16_t>(field[k]);
            break;
        }
        if (c == '/') c = '-';
        if (c == ',') c = ' ';
        out[w++] = static_cast<char16_t>(c);
    }
    out[w] = u'\0';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of a text-mode entry: as code-page text, or hex UCS2 when the
// entry says so. At most 320 bytes are kept.
void textBody(std::string_view body, bool ucs2, SmsRecord& record, const ListContext& context) {
    if (body.size() > 320) body = body.substr(0, 320);
    if (ucs2) {
        std::size_t chars = 0;
        for (std::size_t i = 0; i + 4 <= body.size() && chars < 161; i += 4) {
            int v = 0;
            bool ok = true;
            for (std::size_t k = 0; k < 4; ++k) {
                const int d = hexDigit(body[i + k]);
                ok = ok && d >= 0;
                v = v << 4 | (d < 0 ? 0 : d);
            }
            if (!ok) break;
            record.text[chars++] = static_cast<char16_t>(v);
        }
        record.ucs2 = 1;
        record.length = static_cast<std::int32_t>(chars * 2);
    } else {
        ansiInto(body, record.text, 161, context);
        record.length = static_cast<std::int32_t>(body.size());
    }
}

int textStatus(std::string_view s) {
    constexpr std::string_view kStatus[] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"};
    for (int i = 0; i < 4; ++i)
        if (s == kStatus[i]) return i;
    return 4;
}

} // namespace

std::optional<Capacity> parseCpmsRead(std::string_view reply) {
    auto fields = fieldsOfLine(reply, "+CPMS:");
    if (!fields) return std::nullopt;
    fields->skip(1);
    const auto used = fields->number();
    const auto total = fields->number();
    if (!used || !total || *used < 0 || *total < 0) return std::nullopt;
    return Capacity{*used, *total};
}

std::optional<int> parseCregRead(std::string_view reply) {
    auto fields = fieldsOfLine(reply, "+CREG:");
    if (!fields) return std::nullopt;
    fields->skip(1);
    const auto status = fields->number();
    if (!status || *status < 0) return std::nullopt;
    return status;
}

std::optional<int> parseCmgsReference(std::string_view reply) {
    auto fields = fieldsOfLine(reply, "+CMGS:");
    if (!fields) return std::nullopt;
    const auto reference = fields->number();
    if (!reference || *reference < 0 || *reference > 255) return std::nullopt;
    return reference;
}

std::optional<std::string_view> parseCscaRead(std::string_view reply) {
    auto fields = fieldsOfLine(reply, "+CSCA:");
    if (!fields) return std::nullopt;
    const auto field = fields->next();
    if (!field || field->kind != atlink::Field::Kind::Quoted || !field->closed) return std::nullopt;
    return field->text;
}

std::optional<PduLine> parseCmgrPdu(std::string_view reply) {
    const std::size_t at = findAfter(reply, "+CMGR:");
    if (at == npos) return std::nullopt;
    const auto status = readNumber(reply.substr(at));
    const std::size_t c1 = reply.find(',', at);
    const std::size_t c2 = c1 == npos ? npos : reply.find(',', c1 + 1);
    if (!status || c2 == npos) return std::nullopt;
    return lengthAndPdu(reply, c2 + 1, *status);
}

std::optional<PduLine> parseCmtPdu(std::string_view text) {
    const std::size_t at = findAfter(text, "+CMT:");
    if (at == npos) return std::nullopt;
    const std::size_t comma = text.find(',', at);
    if (comma == npos) return std::nullopt;
    return lengthAndPdu(text, comma + 1);
}

std::optional<PduLine> parseCdsPdu(std::string_view text) {
    const std::size_t at = findAfter(text, "+CDS:");
    if (at == npos) return std::nullopt;
    return lengthAndPdu(text, at);
}

int parseCmglPdu(std::string_view reply, SmsRecord* records, int slots, const ListContext& context) {
    int parsed = 0;
    std::size_t pos = 0;
    while (parsed < slots) {
        const std::size_t at = findAfter(reply, "+CMGL:", pos);
        if (at == npos) break;
        SmsRecord& r = records[parsed];
        r = SmsRecord{};
        r.storage = context.storage;
        const std::size_t c1 = reply.find(',', at);
        if (c1 == npos) return -1;
        std::string_view indexField = reply.substr(at, c1 - at);
        if (indexField.size() > 19) indexField = indexField.substr(0, 19);
        r.index = readNumber(indexField).value_or(0);
        // No card numbers a message outside the one index rule: an entry
        // that does is a reply gone wrong, not a message that did not decode.
        if (!atlink::isMessageIndex(r.index)) return -1;
        const std::size_t c2 = reply.find(',', c1 + 1);
        if (c2 == npos) return -1;
        r.status = readNumber(reply.substr(c1 + 1, c2 - c1 - 1)).value_or(0);
        // An empty (or empty quoted) alpha field announces a PDU entry.
        const std::size_t c3 = reply.find(',', c2 + 1);
        if (c3 != npos && c3 - c2 <= 3) {
            const auto line = lengthAndPdu(reply, c3 + 1);
            if (!line) return -1;
            const int index = r.index, status = r.status;
            // An entry whose message does not decode is not a message: it is
            // kept as an entry of its own with its PDU and why, or, for a
            // caller that cannot take that, fails the list.
            SmsUndecodedReason why = kSmsUndecodedNone;
            if (!decodeInto(line->pdu, line->tpduLength, r, context, &why)) {
                if (!context.undecoded) return -1;
                context.undecoded->push_back({parsed, std::string(line->pdu), why});
            }
            r.storage = context.storage;
            r.index = index;
            r.status = status;
            pos = static_cast<std::size_t>(line->pdu.data() + line->pdu.size() - reply.data());
        } else {
            setDigitText(r, c2 + 1 < reply.size() ? reply[c2 + 1] : '\0');
            pos = c2 + 1;
        }
        ++parsed;
    }
    return parsed;
}

int parseCmglText(std::string_view reply, SmsRecord* records, int slots, const ListContext& context) {
    int parsed = 0;
    std::size_t pos = 0;
    while (parsed < slots) {
        const std::size_t at = findAfter(reply, "+CMGL:", pos);
        if (at == npos) break;
        SmsRecord& r = records[parsed];
        r = SmsRecord{};
        r.storage = context.storage;
        const std::size_t c1 = reply.find(',', at);
        if (c1 == npos) return -1;
        r.index = readNumber(reply.substr(at, c1 - at)).value_or(0);
        std::size_t p = c1 + 1;
        std::string_view field;
        if (p < reply.size() && reply[p] == '"') {
            if (!quoted(reply, p, field)) return -1;
            r.status = textStatus(field);
            setDigitText(r, p + 1 < reply.size() ? reply[p + 1] : '\0');
            pos = p;
            ++parsed;
            continue;
        }
        const std::size_t c2 = reply.find(',', p);
        if (c2 == npos) return -1;
        const int coding = readNumber(reply.substr(p, c2 - p)).value_or(0);
        p = c2 + 1;
        if (!quoted(reply, p, field)) return -1;
        r.status = textStatus(field);
        if (p >= reply.size() || reply[p] != ',') return -1;
        ++p;
        if (!quoted(reply, p, field)) return -1;
        ansiInto(field.substr(0, kAddressRoom), r.address, kAddressRoom, context);
        if (r.status < 2) {
            if (p >= reply.size() || reply[p] != ',') return -1;
            ++p;
            if (!quoted(reply, p, field)) return -1;
            textTimestamp(field, r.timestamp);
        }
        const std::size_t lineEnd = reply.find("\r\n", p);
        if (lineEnd == npos) return -1;
        const std::size_t bodyStart = lineEnd + 2;
        std::size_t bodyEnd = reply.find("+CMGL:", bodyStart);
        if (bodyEnd == npos) bodyEnd = reply.find("OK\r\n", bodyStart);
        if (bodyEnd == npos) bodyEnd = reply.size();
        std::string_view body = reply.substr(bodyStart, bodyEnd - bodyStart);
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
        textBody(body, coding == 2, r, context);
        pos = bodyEnd;
        ++parsed;
    }
    return parsed;
}

std::optional<SmsRecord> parseCmtText(std::string_view text, const ListContext& context) {
    const std::size_t at = findAfter(text, "+CMT:");
    if (at == npos) return std::nullopt;
    std::size_t p = text.find('"', at);
    std::string_view field;
    if (p == npos || !quoted(text, p, field)) return std::nullopt;
    const std::size_t lineEnd = text.find("\r\n", p);
    if (lineEnd == npos) return std::nullopt;
    SmsRecord out{};
    ansiInto(field.substr(0, kAddressRoom), out.address, kAddressRoom, context);
    // Skip the alpha field, then the quoted time stamp.
    const std::size_t stamp = text.rfind('"', lineEnd);
    if (stamp != npos && stamp > p) {
        const std::size_t open = text.rfind('"', stamp - 1);
        if (open != npos && open >= p) textTimestamp(text.substr(open + 1, stamp - open - 1), out.timestamp);
    }
    std::size_t bodyEnd = text.find("\r\n", lineEnd + 2);
    if (bodyEnd == npos) bodyEnd = text.size();
    textBody(text.substr(lineEnd + 2, bodyEnd - lineEnd - 2), false, out, context);
    return out;
}

} // namespace korven::sms
