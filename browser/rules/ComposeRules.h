#pragma once
// Rules of writing a message: the live counter, the recipients, what a
// reply or a forward starts with, the copies kept of a sent message or a
// draft, and how a status report finds the message it is about.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/MessageEntry.h"

namespace korven::store {
class CInfoStore;
}

namespace korven::browser {

struct MessageCount {
    int characters = 0;  // as the user sees them (a surrogate pair is one)
    int parts = 0;  // messages it is sent as; 0 for an empty text
    bool ucs2 = false;  // the GSM alphabet cannot carry the text
};
// 160 septets (an extension character takes two) or 70 UCS2 characters in
// one message, 153 / 67 per part of a longer one.
MessageCount countMessage(std::u16string_view text);
// "143 characters · 2 messages · GSM 7-bit" from the format "%1 … %2 … %3".
std::u16string counterText(const MessageCount& count, std::u16string_view format, std::u16string_view gsm,
                           std::u16string_view ucs2);

struct Recipients {
    std::vector<std::u16string> numbers;  // valid, in the order written, without repeats
    std::u16string invalid;  // the first one that is no number; empty when all are
};
// Numbers separated by ";" or ",". A completion "Name <number>" or
// "Name (number)" gives its number. A number is "+" and up to 20 of
// 0-9 * #; spaces and dashes people write inside it are dropped.
Recipients parseRecipients(std::u16string_view text);

struct Draft {
    std::u16string recipients;
    std::u16string text;
};
// A reply goes to the sender and starts empty; a forward carries the
// whole text and has no recipient yet.
Draft replyDraft(const StoredMessage& first);
Draft forwardDraft(const StoredMessage& first);

// The store's records of a message written here, one per part, all on the
// computer: state sent for a sent copy, unsent for a draft.
std::vector<MessageEntry> keptCopies(const std::vector<std::u16string>& parts, std::u16string_view address,
                                     std::u16string_view timestamp, std::uint16_t state, bool ucs2,
                                     std::uint32_t validityHours);

// The parts a status report (the recipient and the TP-MR it names) is
// about: the waiting part sent to that recipient under that reference.
// Parts sent through a card that gave no reference are matched as a whole
// message, the oldest one waiting for that recipient. Empty when none waits.
std::vector<StoredMessage*> reportTarget(const store::CInfoStore& store, std::u16string_view recipient, int reference);
// What the reports of its parts say of a whole message: failed when one
// failed, pending while one waits, delivered when all arrived.
Delivery messageDelivery(const StoredMessage& first);
// What a report's status octet (two hex digits, 23.040 clause 9.2.3.15)
// says: 00-1F delivered, 20-3F still trying (pending), above failed.
Delivery deliveryOfStatus(std::u16string_view statusHex);

}  // namespace korven::browser
