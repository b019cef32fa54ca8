#pragma once
// The message folders of the information window: which messages a folder
// holds (a long message is one row, its first part standing for it), the
// list's columns and cell texts, the state texts, the folder's caption and
// which rows a delete acts on.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/rules/ListRows.h"
#include "contracts/PhoneNumber.h"
#include "store/MessageEntry.h"

namespace korven::store {
class CInfoStore;
}

namespace korven::browser {

// Folder low words of the message codes (the root, 0xFFFF, holds all).
enum MessageFolder : std::uint16_t {
    kFolderComputer = 0x01,
    kFolderInbox = 0x10,
    kFolderOutbox = 0x20,
    kFolderSent = 0x40,
    kFolderDrafts = 0x80,
};

// Whether a message (its first part) belongs in the folder: the computer
// holds what is kept here; inbox the received; outbox the unsent on the
// card; sent the sent; drafts the unsent kept here.
bool inFolder(const MessageEntry& first, std::uint16_t folder);

// First parts of the folder's messages, in store order.
std::vector<StoredMessage*> folderMessages(const store::CInfoStore& store, std::uint32_t code);

// Every part of the message that starts at first, in order; bounded, so a
// damaged chain cannot loop.
std::vector<StoredMessage*> partsOf(const StoredMessage* first);
// The whole text of a long message, its parts joined.
std::u16string wholeText(const StoredMessage& first);

// Numbers are compared by the one rule of korven::PhoneNumber.
using korven::sameNumber;

// Phonebook names by number, built once per fill of the list.
class NameBook {
public:
    explicit NameBook(const store::CInfoStore& store);
    // The name of the first entry with that mobile, office or home number;
    // empty when none.
    std::u16string nameOf(std::u16string_view number) const;

private:
    struct Known {
        PhoneNumber number;
        std::u16string name;
    };
    // By PhoneNumber::tail, in store order.
    std::unordered_map<std::u16string, std::vector<Known>> byTail_;
};

// The state column: unread, read, sent, not sent, draft; a message sent
// here with a report asked for shows what its report said.
std::u16string messageStateText(const StoredMessage& first, const TextLookup& text);

inline constexpr int kMessageColumns = 5;  // storage, number, time, text, state
// "Name (number)" when the phonebook knows the number, else the number.
std::u16string correspondentText(const StoredMessage& m, const NameBook* names);
// Without a card (connected false), card messages read "未连接设备".
std::u16string messageCell(const StoredMessage& first, int column, const TextLookup& text, const NameBook* names,
                           bool connected);

// "短消息|收件箱(3)": the root text, the folder's node text, the rows.
std::u16string messageCaption(const store::CInfoStore& store, std::uint32_t code);

// Of the given rows, those a "delete read" removes: received and read.
std::vector<StoredMessage*> readMessages(const std::vector<StoredMessage*>& rows);

// The SMS library's storage (0 card memory, 1..4 SIM) of a card location;
// -1 for the computer or an unknown flag.
int smsStorageOf(std::uint16_t location);

}  // namespace korven::browser
