#pragma once
// One message as the archive keeps it: a whole message, a long one with
// the parts seen so far, received or written here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/MessageEntry.h"

namespace korven::archive {

enum class Direction : std::uint8_t { Received = 0, Outgoing = 1 };

struct ArchivedPart {
    int sequence = 1;  // 1..partCount
    std::u16string text;
    std::u16string timestamp;  // the service centre's, or when it was sent from here
    int sentReference = -1;  // the card's TP-MR of this part's send, -1 unknown
    Delivery delivery = Delivery::None;
};

struct ArchivedMessage {
    std::int64_t id = 0;  // its row once archived
    Direction direction = Direction::Received;
    std::uint16_t state = 0;  // MessageState
    std::u16string number;  // sender or recipient as written
    int concatReference = -1;  // of a long message; -1 single or not known (a backup keeps none)
    int partCount = 1;  // parts the whole message has
    std::vector<ArchivedPart> parts;  // those present, by sequence
    std::uint16_t seenIn = 0;  // StorageLocation flags it was listed from
    // Sent by the program or korvenctl: its send time and references tell
    // two identical texts sent twice apart.
    bool sentHere = false;

    // The time stamp of its first part present.
    std::u16string timestamp() const;
    // The parts' texts in sequence order.
    std::u16string text() const;
    // failed when a part failed, pending while one waits, delivered when all arrived.
    Delivery delivery() const;
    bool complete() const { return int(parts.size()) >= partCount; }
};

// What a seen message is to one already archived.
enum class Match : std::uint8_t {
    Different,
    Same,  // nothing new: the same message seen again
    Completes,  // parts of the same long message that the archived one lacks
};

// The archive's one rule for "the same message": the same direction, the
// same number by PhoneNumber's rule, and either the same first time stamp
// and text (a backup carries no concatenation reference), or, for a long
// message, the same reference and part count with no part saying otherwise
// (the parts of one message arriving one by one within a day). Messages
// sent from here also need the same card references; the card's own copy
// of one (sent, without a time) is the same message when its text is.
Match matchMessage(const ArchivedMessage& archived, const ArchivedMessage& seen);

// What a status report's status octet (two hex digits, 23.040 9.2.3.15)
// says: 00-1F delivered, 20-3F still trying, above failed; None when the
// text is no octet.
Delivery deliveryOfReportStatus(std::u16string_view statusHex);

// Minutes since 2000-01-01 of "yy-MM-dd hh:mm:ss" (also "yy-MM-dd(hh:mm:ss)"),
// -1 when the text is no such time.
std::int64_t minutesOfTimestamp(std::u16string_view timestamp);

}  // namespace korven::archive
