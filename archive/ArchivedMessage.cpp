#include "archive/ArchivedMessage.h"

#include "contracts/PhoneNumber.h"

namespace korven::archive {
namespace {

// A reference reused by the same sender later is another message: parts
// join only when they were sent close together.
constexpr std::int64_t kLongestPartGapMinutes = std::int64_t(24) * 60;

bool sameCorrespondent(const std::u16string& a, const std::u16string& b) {
    // A draft may have no number; two such are the same "nobody".
    if (PhoneNumber(a).empty() && PhoneNumber(b).empty()) return a == b;
    return sameNumber(a, b);
}

const ArchivedPart* partOf(const ArchivedMessage& m, int sequence) {
    for (const ArchivedPart& p : m.parts)
        if (p.sequence == sequence) return &p;
    return nullptr;
}

// Two sends from here are one only when the card gave the same reference
// to every part both know.
bool sameSends(const ArchivedMessage& a, const ArchivedMessage& b) {
    // A backup's copy of a send keeps no references: time and text decide.
    if (!a.sentHere || !b.sentHere) return true;
    for (const ArchivedPart& p : a.parts) {
        const ArchivedPart* q = partOf(b, p.sequence);
        if (q && (p.sentReference != q->sentReference || p.timestamp != q->timestamp)) return false;
    }
    return true;
}

bool withinGap(const ArchivedMessage& a, const ArchivedMessage& b) {
    const std::int64_t x = minutesOfTimestamp(a.timestamp());
    const std::int64_t y = minutesOfTimestamp(b.timestamp());
    if (x < 0 || y < 0) return true;
    return (x > y ? x - y : y - x) <= kLongestPartGapMinutes;
}

// A card keeps a copy of what it sent in its storage, without a time: the
// copy of a send made here is that send.
bool isCardCopyOf(const ArchivedMessage& copy, const ArchivedMessage& send) {
    return send.sentHere && !copy.sentHere && copy.timestamp().empty() && copy.state == kMessageStoredSent &&
           send.state == kMessageStoredSent && copy.text() == send.text();
}

Match matchParts(const ArchivedMessage& archived, const ArchivedMessage& seen) {
    if (archived.concatReference < 0 || archived.concatReference != seen.concatReference ||
        archived.partCount != seen.partCount || archived.partCount < 2)
        return Match::Different;
    bool adds = false;
    bool overlaps = false;
    for (const ArchivedPart& p : seen.parts) {
        const ArchivedPart* q = partOf(archived, p.sequence);
        if (!q) {
            adds = true;
            continue;
        }
        if (q->text != p.text || q->timestamp != p.timestamp) return Match::Different;
        overlaps = true;
    }
    if (!overlaps && !withinGap(archived, seen)) return Match::Different;
    return adds ? Match::Completes : Match::Same;
}

}  // namespace

std::u16string ArchivedMessage::timestamp() const { return parts.empty() ? std::u16string() : parts.front().timestamp; }

std::u16string ArchivedMessage::text() const {
    std::u16string all;
    for (const ArchivedPart& p : parts) all += p.text;
    return all;
}

Delivery ArchivedMessage::delivery() const {
    bool any = false, waiting = false, unknown = false;
    for (const ArchivedPart& p : parts) {
        if (p.delivery == Delivery::Failed) return Delivery::Failed;
        any = any || p.delivery != Delivery::None;
        waiting = waiting || p.delivery == Delivery::Pending;
        unknown = unknown || p.delivery == Delivery::None;
    }
    if (!any) return Delivery::None;
    return waiting || unknown ? Delivery::Pending : Delivery::Delivered;
}

Match matchMessage(const ArchivedMessage& archived, const ArchivedMessage& seen) {
    if (archived.direction != seen.direction || !sameCorrespondent(archived.number, seen.number))
        return Match::Different;
    if (isCardCopyOf(archived, seen) || isCardCopyOf(seen, archived)) return Match::Same;
    if (!sameSends(archived, seen)) return Match::Different;
    if (archived.timestamp() == seen.timestamp() && archived.text() == seen.text()) {
        // A backup's long message has no reference; one from the card does.
        const bool refsAgree = archived.concatReference < 0 || seen.concatReference < 0 ||
                               archived.concatReference == seen.concatReference;
        if (refsAgree) return Match::Same;
    }
    if (seen.concatReference < 0) return Match::Different;
    return matchParts(archived, seen);
}

Delivery deliveryOfReportStatus(std::u16string_view statusHex) {
    if (statusHex.size() != 2) return Delivery::None;
    int value = 0;
    for (char16_t c : statusHex) {
        int d = -1;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
        if (d < 0) return Delivery::None;
        value = value * 16 + d;
    }
    if (value < 0x20) return Delivery::Delivered;
    if (value < 0x40) return Delivery::Pending;
    return Delivery::Failed;
}

std::int64_t minutesOfTimestamp(std::u16string_view t) {
    // yy-MM-dd hh:mm
    if (t.size() < 14) return -1;
    auto two = [&](std::size_t at) -> int {
        const char16_t a = t[at], b = t[at + 1];
        if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return -1;
        return (a - u'0') * 10 + (b - u'0');
    };
    const int y = two(0), mo = two(3), d = two(6), h = two(9), mi = two(12);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59) return -1;
    // Days from civil date (Howard Hinnant's algorithm), from 2000-03-01.
    const int year = 2000 + y - (mo <= 2 ? 1 : 0);
    const int era = year / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = std::int64_t(era) * 146097 + doe;
    return days * 1440 + std::int64_t(h) * 60 + mi;
}

}  // namespace korven::archive
