#include "smsvane/ReplyParsers.h"

#include <algorithm>
#include <cstdint>

#include "link/exchange/ArrivalFields.h"
#include "link/exchange/FieldReader.h"
#include "link/exchange/LineSplitter.h"
#include "link/exchange/ResultKinds.h"

namespace korven::sms {
namespace {

// An address is kept whole: '+' and the 40 digits of a 20-octet field.
constexpr std::size_t kAddressRoom = std::size(SmsRecord{}.address) - 1;

// The first line that starts with prefix, by the card link's one line rule.
std::optional<atlink::TextLine> lineStarting(std::string_view reply, std::string_view prefix, std::size_t from = 0) {
    for (std::size_t at = atlink::skipLineBreaks(reply, from); at < reply.size();
         at = atlink::skipLineBreaks(reply, at)) {
        const atlink::TextLine line = atlink::lineAt(reply, at);
        if (line.content.starts_with(prefix)) return line;
        at = line.end;
    }
    return std::nullopt;
}

// The fields of the line that starts with prefix, by the card link's one
// field reader; nothing without such a line.
std::optional<atlink::FieldReader> fieldsOfLine(std::string_view reply, std::string_view prefix) {
    const auto line = lineStarting(reply, prefix);
    if (!line) return std::nullopt;
    return atlink::FieldReader(line->content);
}

// The PDU on the line after a header that has ended; nothing when no such
// line holds anything.
std::optional<std::string_view> pduAfter(std::string_view text, const atlink::TextLine& header) {
    if (header.breaks.empty() || header.end >= text.size()) return std::nullopt;
    return atlink::lineAt(text, header.end).content;
}

std::optional<PduLine> lengthAndPdu(std::string_view text, const atlink::TextLine& header, std::optional<int> length,
                                    int status = 0) {
    if (!length || *length < 0) return std::nullopt;
    const auto pdu = pduAfter(text, header);
    if (!pdu) return std::nullopt;
    return PduLine{status, *length, *pdu};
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
    const auto header = lineStarting(reply, "+CMGR:");
    if (!header) return std::nullopt;
    atlink::FieldReader fields(header->content);
    const auto status = fields.number();
    fields.skip(1);  // alpha
    const auto length = fields.number();
    if (!status || *status < 0) return std::nullopt;
    return lengthAndPdu(reply, *header, length, *status);
}

std::optional<PduLine> parseCmtPdu(std::string_view text) {
    const auto header = lineStarting(text, "+CMT:");
    if (!header) return std::nullopt;
    atlink::FieldReader fields(header->content);
    fields.skip(1);  // alpha
    return lengthAndPdu(text, *header, fields.number());
}

std::optional<PduLine> parseCdsPdu(std::string_view text) {
    const auto header = lineStarting(text, "+CDS:");
    if (!header) return std::nullopt;
    return lengthAndPdu(text, *header, atlink::FieldReader(header->content).number());
}

namespace {

// A list entry without a PDU or text (the card's status-report entry):
// the digit its third field starts with is its text.
void statusReportEntry(SmsRecord& r, const std::optional<atlink::Field>& third) {
    setDigitText(r, third && !third->text.empty() ? third->text.front() : '\0');
}

}  // namespace

int parseCmglPdu(std::string_view reply, SmsRecord* records, int slots, const ListContext& context) {
    int parsed = 0;
    std::size_t pos = 0;
    while (parsed < slots) {
        const auto header = lineStarting(reply, "+CMGL:", pos);
        if (!header) break;
        pos = header->end;
        SmsRecord& r = records[parsed];
        r = SmsRecord{};
        r.storage = context.storage;
        atlink::FieldReader fields(header->content);
        const auto indexField = fields.next();
        const auto statusField = fields.next();
        if (!statusField) return -1;
        r.index = indexField && indexField->kind == atlink::Field::Kind::Bare
                      ? atlink::decimalNumber(indexField->text).value_or(0)
                      : 0;
        // No card numbers a message outside the one index rule: an entry
        // that does is a reply gone wrong, not a message that did not decode.
        if (!atlink::isMessageIndex(r.index)) return -1;
        r.status = atlink::decimalNumber(statusField->text).value_or(0);
        const auto alpha = fields.next();
        const auto lengthField = fields.next();
        if (!lengthField) {
            statusReportEntry(r, alpha);
            ++parsed;
            continue;
        }
        const auto line = lengthAndPdu(reply, *header, atlink::decimalNumber(lengthField->text));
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
        ++parsed;
    }
    return parsed;
}

namespace {

// Where a text-mode entry's text ends: at the next entry, else at the
// reply's final result, else at the reply's end.
std::size_t textEntryEnd(std::string_view reply, std::size_t from) {
    std::size_t finalAt = reply.size();
    for (std::size_t at = atlink::skipLineBreaks(reply, from); at < reply.size();
         at = atlink::skipLineBreaks(reply, at)) {
        const atlink::TextLine line = atlink::lineAt(reply, at);
        if (line.content.starts_with("+CMGL:")) return at;
        finalAt = line.whole && atlink::finalResultOf(line.content) ? at : reply.size();
        at = line.end;
    }
    return finalAt;
}

}  // namespace

int parseCmglText(std::string_view reply, SmsRecord* records, int slots, const ListContext& context) {
    int parsed = 0;
    std::size_t pos = 0;
    while (parsed < slots) {
        const auto header = lineStarting(reply, "+CMGL:", pos);
        if (!header) break;
        pos = header->end;
        SmsRecord& r = records[parsed];
        r = SmsRecord{};
        r.storage = context.storage;
        atlink::FieldReader fields(header->content);
        const auto indexField = fields.next();
        const auto second = fields.next();
        if (!second) return -1;
        r.index = indexField ? atlink::decimalNumber(indexField->text).value_or(0) : 0;
        // "+CMGL: <index>,"<stat>",<fo>,...": a status report, no text behind it.
        if (second->kind == atlink::Field::Kind::Quoted) {
            if (!second->closed) return -1;
            r.status = textStatus(second->text);
            statusReportEntry(r, fields.next());
            ++parsed;
            continue;
        }
        // The card's own order: "+CMGL: <index>,<coding>,"<stat>","<oa>"[,"<scts>"]".
        const int coding = atlink::decimalNumber(second->text).value_or(0);
        const auto status = fields.next();
        const auto address = fields.next();
        if (!status || status->kind != atlink::Field::Kind::Quoted || !status->closed) return -1;
        if (!address || address->kind != atlink::Field::Kind::Quoted || !address->closed) return -1;
        r.status = textStatus(status->text);
        ansiInto(address->text.substr(0, kAddressRoom), r.address, kAddressRoom, context);
        if (r.status < 2) {
            const auto stamp = fields.next();
            if (!stamp || stamp->kind != atlink::Field::Kind::Quoted || !stamp->closed) return -1;
            textTimestamp(stamp->text, r.timestamp);
        }
        if (header->breaks.empty()) return -1;
        const std::size_t bodyEnd = textEntryEnd(reply, header->end);
        std::string_view body = reply.substr(header->end, bodyEnd - header->end);
        while (!body.empty() && atlink::isLineBreak(body.back())) body.remove_suffix(1);
        textBody(body, coding == 2, r, context);
        pos = bodyEnd;
        ++parsed;
    }
    return parsed;
}

std::optional<SmsRecord> parseCmtText(std::string_view text, const ListContext& context) {
    // "+CMT: "<oa>",[<alpha>],"<scts>"[,<tooa>,<fo>,<pid>,<dcs>,<sca>,<tosca>,<length>]"
    const auto header = lineStarting(text, "+CMT:");
    if (!header || header->breaks.empty()) return std::nullopt;
    atlink::FieldReader fields(header->content);
    const auto address = fields.next();
    if (!address || address->kind != atlink::Field::Kind::Quoted || !address->closed) return std::nullopt;
    SmsRecord out{};
    ansiInto(address->text.substr(0, kAddressRoom), out.address, kAddressRoom, context);
    fields.skip(1);  // alpha
    if (const auto stamp = fields.next(); stamp && stamp->kind == atlink::Field::Kind::Quoted && stamp->closed)
        textTimestamp(stamp->text, out.timestamp);
    // The text is the line right behind the header's line end.
    std::size_t bodyStart = header->end - header->breaks.size() + 1;
    if (header->breaks.starts_with("\r\n")) ++bodyStart;
    textBody(atlink::lineAt(text, std::min(bodyStart, text.size())).content, false, out, context);
    return out;
}

} // namespace korven::sms
