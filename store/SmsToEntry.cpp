/*
 * Turns listed SMS records into store entries. Grouping works on indices alone and copies no
 * record; the conversions then take one record at a time, so the parts of a long message become
 * separate entries whose part links are still zero. Storage and status numbers go through small
 * tables that give 0 for anything out of range. A record that gave no message still becomes an
 * entry, with the reason and the raw PDU as its text.
 */
#include "store/SmsToEntry.h"

#include <algorithm>
#include <string>

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"

namespace korven::store {

std::vector<std::vector<std::size_t>> gatherMessages(std::span<const SmsRecord> records) {
    std::vector<std::vector<std::size_t>> messages;
    std::vector<bool> taken(records.size(), false);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (taken[i]) continue;
        const SmsRecord& r = records[i];
        // Makes a group of one element, the index i. The reference stays valid because messages
        // does not grow again until the next turn of the outer loop.
        std::vector<std::size_t>& parts = messages.emplace_back(1, i);
        taken[i] = true;
        if (!r.concatenated || r.parts < 2) continue;
        // Earlier records are all taken by now, so the search starts behind i. Parts listed with
        // sequence numbers 2, 1, 3 at indices 0, 1, 2 end up as the group 1, 0, 2.
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            const SmsRecord& other = records[j];
            if (taken[j] || !other.concatenated || other.reference != r.reference || other.parts != r.parts ||
                textOf(other.address) != textOf(r.address))
                continue;
            // A repeated sequence number is left untaken and opens a group of its own when the
            // outer loop reaches it.
            bool seqTaken = std::any_of(parts.begin(), parts.end(),
                                        [&](std::size_t k) { return records[k].sequence == other.sequence; });
            if (seqTaken) continue;
            parts.push_back(j);
            taken[j] = true;
        }
        std::stable_sort(parts.begin(), parts.end(),
                         [&](std::size_t a, std::size_t b) { return records[a].sequence < records[b].sequence; });
    }
    return messages;
}

std::uint16_t locationOfSmsStorage(int storage) {
    constexpr std::uint16_t kLocations[] = {kStoragePhoneMemory, kStorageSim1, kStorageSim2, kStorageSim3, kStorageSim4};
    return (storage >= 0 && storage < 5) ? kLocations[storage] : 0;
}

std::uint16_t stateOfSmsStatus(int status) {
    constexpr std::uint16_t kStates[] = {kMessageReceivedUnread, kMessageReceivedRead, kMessageStoredUnsent,
                                         kMessageStoredSent};
    return (status >= 0 && status < 4) ? kStates[status] : 0;
}

// Name, part links and validity keep their zero values. Status reports come in two forms, told
// apart below: decoded ones with a two-character status, and listed ones with a single digit.
MessageEntry messageFromSms(const SmsRecord& r, int storage, const StatusReportTexts& texts) {
    MessageEntry m{};
    m.location = locationOfSmsStorage(storage);
    m.state = stateOfSmsStatus(r.status);
    m.index = std::uint32_t(r.index);
    m.ucs2 = std::uint32_t(r.ucs2);
    m.hasSmsc = std::uint32_t(r.hasSmsc);
    setFieldText(m.address, textOf(r.address));
    std::u16string_view text = textOf(r.text);
    if (isDecodedStatusReport(r)) {
        // Status 00: received by the recipient (23.040 clause 9.2.3.15).
        setText(m.text, text == u"00" ? texts.received : texts.prefix + std::u16string(text));
        // "yy-MM-dd(hh:mm:ss)" in the form of every other entry.
        std::u16string stamp(textOf(r.timestamp));
        // The closing bracket goes and the opening one becomes a space: "yy-MM-dd(hh:mm:ss)" turns
        // into "yy-MM-dd hh:mm:ss".
        std::erase(stamp, u')');
        std::replace(stamp.begin(), stamp.end(), u'(', u' ');
        setText(m.timestamp, stamp);
        return m;
    }
    setText(m.timestamp, textOf(r.timestamp));
    // A listed status report has no PDU, hence no address, and only a digit
    // for its text; 0 means delivered.
    const bool statusReportEntry = r.statusReport && textOf(r.address).empty();
    // Any other text, such as a longer one or a digit above 5, is stored as it stands.
    if (statusReportEntry && text.size() == 1 && text[0] >= u'0' && text[0] <= u'5') {
        if (text[0] == u'0') setText(m.text, texts.received);
        else setText(m.text, texts.prefix + text[0]);
    } else {
        setText(m.text, text);
    }
    return m;
}

MessageEntry undecodedMessage(const SmsRecord& r, int storage, std::u16string_view why, std::string_view pdu) {
    MessageEntry m{};
    m.location = locationOfSmsStorage(storage);
    m.state = stateOfSmsStatus(r.status);
    m.index = std::uint32_t(r.index);
    std::u16string text = u"[" + std::u16string(why) + u"] ";
    // Widened through unsigned char, since a negative char would otherwise become a unit of 0xFF80
    // or above.
    for (char c : pdu) text += char16_t(static_cast<unsigned char>(c));
    // Cut to leave one unit for the terminator. The reason stands in front, so a long PDU loses
    // its end first.
    setText(m.text, std::u16string_view(text).substr(0, std::size(m.text) - 1));
    return m;
}

// The cases here and in undecodedReasonBuiltin() must stay in step, or an id would stand for
// another text than the built-in one. Unknown reasons share the default with a PDU that ended
// early.
unsigned undecodedReasonId(int reason) {
    switch (reason) {
    case kSmsUndecodedLengths: return 64344;
    case kSmsUndecodedReservedType: return 64345;
    case kSmsUndecodedCompressed: return 64347;
    case kSmsUndecodedBadBody: return 64348;
    default: return 64346;
    }
}

std::u16string_view undecodedReasonBuiltin(int reason) {
    switch (reason) {
    case kSmsUndecodedLengths: return u"PDU 的长度与其 TPDU 长度不符";
    case kSmsUndecodedReservedType: return u"保留的消息类型";
    case kSmsUndecodedCompressed: return u"压缩的短消息（不显示）";
    case kSmsUndecodedBadBody: return u"正文与其编码方案不符";
    default: return u"PDU 在正文之前就结束了";
    }
}

}  // namespace korven::store
