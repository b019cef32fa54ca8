#pragma once
// The store's record of one short message (one part of a long message).
// Byte layout is fixed: it is also the record of the message store file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/FixedText.h"

namespace korven {

struct MessageEntry {
    // The file's link fields. In a first part written to a file, nextPart
    // holds the number of parts that follow; a following part has a nonzero
    // previousPart. In memory both stay 0: 32 bits cannot carry a pointer
    // here, so the store keeps the links beside the record (StoredMessage).
    std::uint32_t previousPart;
    std::uint32_t nextPart;
    std::uint16_t location;       // StorageLocation flag
    std::uint16_t state;          // MessageState
    std::uint32_t index;          // index in its card storage
    std::uint32_t validityHours;  // chosen for a message written here; 0 from the card
    std::uint32_t ucs2;           // body is 16-bit
    std::uint32_t hasSmsc;        // carried a service-centre address
    char16_t name[241];           // correspondent, at most 240 characters
    char16_t address[21];         // at most 21 characters: NUL-terminated only when shorter
    char16_t timestamp[20];       // as in SmsRecord: "yy-MM-dd hh:mm:ss"
    char16_t text[162];           // at most 161 characters
};
static_assert(sizeof(MessageEntry) == 916);
static_assert(offsetof(MessageEntry, nextPart) == 4);
static_assert(offsetof(MessageEntry, location) == 8);
static_assert(offsetof(MessageEntry, state) == 10);
static_assert(offsetof(MessageEntry, index) == 12);
static_assert(offsetof(MessageEntry, validityHours) == 16);
static_assert(offsetof(MessageEntry, ucs2) == 20);
static_assert(offsetof(MessageEntry, hasSmsc) == 24);
static_assert(offsetof(MessageEntry, name) == 28);
static_assert(offsetof(MessageEntry, address) == 510);
static_assert(offsetof(MessageEntry, timestamp) == 552);
static_assert(offsetof(MessageEntry, text) == 592);

enum MessageState : std::uint16_t {
    kMessageReceivedRead = 1,
    kMessageReceivedUnread = 2,
    kMessageStoredSent = 3,
    kMessageStoredUnsent = 4,
};

// What the status reports said of a message sent from here. Kept in
// memory only: the file's record has no room for it.
enum class Delivery : std::uint8_t { None, Pending, Delivered, Failed };

// A message part held by the store, with the links to the neighbouring
// parts of its long message (null for a single message).
struct StoredMessage {
    MessageEntry record{};
    // The address when the record's field cannot hold it (a 20-octet
    // address field has 40 digits); empty otherwise.
    std::u16string longAddress;
    Delivery delivery = Delivery::None;  // of this part, sent from here
    std::int16_t sentReference = -1;  // the card's reference (TP-MR) of this part's send, -1 unknown
    StoredMessage* previous = nullptr;
    StoredMessage* next = nullptr;
};

// The whole sender or recipient of a stored message.
inline std::u16string_view addressOf(const StoredMessage& m) {
    return m.longAddress.empty() ? store::textOf(m.record.address) : std::u16string_view(m.longAddress);
}

// Whether the message store file's fixed field cuts the message's address.
inline bool addressCutInFile(const StoredMessage& m) { return addressOf(m).size() > std::size(m.record.address); }

} // namespace korven
