/*
 * Holds the state behind the group interface: the port, the settings, one id list per storage and
 * a single record buffer. selectStorage() only switches which list the later calls use and sends
 * nothing to the card. The object ends through release(), since its destructor is private.
 */
#pragma once
// The group object behind CreatePBG.
#include <memory>
#include <string>
#include <vector>

#include "grouplex/GroupExchange.h"
#include "contracts/IGroups.h"
#include "grouplex/wire/ModuleLog.h"

namespace korven::groups {

struct GroupSettings {
    ExchangeSettings exchange;
    bool bigEndian = true;  // KORVEN.ini [Endian] Endian, default 1
};

// Reads Timeout.ini [MMIPBG] and KORVEN.ini [Endian] beside the program.
GroupSettings loadGroupSettings();

class GroupLibrary final : public IGroups {
public:
    explicit GroupLibrary(const GroupSettings& settings) : settings_(settings) {}

    int setLogFile(const char16_t* path) override;
    int closeLog() override;
    int setPort(IPort* port) override;
    int prepare() override;
    int selectStorage(int storage) override;
    int read(int* count, int* capacity) override;
    int unusedSlot7() override { return 0; }
    int setOption(int key, int* value) override;
    const GroupRecord* entryAt(int index) override;
    int addGroup(GroupRecord* record) override;
    int modifyGroup(GroupRecord* record) override;
    int deleteGroup(GroupRecord* record) override;
    void release() override { delete this; }

private:
    ~GroupLibrary() override = default;
    std::vector<int>& ids() { return storage_ == 4 ? simIds_ : memoryIds_; }
    bool send(const std::string& command, std::string& payload);

    GroupSettings settings_;
    // Not owned: the caller keeps the port alive while commands may still run.
    IPort* port_ = nullptr;
    mmi::ModuleLog log_;
    int storage_ = 2;
    // Any value other than 1 makes the exchange pack commands and unpack replies.
    int mmiVersion_ = 1;
    std::vector<int> memoryIds_;
    std::vector<int> simIds_;
    // Buffer behind the pointer that entryAt() returns.
    std::unique_ptr<GroupRecord> record_;
};

} // namespace korven::groups
