#pragma once
// The in-memory information store behind the information window: phonebook
// entries, memos, groups, short messages and preset messages wherever they
// are kept, plus the tables the browser presents them with. The store owns
// every record it holds; callers keep the pointers it hands out only while
// the record stays in the store.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/MemoEntry.h"
#include "contracts/PhonebookEntry.h"
#include "contracts/StorageLocation.h"
#include "contracts/IGroups.h"
#include "store/CategoryTable.h"
#include "store/MessageEntry.h"
#include "store/PresetRecord.h"
#include "store/SortedPhonebook.h"
#include "store/StoreStrings.h"

namespace korven::store {

inline constexpr std::uint16_t kAllStorages = 0xFFFF;
inline constexpr std::uint32_t kGroupStorageCard = 2;
using korven::simGroupId;

// The kinds of record a view may point at.
enum class RecordKind { Entry, Memo, Message };
// Called before records leave the store: record is the one that goes, or
// null when several or all of that kind go. Whoever points at them lets go
// here, before the memory is freed or reused.
using RemovalListener = std::function<void(RecordKind kind, const void* record)>;

struct Column {
    std::u16string name;  // at most 32 characters
    int width = 0;        // pixels
};

class CInfoStore {
public:
    explicit CInfoStore(const StringLookup& strings = {});
    // Null when the tables cannot be built (out of memory).
    static std::unique_ptr<CInfoStore> create(const StringLookup& strings = {});
    CInfoStore(const CInfoStore&) = delete;
    CInfoStore& operator=(const CInfoStore&) = delete;

    // One listener (the window's list); an empty one stops the calls.
    void setRemovalListener(RemovalListener listener) { removing_ = std::move(listener); }

    // Phonebook, kept in name-key order.
    PhonebookEntry* addEntry(const PhonebookEntry& entry);
    int removeEntry(const PhonebookEntry* entry);  // the new count
    void removeDeviceEntries();  // all but the computer's
    void removeStorageEntries(std::uint16_t location);  // those of one storage
    int entryCount(std::uint16_t storage = kAllStorages) const;
    PhonebookEntry* entry(int i) const;            // null out of range
    // After an editor changed an entry's name: moves it to its new place.
    bool repositionEntry(const PhonebookEntry* entry);

    // Memos, in insertion order.
    MemoEntry* addMemo(const MemoEntry& memo);
    bool removeMemo(const MemoEntry* memo);
    void removeDeviceMemos();  // storage 2 or 4
    int memoCount(std::uint16_t storage = kAllStorages) const;
    MemoEntry* memo(int i) const;

    // Groups, in insertion order.
    GroupRecord* addGroup(const GroupRecord& group);
    void removeDeviceGroups();  // storage field 2
    int groupCount(std::uint32_t storage = kAllStorages) const;
    // Out of range gives the first group; null only when there is none.
    GroupRecord* group(int i) const;
    GroupRecord* findGroupById(std::uint32_t id) const;
    int indexOfGroupId(std::uint32_t id) const;
    int indexOfGroupName(std::u16string_view name) const;  // ignoring case
    // Counts the entries off the computer with group i's id and stores it.
    int recountMembers(int i);
    // Names the group nodes after the groups and chains the first 20 of
    // them under the groups root. Does nothing without groups.
    void refreshGroupNodes();

    // Short messages, in insertion order; long-message parts are linked.
    StoredMessage* addMessage(const MessageEntry& message);
    // The same, keeping an address longer than the record's field beside it.
    StoredMessage* addMessage(const MessageEntry& message, std::u16string_view address);
    // Links the given parts in that order (first has no previous part,
    // last no next part).
    static void linkParts(std::span<StoredMessage* const> parts);
    bool removeMessage(const StoredMessage* message);  // unlinks its neighbours
    void removeDeviceMessages();
    int messageCount(std::uint16_t storage = kAllStorages) const;
    StoredMessage* message(int i) const;

    // Preset messages, in insertion order.
    PresetRecord* addPreset(const PresetRecord& preset);
    bool removePreset(int i);
    int presetCount() const { return int(presets_.size()); }
    PresetRecord* preset(int i) const;
    bool containsPresetName(std::u16string_view name) const;
    void selectPreset(int i) { selectedPreset_ = i; }
    int selectedPreset() const { return selectedPreset_; }

    // Columns of the list: 0 when the code's kind is set up already (nothing
    // to do) or the code is no category; else remembers the kind.
    int columnCount(std::uint32_t code);
    std::u16string columnName(std::uint32_t code, int i) const;
    int columnWidth(std::uint32_t code, int i) const;

    // Texts.
    std::u16string cycleName(int index) const;     // index = cycle value - 1
    std::u16string weekdayText(unsigned mask) const;
    std::u16string caption(std::uint32_t code);   // recounts a group's members

    const CategoryNodes& nodes() const { return nodes_; }
    const CategoryNode* findNode(std::uint32_t code) const;

    void clear();  // frees every record of every collection

private:
    const std::vector<Column>* columnsOf(std::uint32_t code) const;
    void removing(RecordKind kind, const void* record = nullptr) const {
        if (removing_) removing_(kind, record);
    }

    CategoryNodes nodes_;
    std::vector<Column> phonebookColumns_;
    std::vector<Column> memoColumns_;
    std::vector<std::u16string> cycleNames_;
    std::vector<std::u16string> weekdayNames_;
    std::int64_t columnKind_ = -1;  // none set up

    SortedPhonebook entries_;
    std::vector<std::unique_ptr<MemoEntry>> memos_;
    std::vector<std::unique_ptr<GroupRecord>> groups_;
    std::vector<std::unique_ptr<StoredMessage>> messages_;
    std::vector<std::unique_ptr<PresetRecord>> presets_;
    int selectedPreset_ = -1;
    RemovalListener removing_;
};

} // namespace korven::store
