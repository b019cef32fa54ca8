/*
 * Implements the memo object on top of a card channel: calls become AT##MMI commands whose hex
 * payloads are decoded into memo entries, and back. Commands pass through send, which logs
 * failures and reports them as false. A read fills the list that entryAt serves; adding, modifying
 * and deleting go straight to the card and leave that list alone, so a caller must read again to
 * see the change. The card's index travels inside each entry, and a port has to be set before any
 * command can succeed.
 */
#include "components/notara/MemoComponent.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "contracts/StorageLocation.h"
#include "grouplex/wire/AtText.h"
#include "grouplex/wire/ClockText.h"
#include "grouplex/wire/MmiCodec.h"

namespace korven::notara {
namespace {

// One memo record's answer line (hex of the record, framing) at most, and
// the most memos a card is believed to hold.
constexpr std::size_t kMemoReplyBytes = 1536;
// Caps the reply size that a read allows for, since the card's capacity word could claim up to
// 65535.
constexpr int kMaxMemos = 1000;
// Memos a read may bring beyond the count the card reported.
constexpr int kStoredMargin = 20;

mmi::CardDateTime dateTime(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                           std::uint8_t minute) {
    return {year, month, day, hour, minute};
}

} // namespace

MemoEntry memoFromCard(const mmi::CardMemo& m) {
    // Zeroed first, so that fields not set below have a defined value.
    MemoEntry e{};
    e.location = kStoragePhoneMemory;
    e.cycle = static_cast<std::uint16_t>(m.cycle);
    e.alarmYear = static_cast<std::uint16_t>(m.alarm.year);
    e.alarmMonth = static_cast<std::uint8_t>(m.alarm.month);
    e.alarmDay = static_cast<std::uint8_t>(m.alarm.day);
    e.alarmHour = static_cast<std::uint8_t>(m.alarm.hour);
    e.alarmMinute = static_cast<std::uint8_t>(m.alarm.minute);
    e.startYear = static_cast<std::uint16_t>(m.start.year);
    e.startMonth = static_cast<std::uint8_t>(m.start.month);
    e.startDay = static_cast<std::uint8_t>(m.start.day);
    e.startHour = static_cast<std::uint8_t>(m.start.hour);
    e.startMinute = static_cast<std::uint8_t>(m.start.minute);
    e.endYear = static_cast<std::uint16_t>(m.end.year);
    e.endMonth = static_cast<std::uint8_t>(m.end.month);
    e.endDay = static_cast<std::uint8_t>(m.end.day);
    e.endHour = static_cast<std::uint8_t>(m.end.hour);
    e.endMinute = static_cast<std::uint8_t>(m.end.minute);
    e.weekdays = static_cast<std::uint8_t>(m.weekdays);
    e.fromEditor = m.fromEditor ? 1 : 0;
    e.wideText = m.wideText ? 1 : 0;
    mmi::setFieldText(e.title, m.title);
    // Keeps the slot number with the entry, so a later modify or delete finds the memo on the
    // card.
    setCardIndex(e, m.index);
    return e;
}

// Leaves the index unset, as writeMemo fills it in.
std::optional<mmi::CardMemo> cardFromMemo(const MemoEntry& e) {
    mmi::CardMemo m;
    m.title = mmi::fieldText(e.title);
    if (m.title.size() > mmi::kMaxMemoTitle) return std::nullopt;
    m.cycle = e.cycle;
    m.alarm = dateTime(e.alarmYear, e.alarmMonth, e.alarmDay, e.alarmHour, e.alarmMinute);
    m.start = dateTime(e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute);
    m.end = dateTime(e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute);
    m.weekdays = e.weekdays;
    m.fromEditor = e.fromEditor != 0;
    m.wideText = e.wideText != 0;
    return m;
}

// Low byte first, unlike the card's own words: index 300 is kept as 44 and 1, and 44 + 1 * 256
// gives 300 again.
int cardIndexOf(const MemoEntry& e) { return e.componentReserved[0] | e.componentReserved[1] << 8; }

void setCardIndex(MemoEntry& e, int index) {
    e.componentReserved[0] = static_cast<std::uint8_t>(index);
    e.componentReserved[1] = static_cast<std::uint8_t>(index >> 8);
}

std::optional<std::array<int, 6>> parseCclkLine(std::string_view line) {
    if (!mmi::consumePrefix(line, "+CCLK:")) return std::nullopt;
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    auto fields = mmi::parseClockText(line);
    if (!fields) return std::nullopt;
    return fields->values;
}

int MemoComponent::setLogFile(const char16_t* path) { return log_.open(path) ? 1 : 0; }

int MemoComponent::closeLog() {
    log_.close();
    return 1;
}

int MemoComponent::setPort(IPort* port) {
    channel_.setPort(port);
    return 1;
}

void MemoComponent::fail(const std::string& what) { log_.line("!! " + what + " !!\r\n"); }

// On failure the reason is already logged and out is untouched; out may be null when only success
// matters.
bool MemoComponent::send(const std::string& command, mmi::Reply* out, std::size_t maxReply, int maxLines) {
    if (!channel_.portOpen()) {
        fail("CheckConnection Fail");
        return false;
    }
    mmi::Reply reply = channel_.run(command, maxReply, maxLines);
    if (!reply.ok()) {
        fail(reply.result == mmi::FinalResult::Error ? "card refused " + command : "no answer to " + command);
        return false;
    }
    if (out) *out = std::move(reply);
    return true;
}

int MemoComponent::selectStorage(int location) {
    // Memos live in the card memory only.
    return location == kStoragePhoneMemory ? 1 : 0;
}

// The old list is dropped before the first command, so a failed read leaves it empty, and count
// and capacity are written only on success. Pointers handed out by entryAt end here.
int MemoComponent::read(int* count, int* capacity) {
    if (!count || !capacity) return 0;
    memos_.clear();
    mmi::Reply status, records;
    if (!send("AT##MMI80", &status)) return 0;
    const auto statusPayloads = mmi::mmiPayloads(status);
    auto words = statusPayloads.empty() ? std::nullopt : mmi::fromHex(statusPayloads.front());
    // Two words, high byte first: 00 05 01 2C means 5 memos stored and room for 300.
    if (!words || words->size() != 4) {
        fail("ReadMemo: no memo status");
        return 0;
    }
    // The records' reply is bounded by the memos the card says it keeps,
    // with a margin for one added meanwhile, never more than its capacity.
    const int stored = (*words)[0] << 8 | (*words)[1];
    const int memoCapacity = std::min((*words)[2] << 8 | (*words)[3], kMaxMemos);
    // With 5 stored and room for 300 this gives 25 entries, and a reply limit of 25 * 1536 + 1024
    // = 39424 bytes. The lower bound of 1 keeps room for a record even if the card reports no
    // capacity.
    const int entries = std::clamp(std::min(stored + kStoredMargin, memoCapacity), 1, kMaxMemos);
    if (!send("AT##MMI81", &records, static_cast<std::size_t>(entries) * kMemoReplyBytes + 1024,
              entries + mmi::CardChannel::kListFramingLines))
        return 0;
    // Collected aside, so one bad record fails the read without leaving half a list in memos_.
    std::vector<MemoEntry> loaded;
    for (const auto& payload : mmi::mmiPayloads(records)) {
        auto bytes = mmi::fromHex(payload);
        auto memo = bytes ? mmi::decodeMemo(*bytes) : std::nullopt;
        if (!memo) {
            fail("ReadMemo: bad memo record");
            return 0;
        }
        loaded.push_back(memoFromCard(*memo));
    }
    memos_ = std::move(loaded);
    *count = static_cast<int>(memos_.size());
    *capacity = (*words)[2] << 8 | (*words)[3];
    return 1;
}

int MemoComponent::setOption(int option, int* value) {
    // The value is input only, although it comes as a pointer.
    if (option != 1 || !value) return 0;
    channel_.setMmiVersion(*value);
    return 1;
}

// The pointer leads into memos_ and holds until the next read or release.
const MemoEntry* MemoComponent::entryAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= memos_.size()) return nullptr;
    return &memos_[static_cast<std::size_t>(index)];
}

