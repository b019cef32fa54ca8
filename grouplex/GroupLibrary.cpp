/*
 * Turns each group operation into one AT##MMI command and judges its reply. Add and modify encode
 * a record to wire bytes and then hex; read() and entryAt() go the other way, from hex to a
 * decoded struct. These commands pass through send(), which needs an open port. read() fills the
 * id list of the selected storage, and the other calls look up, choose or drop ids there, so it
 * has to run first for them to know the card's groups.
 */
#include "grouplex/GroupLibrary.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "grouplex/GroupWire.h"
#include "contracts/Port.h"
#include "platform/Profile.h"
#include "platform/ProgramPaths.h"

namespace korven::groups {
namespace {

// An int prints in at most 11 characters, so the formats used here need at most 22 of the 64 bytes
// plus the terminator.
std::string formatCommand(const char* format, int value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

} // namespace

GroupSettings loadGroupSettings() {
    GroupSettings s;
    const auto timeoutIni = platform::timeoutIniPath();
    s.exchange.retryTimes = platform::profileInt(timeoutIni, "MMIPBG", "RetryTimes", 10);
    s.exchange.readOneTimeoutMs = platform::profileInt(timeoutIni, "MMIPBG", "ReadOneTimeout", 1000);
    // Without a configuration path the byte order stays big-endian; with one, a value other than 1
    // selects little-endian.
    if (const auto config = platform::programConfigPath())
        s.bigEndian = platform::profileInt(*config, "Endian", "Endian", 1) == 1;
    return s;
}

int GroupLibrary::setLogFile(const char16_t* path) { return log_.open(path) ? 1 : 0; }

int GroupLibrary::closeLog() {
    log_.close();
    return 1;
}

int GroupLibrary::setPort(IPort* port) {
    port_ = port;
    return 1;
}

int GroupLibrary::prepare() {
    // The buffer is allocated once and then kept, so a pointer handed out by entryAt() stays valid
    // until release().
    if (record_) return 1;
    record_.reset(new (std::nothrow) GroupRecord{});
    if (!record_) {
        log_.line("!! memory no enough !!\r\n");
        return 0;
    }
    return 1;
}

int GroupLibrary::selectStorage(int storage) {
    // Only card memory and SIM1 keep id lists; anything else would read or
    // write the wrong list.
    if (storage != 2 && storage != 4) return 0;
    storage_ = storage;
    return 1;
}

bool GroupLibrary::send(const std::string& command, std::string& payload) {
    if (!port_ || !port_->isOpen()) {
        log_.line("!! CheckConnection Fail !!\r\n");
        return false;
    }
    return exchange(port_, settings_.exchange, mmiVersion_, command, payload);
}

int GroupLibrary::read(int* count, int* capacity) {
    if (!count || !capacity) return 0;
    *count = 0;
    *capacity = 0;
    if (!port_ || !port_->isOpen()) {
        log_.line("!! CheckConnection Fail !!\r\n");
        return 0;
    }
    if (!prepare()) return 0;
    std::string payload;
    if (!send("AT##MMI60\r\n", payload)) return 0;
    const auto bytes = mmi::fromHex(payload);
    const auto list = bytes ? decodeListReply(*bytes, settings_.bigEndian) : std::nullopt;
    if (!list) return 0;
    // Replaced only after the whole reply has decoded: a failed read zeroes the caller's counts
    // but keeps the previous list.
    ids() = list->ids;
    *count = static_cast<int>(list->ids.size());
    *capacity = list->capacity;
    return 1;
}

int GroupLibrary::setOption(int key, int* value) {
    if (key != kGroupOptionMmiVersion || !value) return 0;
    mmiVersion_ = *value;
    return 1;
}

// The index is a position in the list, not an id: with ids 1, 2, 4, index 2 asks for group 4. The
// next successful call overwrites the returned record.
const GroupRecord* GroupLibrary::entryAt(int index) {
    const auto& list = ids();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || !prepare()) return nullptr;
    const std::string command = formatCommand("AT##MMI64%04d\r\n", list[static_cast<std::size_t>(index)]);
    std::string payload;
    std::optional<GroupRecord> rec;
    if (send(command, payload)) {
        const auto bytes = mmi::fromHex(payload);
        if (bytes) rec = decodeRecordReply(*bytes, settings_.bigEndian, static_cast<std::uint32_t>(storage_));
    }
    if (!rec) {
        // Cuts the CR and LF off the command, which would otherwise split the log line.
        log_.line("!! GetPBG fail, the cmd is: " + command.substr(0, command.size() - 2) + " !!\r\n");
        return nullptr;
    }
    *record_ = *rec;
    return record_.get();
}

int GroupLibrary::addGroup(GroupRecord* record) {
    if (!record) return 0;
    auto& list = ids();
    const int id = lowestFreeId(list);
    // The caller's record keeps this id even when the card then refuses the group.
    record->id = static_cast<std::uint32_t>(id);
    const auto wire = encodeWireRecord(*record, settings_.bigEndian);
    std::string payload;
    if (!wire || !send("AT##MMI61" + mmi::toHex(*wire) + "\r\n", payload)) {
        log_.line("!! AddPb fail !!\r\n");
        return 0;
    }
    // Keeps an ascending list ascending: 3 goes between 2 and 4.
    list.insert(std::upper_bound(list.begin(), list.end(), id), id);
    return 1;
}

int GroupLibrary::modifyGroup(GroupRecord* record) {
    if (!record) return 0;
    const auto wire = encodeWireRecord(*record, settings_.bigEndian);
    std::string payload;
    if (!wire || !send("AT##MMI63" + mmi::toHex(*wire) + "\r\n", payload)) {
        log_.line("!! ModifyPB fail !!\r\n");
        return 0;
    }
    return 1;
}

int GroupLibrary::deleteGroup(GroupRecord* record) {
    if (!record) return 0;
    std::string payload;
    if (!send(formatCommand("AT##MMI62%04d\r\n", static_cast<int>(record->id)), payload)) {
        log_.line("!! ModifyPB fail !!\r\n");
        return 0;
    }
    // The id is freed for addGroup() only once the card has confirmed the deletion.
    auto& list = ids();
    list.erase(std::remove(list.begin(), list.end(), static_cast<int>(record->id)), list.end());
    return 1;
}

} // namespace korven::groups

// No exception may cross the C interface, so a failed construction becomes result 0 and a null
// object.
extern "C" int CreatePBG(korven::IGroups** out) {
    if (!out) return 0;
    try {
        *out = new korven::groups::GroupLibrary(korven::groups::loadGroupSettings());
        return 1;
    } catch (...) {
        *out = nullptr;
        return 0;
    }
}
