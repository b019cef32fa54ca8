/*
 * Converts card records, stored entries and fresh sends into ArchivedMessage and ReportSeen
 * values, the shapes that matching and storing work on. Nothing here touches the database. Card
 * lists are grouped first, then each group becomes reports or one message, with partOf filling the
 * parts; store chains and sends build their parts directly. What a source cannot tell stays at its
 * default, such as -1 for a reference.
 */
#include "archive/MessagesSeen.h"

#include <ctime>

#include "store/InfoStore.h"
#include "store/MessageChains.h"
#include "store/SmsToEntry.h"

namespace korven::archive {
namespace {

// A fixed field up to its zero, never past its end.
template <std::size_t N>
std::u16string field(const char16_t (&text)[N]) {
    std::size_t n = 0;
    while (n < N && text[n]) ++n;
    return std::u16string(text, n);
}

Direction directionOfState(std::uint16_t state) {
    return state == kMessageStoredSent || state == kMessageStoredUnsent ? Direction::Outgoing : Direction::Received;
}

ArchivedPart partOf(const SmsRecord& r) {
    ArchivedPart p;
    // A record that is no part of a long message counts as part 1, in step with seenMessage, which
    // leaves partCount at 1 on the same test.
    p.sequence = r.concatenated && r.parts > 1 ? r.sequence : 1;
    p.text = field(r.text);
    p.timestamp = field(r.timestamp);
    return p;
}

}  // namespace

ArchivedMessage seenMessage(const SmsRecord& record, int storage) {
    ArchivedMessage m;
    m.state = store::stateOfSmsStatus(record.status);
    // A status that maps to no state is taken as unread, which also makes the direction Received
    // below.
    if (!m.state) m.state = kMessageReceivedUnread;
    m.direction = directionOfState(m.state);
    m.number = field(record.address);
    if (record.concatenated && record.parts > 1) {
        m.concatReference = record.reference;
        m.partCount = record.parts;
    }
    m.seenIn = storage >= 0 ? store::locationOfSmsStorage(storage) : 0;
    m.parts.push_back(partOf(record));
    return m;
}

ReportSeen seenReport(const SmsRecord& report) {
    // The record's text field holds the status digits here; the order of the values follows
    // ReportSeen's members.
    return {field(report.address), field(report.timestamp), field(report.text), report.reference};
}

SeenOnCard seenInList(std::span<const SmsRecord> records, int storage) {
    SeenOnCard seen;
    for (const std::vector<std::size_t>& group : store::gatherMessages(records)) {
        const SmsRecord& first = records[group.front()];
        if (first.statusReport && isDecodedStatusReport(first)) {
            for (std::size_t i : group) seen.reports.push_back(seenReport(records[i]));
            continue;
        }
        // A report the card listed without its PDU says nothing to match by.
        if (first.statusReport && !first.address[0]) continue;
        ArchivedMessage m = seenMessage(first, storage);
        // Only the parts present are added, while partCount stays the full number: two parts of
        // three give partCount 3 and complete() false.
        for (std::size_t k = 1; k < group.size(); ++k) m.parts.push_back(partOf(records[group[k]]));
        seen.messages.push_back(std::move(m));
    }
    return seen;
}

std::vector<ArchivedMessage> seenInStore(const store::CInfoStore& store) {
    std::vector<ArchivedMessage> out;
    for (const std::vector<const StoredMessage*>& chain : store::messageChains(store)) {
        const MessageEntry& first = chain.front()->record;
        ArchivedMessage m;
        m.state = first.state ? first.state : std::uint16_t(kMessageReceivedRead);
        m.direction = directionOfState(m.state);
        m.number = field(first.address);
        // The chain counts as whole: its length is the part count and sequences are numbered by
        // position. concatReference stays -1, so matchMessage goes by time and text.
        m.partCount = int(chain.size());
        m.seenIn = first.location;
        int sequence = 1;
        for (const StoredMessage* part : chain) {
            ArchivedPart p;
            p.sequence = sequence++;
            p.text = field(part->record.text);
            p.timestamp = field(part->record.timestamp);
            p.sentReference = part->sentReference;
            p.delivery = part->delivery;
            m.parts.push_back(std::move(p));
        }
        out.push_back(std::move(m));
    }
    return out;
}

ArchivedMessage sentMessage(std::u16string_view number, const std::vector<std::u16string>& parts,
                            const std::vector<int>& references, int concatReference, bool reportRequested,
                            std::u16string_view sendTime) {
    ArchivedMessage m;
    m.direction = Direction::Outgoing;
    m.state = kMessageStoredSent;
    m.number = number;
    m.sentHere = true;
    m.partCount = int(parts.size());
    m.concatReference = parts.size() > 1 ? concatReference : -1;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ArchivedPart p;
        p.sequence = int(i) + 1;
        p.text = parts[i];
        p.timestamp = sendTime;
        // A list shorter than the parts leaves the rest at -1, unknown, instead of being read past
        // its end.
        p.sentReference = i < references.size() ? references[i] : -1;
        // Pending marks the part as waiting for a report; with none requested, None keeps
        // delivery() from showing a wait.
        p.delivery = reportRequested ? Delivery::Pending : Delivery::None;
        m.parts.push_back(std::move(p));
    }
    return m;
}

std::u16string timestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%y-%m-%d %H:%M:%S", &local);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace korven::archive
