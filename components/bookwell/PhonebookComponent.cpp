/*
 * Serves the phonebook interface by turning its calls into AT commands on one channel and the
 * replies into entry records. Every operation on the card first calls enterStorage, which sets
 * character set and storage and returns a scope that must live until the operation's last command,
 * since its end puts the old character set back. Reading and adding use the storage chosen by
 * selectStorage, while modifying and deleting use the slot kept inside the entry. A loading read
 * fills the list that entryAt points into, so a port must be set and a read done before entries
 * can be fetched.
 */
#include <algorithm>
#include "components/bookwell/PhonebookComponent.h"

#include <cstdio>
#include <new>

#include "contracts/StorageLocation.h"
#include "grouplex/wire/MmiCodec.h"
#include "platform/CodePage.h"

namespace korven::bookwell {
namespace {

// The longest answer line one entry can bring (name, numbers and e-mail of
// up to 255 bytes each as hex, the framing), and the most entries a range
// is read for.
constexpr std::size_t kEntryReplyBytes = 4096;
constexpr int kMaxRangeEntries = 1000;

// Entries a range read may bring beyond the count the card reported, for
// one written meanwhile.
constexpr int kUsedMargin = 20;

// The reply of a range read is bounded by the entries it can hold (those the
// card says are used, with a margin, never more than the range), never by
// what the card goes on sending.
int rangeEntries(const PhonebookLimits& limits, int used) {
    // A range of 1-250 with 2 entries used gives min(250, 22) = 22, a range of 1-10 with 2 used
    // gives 10, and a range of 1-5000 with 2000 used is cut to 1000.
    return std::clamp(std::min(limits.last - limits.first + 1, used + kUsedMargin), 1, kMaxRangeEntries);
}

std::size_t rangeReplyBound(const PhonebookLimits& limits, int used) {
    // For 22 entries this is 22 * 4096 + 1024 = 91136 bytes, the last 1024 being room beyond the
    // entries. The cast comes first so that the product is computed in size_t.
    return static_cast<std::size_t>(rangeEntries(limits, used)) * kEntryReplyBytes + 1024;
}

// One line per entry: a reply that goes on fails after the entries it can hold.
int rangeReplyLines(const PhonebookLimits& limits, int used) {
    return rangeEntries(limits, used) + mmi::CardChannel::kListFramingLines;
}

constexpr int kTypeInternational = 145;
constexpr int kTypeUnknown = 129;

// Returns 0 for a location that is no SIM storage. Slots count from 1, which enterStorage relies
// on when it subtracts one for the card.
int simSlotOf(int location) { return korven::simSlotOf(static_cast<std::uint16_t>(location)); }

bool isCardLocation(int location) { return location == kStoragePhoneMemory || simSlotOf(location) != 0; }

// Copies unit by unit without conversion, so it is exact for ASCII only. Numbers meet this
// condition because addEntry and modifyEntry run checkNumbers before anything is narrowed.
std::string ascii(std::u16string_view text) { return std::string(text.begin(), text.end()); }
std::u16string wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

} // namespace

// The bytes 2C 01 02 00 give index 0x2C + 0x01 * 256 = 300 and location 2. A zeroed entry gives
// index 0, which modifyEntry and deleteEntry refuse.
CardSlot slotOf(const PhonebookEntry& entry) {
    const auto* r = entry.componentReserved;
    return {r[0] | r[1] << 8, r[2] | r[3] << 8};
}

// Each value keeps its low 16 bits, so index and location must lie between 0 and 65535 to come
// back unchanged from slotOf.
void setSlot(PhonebookEntry& entry, CardSlot slot) {
    auto* r = entry.componentReserved;
    r[0] = static_cast<std::uint8_t>(slot.index);
    r[1] = static_cast<std::uint8_t>(slot.index >> 8);
    r[2] = static_cast<std::uint8_t>(slot.location);
    r[3] = static_cast<std::uint8_t>(slot.location >> 8);
}

// Starts from a zeroed record, so fields the contact does not have stay empty. The location is
// written twice, in the entry and in its slot, because modifyEntry and deleteEntry demand that the
// two agree.
PhonebookEntry entryFromContact(const mmi::CardContact& c) {
    PhonebookEntry e{};
    e.location = kStoragePhoneMemory;
    e.groupId = static_cast<std::uint32_t>(c.group);
    mmi::setFieldText(e.name, c.name);
    mmi::setFieldText(e.mobile, wide(c.mobile));
    mmi::setFieldText(e.office, wide(c.office));
    mmi::setFieldText(e.home, wide(c.home));
    mmi::setFieldText(e.fax, wide(c.fax));
    mmi::setFieldText(e.email, c.email);
    setSlot(e, {c.index, kStoragePhoneMemory});
    return e;
}

// Leaves the contact's index alone: writeEntry sets it from the slot. The numbers are narrowed to
// ASCII here, so they must have passed checkNumbers.
mmi::CardContact contactFromEntry(const PhonebookEntry& e) {
    mmi::CardContact c;
    c.group = static_cast<int>(e.groupId);
    c.name = mmi::fieldText(e.name);
    c.mobile = ascii(mmi::fieldText(e.mobile));
    c.office = ascii(mmi::fieldText(e.office));
    c.home = ascii(mmi::fieldText(e.home));
    c.fax = ascii(mmi::fieldText(e.fax));
    c.email = mmi::fieldText(e.email);
    return c;
}

// A SIM entry has room for one number, so the others are dropped when an entry is written there.
// With no number at all the result is empty, and the entry is written with a name only.
std::u16string simNumberOf(const PhonebookEntry& e) {
    for (std::u16string_view n : {mmi::fieldText(e.mobile), mmi::fieldText(e.home), mmi::fieldText(e.office),
                                  mmi::fieldText(e.fax)})
        if (!n.empty()) return std::u16string(n);
    return {};
}

int PhonebookComponent::setLogFile(const char16_t* path) { return log_.open(path) ? 1 : 0; }

int PhonebookComponent::closeLog() {
    log_.close();
    return 1;
}

int PhonebookComponent::setPort(IPort* port) {
    channel_.setPort(port);
    return 1;
}

// Only writes the log line; the caller still has to return its own failure value.
void PhonebookComponent::fail(const std::string& what) { log_.line("!! " + what + " !!\r\n"); }

// Writes to out only when the card answered with success, so after a failure the caller's reply is
// as it was. The log tells a refusal, with its error code, from a missing answer.
bool PhonebookComponent::send(const std::string& command, mmi::Reply* out, std::size_t maxReply, int maxLines) {
    mmi::Reply reply = channel_.run(command, maxReply, maxLines);
    if (!reply.ok()) {
        fail(reply.result == mmi::FinalResult::Error ? "card refused " + command + " (" +
                                                           std::to_string(reply.errorCode) + ")"
                                                     : "no answer to " + command);
        return false;
    }
    if (out) *out = std::move(reply);
    return true;
}

// Calls run instead of send, so a failed restore neither logs nor changes the result of the
// operation that is ending. A moved-from scope has no owner and sends nothing, so the character
// set is put back once, by the last holder.
PhonebookComponent::StorageScope::~StorageScope() {
    if (owner_ && !restore_.empty() && owner_->channel_.portOpen())
        owner_->channel_.run("AT+CSCS=\"" + restore_ + "\"");
}

// Works in a fixed order: read the character set, switch to UCS2, choose the SIM slot, choose the
// storage. A refused step gives nullopt, and callers must then send nothing more for the
// operation.
std::optional<PhonebookComponent::StorageScope> PhonebookComponent::enterStorage(int location) {
    if (!channel_.portOpen()) {
        fail("CheckConnection Fail");
        return std::nullopt;
    }
    const int slot = simSlotOf(location);
    if (location != kStoragePhoneMemory && slot == 0) return std::nullopt;
    std::string previous;
    // If the card does not answer this or the name cannot be parsed, previous stays empty: UCS2 is
    // still set, but there is nothing to put back afterwards.
    mmi::Reply charset = channel_.run("AT+CSCS?");
    for (const auto& line : charset.lines)
        if (auto name = parseCscsRead(line)) previous = *name;
    if (previous != "UCS2" && !send("AT+CSCS=\"UCS2\"")) return std::nullopt;
    // Built directly after the switch, so that the early returns below also put the old character
    // set back. If the card was in UCS2 already, the empty string makes the scope do nothing at
    // its end.
    StorageScope scope(this, previous == "UCS2" ? std::string() : previous);
    if (slot == 0) {
        if (!send("AT+CPBS=\"ME\"")) return std::nullopt;
        return scope;
    }
    // Only a card of handshake version 2 has several SIM slots to choose from.
    if (channel_.mmiVersion() == 2) {
        // The card counts its slots from 0: SIM1 is sent as 0 and SIM2 as 1. This must come before
        // the storage command below, because "SM" does not say which SIM is meant.
        if (!send("AT+SSYS=" + std::to_string(slot - 1))) return std::nullopt;
    } else if (slot != 1) {
        fail("no SIM" + std::to_string(slot) + " on a single-SIM card");
        return std::nullopt;
    }
    if (!send("AT+CPBS=\"SM\"")) return std::nullopt;
    return scope;
}

// Entering the storage once is the test that it exists. The scope is a temporary, so the character
// set is back before the function returns. After a failure location_ keeps the storage chosen
// before.
int PhonebookComponent::selectStorage(int location) {
    if (!isCardLocation(location) || !enterStorage(location)) return 0;
    location_ = location;
    return 1;
}

// Asks for the whole index range in one command and decodes one record from each payload. A single
// bad record fails the whole read, and read then throws away what was collected in out.
bool PhonebookComponent::readMemory(const PhonebookLimits& limits, int used, std::vector<PhonebookEntry>& out) {
    mmi::Reply reply;
    if (!send("AT##MMI70=" + std::to_string(limits.first) + "," + std::to_string(limits.last), &reply,
              rangeReplyBound(limits, used), rangeReplyLines(limits, used)))
        return false;
    for (const auto& payload : mmi::mmiPayloads(reply)) {
        auto bytes = mmi::fromHex(payload);
        auto contact = bytes ? mmi::decodeContact(*bytes) : std::nullopt;
        if (!contact) {
            fail("bad card-memory record");
            return false;
        }
        out.push_back(entryFromContact(*contact));
    }
    return true;
}

// Expects that the caller has entered location_, and stamps each entry with it. The single number
// goes to mobile, the first field simNumberOf looks at, so writing an unchanged entry back sends
// the same number.
bool PhonebookComponent::readSim(const PhonebookLimits& limits, int used, std::vector<PhonebookEntry>& out) {
    mmi::Reply reply;
    if (!send("AT+CPBR=" + std::to_string(limits.first) + "," + std::to_string(limits.last), &reply,
              rangeReplyBound(limits, used), rangeReplyLines(limits, used)))
        return false;
    const int slot = simSlotOf(location_);
    for (const auto& line : reply.lines) {
        // Lines with another prefix are passed over, but a +CPBR line that cannot be parsed fails
        // the read, so an entry is not lost unnoticed.
        if (line.rfind("+CPBR:", 0) != 0) continue;
        auto parsed = parseCpbrEntry(line);
        if (!parsed) {
            fail("bad phonebook line");
            return false;
        }
        PhonebookEntry e{};
        e.location = static_cast<std::uint16_t>(location_);
        e.groupId = simGroupId(slot);
        mmi::setFieldText(e.name, parsed->name);
        mmi::setFieldText(e.mobile, wide(parsed->number));
        setSlot(e, {parsed->index, location_});
        out.push_back(e);
    }
    return true;
}

int PhonebookComponent::read(int* used, int* capacity, int loadEntries) {
    if (!used || !capacity) return 0;
    // Cleared before the first command, so that after a failed load entryAt returns null instead
    // of entries from an earlier storage. Pointers handed out by entryAt become invalid here.
    if (loadEntries) entries_.clear();
    auto scope = enterStorage(location_);
    if (!scope) return 0;
    mmi::Reply reply;
    if (!send("AT+CPBS?", &reply)) return 0;
    std::optional<StorageStatus> status;
    for (const auto& line : reply.lines)
        if (!status) status = parseCpbsRead(line);
    if (!status) {
        fail("ReadPB: no storage status");
        return 0;
    }
    // An empty storage needs no range read: entries_ is already empty and the count comes out as
    // 0.
    if (loadEntries && status->used > 0) {
        mmi::Reply test;
        std::optional<PhonebookLimits> limits;
        if (!send("AT+CPBR=?", &test)) return 0;
        for (const auto& line : test.lines)
            if (!limits) limits = parseCpbrTest(line);
        // Collected apart and moved into entries_ only when complete, so a read that breaks off
        // halfway shows no partial list. The count returned after a load is the size of this list,
        // which may differ from the card's own count.
        std::vector<PhonebookEntry> loaded;
        const bool ok = limits && (location_ == kStoragePhoneMemory ? readMemory(*limits, status->used, loaded)
                                                                    : readSim(*limits, status->used, loaded));
        if (!ok) {
            fail("ReadPB fail");
            return 0;
        }
        entries_ = std::move(loaded);
    }
    *used = loadEntries ? static_cast<int>(entries_.size()) : status->used;
    *capacity = status->total;
    return 1;
}

// The order differs from the card's: "+CPBR: (1-250),20,14" fills out3 with 14 (name length), 20
// (number length) and 250 (last index). The first parameter is ignored.
int PhonebookComponent::limits(int, int* out3) {
    if (!out3) return 0;
    auto scope = enterStorage(location_);
    if (!scope) return 0;
    mmi::Reply reply;
    if (!send("AT+CPBR=?", &reply)) return 0;
    for (const auto& line : reply.lines) {
        if (auto limits = parseCpbrTest(line)) {
            out3[0] = limits->nameLength;
            out3[1] = limits->numberLength;
            out3[2] = limits->last;
            return 1;
        }
    }
    fail("no phonebook limits");
    return 0;
}

// The version set here decides in enterStorage whether a SIM slot is selected with AT+SSYS or only
// SIM1 is accepted.
int PhonebookComponent::setOption(int option, int* value) {
    if (option != kOptionMmiVersion || !value) return 0;
    channel_.setMmiVersion(*value);
    return 1;
}

// The pointer leads into entries_ and is valid until the next loading read or release. Callers who
// need the entry for longer must copy it.
const PhonebookEntry* PhonebookComponent::entryAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

// Looks at all four numbers even when the target is a SIM that stores just one, so a bad fax
// number refuses an entry whose mobile number is fine.
bool PhonebookComponent::checkNumbers(const PhonebookEntry& e, const char* operation) {
    for (std::u16string_view n : {mmi::fieldText(e.mobile), mmi::fieldText(e.office), mmi::fieldText(e.home),
                                  mmi::fieldText(e.fax)}) {
        if (!mmi::isDialString(n)) {
            fail(std::string(operation) + " refused: a number holds characters other than 0-9 + * # P W N");
            return false;
        }
    }
    return true;
}

// Callers must run checkNumbers first, because the number goes between quotes in the command.
// nullopt means the write failed, while an index of 0 is a success whose place is unknown.
std::optional<int> PhonebookComponent::writeEntry(const PhonebookEntry& e, CardSlot slot) {
    auto scope = enterStorage(slot.location);
    if (!scope) return std::nullopt;
    mmi::Reply reply;
    if (slot.location == kStoragePhoneMemory) {
        mmi::CardContact contact = contactFromEntry(e);
        contact.index = slot.index;
        auto bytes = mmi::encodeContact(contact);
        if (!bytes || !send("AT##MMI71" + mmi::toHex(*bytes), &reply)) return std::nullopt;
        auto payloads = mmi::mmiPayloads(reply);
        auto index = payloads.empty() ? std::nullopt : mmi::fromHex(payloads.front());
        if (!index || index->size() != 2) return std::nullopt;
        // The card sends the index with the high byte first, so 01 2C is 300. This is the reverse
        // of the byte order setSlot uses inside the entry.
        return (*index)[0] << 8 | (*index)[1];
    }
    std::string number = ascii(simNumberOf(e));
    // The plus travels as the type and not as a digit: "+4912345" is sent as "4912345" with 145,
    // and "555" as it is with 129. parseCpbrEntry puts the plus back on reading.
    int type = kTypeUnknown;
    if (!number.empty() && number.front() == '+') {
        type = kTypeInternational;
        number.erase(0, 1);
    }
    // Without an index the field stays empty and the card picks the place, as in
    // AT+CPBW=,"555",129,"0042006F0062" for the name Bob.
    const std::string index = slot.index ? std::to_string(slot.index) : std::string();
    if (!send("AT+CPBW=" + index + ",\"" + number + "\"," + std::to_string(type) + ",\"" +
                  mmi::ucs2Hex(mmi::fieldText(e.name)) + "\"",
              &reply))
        return std::nullopt;
    if (slot.index) return slot.index;
    for (const auto& line : reply.lines)
        if (auto written = parseCpbwWritten(line)) return written;
    return 0;  // written, but the card did not say where
}

// Writes to the storage selected last, not to entry->location, and ignores a slot the entry
// already carries. Only the slot is updated afterwards, so the caller must set location to the
// same storage or a later modifyEntry refuses the entry.
int PhonebookComponent::addEntry(PhonebookEntry* entry) {
    if (!entry || !checkNumbers(*entry, "AddPB")) return 0;
    auto index = writeEntry(*entry, {0, location_});
    if (!index) {
        fail("AddPB fail");
        return 0;
    }
    setSlot(*entry, {*index, location_});
    return 1;
}

int PhonebookComponent::modifyEntry(PhonebookEntry* entry) {
    if (!entry || !checkNumbers(*entry, "ModifyPB")) return 0;
    const CardSlot slot = slotOf(*entry);
    // Only an entry that came from this slot of the card may overwrite it.
    if (slot.index <= 0 || !isCardLocation(slot.location) || slot.location != entry->location ||
        !writeEntry(*entry, slot)) {
        fail("ModifyPB fail");
        return 0;
    }
    return 1;
}

// CPBW with an index and no further fields erases that place. It serves the card memory too,
// because enterStorage has made "ME" the current storage by then.
int PhonebookComponent::deleteEntry(PhonebookEntry* entry) {
    if (!entry) return 0;
    const CardSlot slot = slotOf(*entry);
    const bool fromThere = slot.index > 0 && isCardLocation(slot.location) && slot.location == entry->location;
    auto scope = fromThere ? enterStorage(slot.location) : std::nullopt;
    if (!scope || !send("AT+CPBW=" + std::to_string(slot.index))) {
        fail("DeletePB fail");
        return 0;
    }
    return 1;
}

} // namespace korven::bookwell

// The caller owns the object and gives it back through release, which deletes it. The nothrow form
// of new turns a failed allocation into a null pointer and 0, so that no bad_alloc leaves this C
// function.
extern "C" int CreatePB(korven::IPhonebook** out) {
    if (!out) return 0;
    *out = new (std::nothrow) korven::bookwell::PhonebookComponent();
    return *out ? 1 : 0;
}
