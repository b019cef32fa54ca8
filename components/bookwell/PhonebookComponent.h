#pragma once
// The phonebook object behind CreatePB. SIM storages go through the 27.007
// commands in UCS2; the card memory, whose entries carry more than a name
// and a number, through the card's AT##MMI70/71 records
// (docs/card-protocol.md).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/IPhonebook.h"
#include "components/bookwell/PhonebookReplies.h"
#include "grouplex/wire/CardChannel.h"
#include "grouplex/wire/ContactRecord.h"
#include "grouplex/wire/ModuleLog.h"

namespace korven::bookwell {

// Where a card entry lives, kept in the entry's component bytes so that
// modify and delete reach the same slot: index (16 bits) and storage flag
// (16 bits), little-endian. Index 0: not from the card.
struct CardSlot {
    int index = 0;
    int location = 0;
};
CardSlot slotOf(const PhonebookEntry& entry);
void setSlot(PhonebookEntry& entry, CardSlot slot);

// Conversions between the interface record and the card-memory record.
PhonebookEntry entryFromContact(const mmi::CardContact& contact);
mmi::CardContact contactFromEntry(const PhonebookEntry& entry);

// The first number of an entry that a SIM stores: mobile, home, office, fax.
std::u16string simNumberOf(const PhonebookEntry& entry);

class PhonebookComponent final : public IPhonebook {
public:
    explicit PhonebookComponent(int idleTimeoutMs = mmi::CardChannel::kDefaultIdleTimeoutMs) : channel_(idleTimeoutMs) {}

    int setLogFile(const char16_t* path) override;
    int closeLog() override;
    int setPort(IPort* port) override;
    int unusedSlot4() override { return 0; }
    int selectStorage(int location) override;
    int read(int* used, int* capacity, int loadEntries) override;
    int limits(int reserved, int* out3) override;
    int setOption(int option, int* value) override;
    const PhonebookEntry* entryAt(int index) override;
    int unusedSlot10() override { return 0; }
    int unusedSlot11() override { return 0; }
    int unusedSlot12() override { return 0; }
    int addEntry(PhonebookEntry* entry) override;
    int modifyEntry(PhonebookEntry* entry) override;
    int deleteEntry(PhonebookEntry* entry) override;
    void release() override { delete this; }

private:
    ~PhonebookComponent() = default;
    // For one operation: the card in UCS2 and on the storage. Character set
    // and storage are set again each time, since another client (the SMS
    // library's AT+SSYS, a phone tool) may have changed them; the character
    // set the card had is put back when the scope ends, so the SMS library's
    // text mode still finds it.
    class StorageScope {
    public:
        StorageScope(PhonebookComponent* owner, std::string restore) : owner_(owner), restore_(std::move(restore)) {}
        StorageScope(StorageScope&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), restore_(std::move(other.restore_)) {}
        StorageScope(const StorageScope&) = delete;
        StorageScope& operator=(const StorageScope&) = delete;
        StorageScope& operator=(StorageScope&&) = delete;
        ~StorageScope();

    private:
        PhonebookComponent* owner_;
        std::string restore_;  // empty: nothing to put back
    };
    std::optional<StorageScope> enterStorage(int location);
    bool send(const std::string& command, mmi::Reply* reply = nullptr,
              std::size_t maxReply = mmi::CardChannel::kDefaultMaxReply,
              int maxLines = mmi::CardChannel::kDefaultMaxLines);
    // used: the entries the card reported, which bound the reply.
    bool readMemory(const PhonebookLimits& limits, int used, std::vector<PhonebookEntry>& out);
    bool readSim(const PhonebookLimits& limits, int used, std::vector<PhonebookEntry>& out);
    // False (and a log line) when a number holds more than dial-string
    // characters: nothing of it may reach a command line.
    bool checkNumbers(const PhonebookEntry& entry, const char* operation);
    // Writes to slot.index (0: the first free one); the index written.
    std::optional<int> writeEntry(const PhonebookEntry& entry, CardSlot slot);
    void fail(const std::string& what);

    mmi::CardChannel channel_;
    mmi::ModuleLog log_;
    int location_ = 2;
    std::vector<PhonebookEntry> entries_;
};

} // namespace korven::bookwell