// Index 0 asks for a new memo, any other overwrites that slot. Returns the index from the card's
// two-byte answer, high byte first, so 00 07 gives 7; an answer of another length counts as a
// failure.
std::optional<int> MemoComponent::writeMemo(const MemoEntry& memo, int index) {
    auto card = cardFromMemo(memo);
    if (!card) return std::nullopt;
    card->index = index;
    auto bytes = mmi::encodeMemo(*card);
    mmi::Reply reply;
    if (!bytes || !send("AT##MMI82" + mmi::toHex(*bytes), &reply)) return std::nullopt;
    const auto payloads = mmi::mmiPayloads(reply);
    auto written = payloads.empty() ? std::nullopt : mmi::fromHex(payloads.front());
    if (!written || written->size() != 2) return std::nullopt;
    return (*written)[0] << 8 | (*written)[1];
}

int MemoComponent::addEntry(MemoEntry* memo) {
    if (!memo) return 0;
    auto index = writeMemo(*memo, 0);
    if (!index) {
        fail("AddMemo fail");
        return 0;
    }
    // From here the caller's entry can be passed to modifyEntry or deleteEntry without a new read.
    setCardIndex(*memo, *index);
    return 1;
}

int MemoComponent::modifyEntry(MemoEntry* memo) {
    // Only a memo that came from the card has a slot there to overwrite.
    if (!memo || cardIndexOf(*memo) == 0 || !writeMemo(*memo, cardIndexOf(*memo))) {
        fail("ModifyMemo fail");
        return 0;
    }
    return 1;
}

int MemoComponent::deleteEntry(MemoEntry* memo) {
    // Index 0 marks an entry that has no slot on the card, so there is nothing to delete.
    if (!memo || cardIndexOf(*memo) == 0) {
        fail("DeleteMemo fail");
        return 0;
    }
    char command[32];
    // Padded to four digits, so index 7 sends AT##MMI830007. The largest index, 65535, takes five
    // digits and still fits the buffer.
    std::snprintf(command, sizeof command, "AT##MMI83%04d", cardIndexOf(*memo));
    if (!send(command)) {
        fail("DeleteMemo fail");
        return 0;
    }
    return 1;
}

// The result points to clock_ inside the object: the next successful call overwrites it, and the
// caller must not free it.
const int* MemoComponent::cardClock() {
    mmi::Reply reply;
    if (!send("AT+CCLK?", &reply)) return nullptr;
    // Lines that do not parse as a clock are passed over; the first that does wins.
    for (const auto& line : reply.lines) {
        if (auto values = parseCclkLine(line)) {
            clock_ = *values;
            return clock_.data();
        }
    }
    fail("no clock in the card's answer");
    return nullptr;
}

} // namespace korven::notara

// The caller owns the object and gives it back through release, as the destructor is private. If
// memory runs out, *out is null and the result is 0.
extern "C" int CreateMemo(korven::IMemo** out) {
    if (!out) return 0;
    *out = new (std::nothrow) korven::notara::MemoComponent();
    return *out ? 1 : 0;
}
