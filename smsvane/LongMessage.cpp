/*
 * Cuts a text into message-sized parts and turns each part into a record. splitMessage picks the
 * alphabet once for the whole text and then fills each part as far as it goes; partRecords copies
 * that choice into each record and numbers the parts.
 */
#include "smsvane/LongMessage.h"

#include <algorithm>

#include "smsvane/GsmAlphabet.h"
#include "smsvane/PduCodec.h"

namespace korven::sms {
namespace {

int unitsOf(char16_t c, bool ucs2) { return ucs2 ? 1 : gsmSeptetsFor(c); }

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

int unitsOf(std::u16string_view text, bool ucs2) {
    int n = 0;
    for (char16_t c : text) n += unitsOf(c, ucs2);
    return n;
}

} // namespace

SplitMessage splitMessage(std::u16string_view text, bool forceUcs2) {
    SplitMessage m;
    // One character outside the GSM alphabet moves the whole text to UCS2, and with it every part.
    m.ucs2 = forceUcs2 || gsmSeptetCount(text.data(), text.size()) < 0;
    const int single = m.ucs2 ? kMaxUcs2Chars : kMaxSeptets;
    if (unitsOf(text, m.ucs2) <= single) {
        m.parts.emplace_back(text);
        return m;
    }
    const int perPart = m.ucs2 ? kMaxUcs2CharsConcatenated : kMaxSeptetsConcatenated;
    std::size_t start = 0;
    while (start < text.size()) {
        int units = 0;
        std::size_t end = start;
        while (end < text.size()) {
            const bool pair = m.ucs2 && isHighSurrogate(text[end]) && end + 1 < text.size();
            const int need = pair ? 2 : unitsOf(text[end], m.ucs2);
            // What does not fit moves whole to the next part: after 152 septets a euro sign needs
            // two, and 154 exceeds 153. As nothing needs more than two units, each part takes at
            // least one character and the outer loop ends.
            if (units + need > perPart) break;
            units += need;
            end += pair ? 2 : 1;
        }
        m.parts.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return m;
}

std::vector<SmsRecord> partRecords(const SplitMessage& message, std::u16string_view address, int reference,
                                   int validityHours, bool statusReport) {
    std::vector<SmsRecord> records;
    const bool concatenated = message.parts.size() > 1;
    int sequence = 0;
    for (const auto& part : message.parts) {
        SmsRecord r{};
        // One place stays free for the terminator, which the zeroed record already holds.
        const std::size_t a = std::min(address.size(), std::size(r.address) - 1);
        address.copy(r.address, a);
        const std::size_t t = part.size() < 161 ? part.size() : 161;
        part.copy(r.text, t);
        r.length = static_cast<std::int32_t>(t);
        r.ucs2 = message.ucs2 ? 1 : 0;
        r.validity = validityHours;
        r.statusReport = statusReport ? 1 : 0;
        // A single part keeps zeros in these fields, so the reference passed in is not used.
        if (concatenated) {
            r.concatenated = 1;
            r.reference = reference;
            r.parts = static_cast<std::int32_t>(message.parts.size());
            r.sequence = ++sequence;
        }
        records.push_back(r);
    }
    return records;
}

} // namespace korven::sms
