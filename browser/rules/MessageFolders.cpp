/*
 * Turns the store's flat run of message parts into what the list shows. folderMessages picks the
 * first parts that fit a folder, and the cell functions then follow the links from such a first
 * part to build one row. Rows are pointers into the store, so they hold only as long as its
 * messages do. A NameBook is a copy of the phonebook's names and numbers, so it must be built anew
 * after the phonebook changes.
 */
#include "browser/rules/MessageFolders.h"

#include "browser/rules/ComposeRules.h"
#include "browser/rules/ListRows.h"

#include "contracts/StorageLocation.h"
#include "resources/StringIds.h"
#include "resources/rows/messagesIds.h"
#include "store/CategoryTable.h"
#include "store/FixedText.h"
#include "store/InfoStore.h"
#include "store/MessageChains.h"

namespace korven::browser {

using namespace korven::store;

namespace {

// The body of a cell: line breaks of a message would break the row.
std::u16string oneLine(std::u16string text) {
    // One character replaces one, so a CR LF pair becomes two spaces and the length stays the
    // same.
    for (char16_t& c : text)
        if (c == u'\r' || c == u'\n') c = u' ';
    return text;
}

std::u16string withCount(std::u16string text, std::size_t count) {
    text += u'(';
    for (char c : std::to_string(count)) text += char16_t(c);
    return text + u')';
}

// A message sent from here has two copies: the one the card keeps in its
// write storage and the one kept on the computer, which has the time and
// the delivery state. Both are the same message when recipient and whole
// text agree; each computer copy stands for at most one card copy, so a
// text sent twice stays two messages.
std::vector<StoredMessage*> withoutCardTwins(const std::vector<StoredMessage*>& sent) {
    // The key only gathers candidates: the number's tail lets +8613800138000 meet 13800138000, and
    // twin below decides.
    const auto keyOf = [](const StoredMessage& m) {
        return std::u16string(PhoneNumber(addressOf(m)).tail()) + u'\n' + wholeText(m);
    };
    // A multimap, since the same text kept twice must count as two copies.
    std::unordered_multimap<std::u16string, const StoredMessage*> unpaired;
    // All computer copies are collected first, because a card copy may stand before its twin in
    // store order.
    for (const StoredMessage* m : sent)
        if (m->record.location == kStorageComputer) unpaired.emplace(keyOf(*m), m);
    std::vector<StoredMessage*> rows;
    for (StoredMessage* m : sent) {
        if (m->record.location != kStorageComputer) {
            // The joined text hides the split: "ab" + "cd" and "abcd" share a key, but two parts
            // against one are different messages.
            const auto twin = [m](const StoredMessage* kept) {
                return sameNumber(addressOf(*kept), addressOf(*m)) && partsOf(kept).size() == partsOf(m).size();
            };
            auto [at, end] = unpaired.equal_range(keyOf(*m));
            while (at != end && !twin(at->second)) ++at;
            if (at != end) {
                // Erasing uses the computer copy up. With two card copies and one computer copy,
                // the first is dropped and the second stays a row.
                unpaired.erase(at);
                continue;
            }
        }
        rows.push_back(m);
    }
    return rows;
}

}  // namespace

// Folders overlap: a draft kept on the computer is in both kFolderComputer and kFolderDrafts. An
// unknown folder holds nothing.
bool inFolder(const MessageEntry& m, std::uint16_t folder) {
    const bool here = m.location == kStorageComputer;
    switch (folder) {
    case kRootLow: return true;
    case kFolderComputer: return here;
    case kFolderInbox: return m.state == kMessageReceivedRead || m.state == kMessageReceivedUnread;
    case kFolderOutbox: return m.state == kMessageStoredUnsent && !here;
    case kFolderSent: return m.state == kMessageStoredSent;
    case kFolderDrafts: return m.state == kMessageStoredUnsent && here;
    }
    return false;
}

std::vector<StoredMessage*> folderMessages(const CInfoStore& store, std::uint32_t code) {
    std::vector<StoredMessage*> rows;
    if (code > kLastCategoryCode || categoryKind(code) != kKindMessages) return rows;
    const int count = store.messageCount();
    for (int i = 0; i < count; ++i) {
        StoredMessage* m = store.message(i);
        // A part with a previous one is skipped, so the state and location of the first part
        // decide for the whole message.
        if (!m->previous && inFolder(m->record, categoryLow(code))) rows.push_back(m);
    }
    return categoryLow(code) == kFolderSent ? withoutCardTwins(rows) : rows;
}

std::vector<StoredMessage*> partsOf(const StoredMessage* first) {
    std::vector<StoredMessage*> parts;
    // A null first gives an empty list, not a list with a null in it.
    if (!first) return parts;
    // The first part is the caller's; the links hand out the others.
    parts.push_back(const_cast<StoredMessage*>(first));
    for (StoredMessage* m = first->next; m && parts.size() < kMaxMessageParts; m = m->next) parts.push_back(m);
    return parts;
}

std::u16string wholeText(const StoredMessage& first) {
    std::u16string text;
    for (const StoredMessage* m : partsOf(&first)) text += textOf(m->record.text);
    return text;
}

NameBook::NameBook(const CInfoStore& store) {
    const int count = store.entryCount();
    for (int i = 0; i < count; ++i) {
        const PhonebookEntry* e = store.entry(i);
        for (std::u16string_view number : {textOf(e->mobile), textOf(e->office), textOf(e->home)}) {
            PhoneNumber known(number);
            // An entry without a name is left out; otherwise it could hide a later entry that has
            // the same number and a name.
            if (known.empty() || e->name[0] == 0) continue;
            // The key is made from known before the next line moves known away.
            std::vector<Known>& same = byTail_[std::u16string(known.tail())];
            same.push_back({std::move(known), std::u16string(textOf(e->name))});
        }
    }
}

std::u16string NameBook::nameOf(std::u16string_view number) const {
    const PhoneNumber wanted(number);
    // The tail finds the bucket quickly, but sameAs must still agree. The first match in store
    // order wins.
    const auto it = byTail_.find(std::u16string(wanted.tail()));
    if (it == byTail_.end()) return {};
    for (const Known& k : it->second)
        if (k.number.sameAs(wanted)) return k.name;
    return {};
}

std::u16string messageStateText(const StoredMessage& first, const TextLookup& text) {
    // A delivery state goes before the stored state, so a sent message with a report pending does
    // not read as merely sent.
    switch (messageDelivery(first)) {
    case Delivery::Pending: return text(resources::kStrDeliveryPending);
    case Delivery::Delivered: return text(resources::kStrDeliveryDone);
    case Delivery::Failed: return text(resources::kStrDeliveryFailed);
    case Delivery::None: break;
    }
    switch (first.record.state) {
    case kMessageReceivedUnread: return text(resources::kStrMessageUnread);
    case kMessageReceivedRead: return text(resources::kStrMessageRead);
    case kMessageStoredSent: return text(resources::kStrMessageSent);
    case kMessageStoredUnsent:
        return text(first.record.location == kStorageComputer ? resources::kStrMessageDraft
                                                              : resources::kStrMessageUnsent);
    }
    return {};
}

std::u16string correspondentText(const StoredMessage& m, const NameBook* names) {
    const std::u16string_view number = addressOf(m);
    std::u16string name(textOf(m.record.name));
    // A name already in the record wins; the phonebook is asked only when that is empty and names
    // is not null.
    if (name.empty() && names) name = names->nameOf(number);
    if (name.empty()) return std::u16string(number);
    return name + u" (" + std::u16string(number) + u")";
}

std::u16string messageCell(const StoredMessage& first, int column, const TextLookup& text, const NameBook* names,
                           bool connected) {
    const MessageEntry& m = first.record;
    switch (column) {
    case 0:
        if (m.location != kStorageComputer && !connected) return text(resources::kStrNoDevice);
        return storageName(m.location, text);
    case 1: return correspondentText(first, names);
    case 2: return std::u16string(textOf(m.timestamp));
    case 3: return oneLine(wholeText(first));
    case 4: return messageStateText(first, text);
    }
    return {};
}

std::u16string messageCaption(const CInfoStore& store, std::uint32_t code) {
    const CategoryNodes& nodes = store.nodes();
    std::u16string caption(nodes[kMessagesRootNode].text);
    // The root gets no second text, and neither does a code without a node.
    if (!isRootCode(code))
        if (const CategoryNode* node = store.findNode(code)) caption += u"|" + std::u16string(node->text);
    // Counted through folderMessages, so the number agrees with the rows: long messages once,
    // paired sent copies once.
    return withCount(caption, folderMessages(store, code).size());
}

std::vector<StoredMessage*> readMessages(const std::vector<StoredMessage*>& rows) {
    std::vector<StoredMessage*> read;
    for (StoredMessage* m : rows)
        if (m->record.state == kMessageReceivedRead) read.push_back(m);
    return read;
}

int smsStorageOf(std::uint16_t location) {
    if (location == kStoragePhoneMemory) return 0;
    // Slot 0 means no SIM here and must become -1, because 0 already stands for the card memory.
    const int slot = simSlotOf(location);
    return slot != 0 ? slot : -1;
}

}  // namespace korven::browser
