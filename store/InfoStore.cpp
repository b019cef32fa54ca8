/*
 * Holds phonebook entries, memos, groups, messages and presets in memory and answers position,
 * count and text queries for a category tree and its lists. The constructor builds the nodes,
 * column tables and name lists from looked-up strings; the add calls then fill the collections.
 * Memos, groups, messages and presets each sit behind a unique_ptr, so a pointer handed out
 * survives growth of its collection until that record is removed. Removing entries, memos or
 * messages first calls the listener through removing(), while the records still exist, and erases
 * afterwards. Captions count live, whereas group nodes hold copied names and need
 * refreshGroupNodes after the groups change.
 */
#include "store/InfoStore.h"

#include <algorithm>
#include <new>

#include "contracts/StorageLocation.h"
#include "store/CaseFold.h"
#include "store/FixedText.h"

namespace korven::store {
namespace {

// The length of each array fixes the number of columns: columnTable takes N from it, not from the
// number of names in the string.
constexpr int kPhonebookWidths[] = {60, 80, 100, 100, 100, 100, 80, 60};
constexpr int kMemoWidths[] = {80, 160, 100, 100, 100, 100, 100};

// Empty parts are kept so that positions still match the tables: "a,,b" gives three parts, "a,"
// gives two, and an empty text gives one empty part.
std::vector<std::u16string> splitCommas(std::u16string_view text) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(u',', start);
        parts.emplace_back(text.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start));
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Pairs names with widths by position. Surplus names are dropped, and a column without a name
// keeps its width and an empty text, so a short translated string cannot change the column count.
template <std::size_t N>
std::vector<Column> columnTable(const std::u16string& names, const int (&widths)[N]) {
    std::vector<std::u16string> parts = splitCommas(names);
    std::vector<Column> columns(N);
    for (std::size_t i = 0; i < N; ++i) {
        if (i < parts.size()) columns[i].name = parts[i].substr(0, kMaxNodeText);
        columns[i].width = widths[i];
    }
    return columns;
}

template <typename T, typename Pred>
int countIf(const std::vector<std::unique_ptr<T>>& items, Pred pred) {
    return int(std::count_if(items.begin(), items.end(), [&](const auto& p) { return pred(*p); }));
}

template <typename T>
T* itemAt(const std::vector<std::unique_ptr<T>>& items, int i) {
    return (i >= 0 && std::size_t(i) < items.size()) ? items[std::size_t(i)].get() : nullptr;
}

// Matches by address, not by content, so an equal copy of a record is not found. After true the
// caller's pointer dangles.
template <typename T>
bool eraseItem(std::vector<std::unique_ptr<T>>& items, const T* item) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; });
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

// Joins the two neighbours to each other before clearing m's own links: taking b out of a-b-c
// leaves a-c. Both neighbours must still be alive, since their links are written here.
void unlink(StoredMessage& m) {
    if (m.previous) m.previous->next = m.next;
    if (m.next) m.next->previous = m.previous;
    m.previous = m.next = nullptr;
}

} // namespace

CInfoStore::CInfoStore(const StringLookup& strings) {
    // Falls back to the built-in string both when no lookup was given and when the lookup returns
    // an empty text.
    auto text = [&](unsigned id) {
        std::u16string t = strings ? strings(id) : std::u16string{};
        return t.empty() ? builtinString(id) : t;
    };
    buildCategoryNodes(nodes_, strings);
    phonebookColumns_ = columnTable(text(kStrPhonebookColumns), kPhonebookWidths);
    memoColumns_ = columnTable(text(kStrMemoColumns), kMemoWidths);
    cycleNames_ = splitCommas(text(kStrCycleNames));
    weekdayNames_ = splitCommas(text(kStrWeekdayNames));
}

// Turns only bad_alloc into null; any other exception from the constructor passes through to the
// caller.
std::unique_ptr<CInfoStore> CInfoStore::create(const StringLookup& strings) {
    try {
        return std::make_unique<CInfoStore>(strings);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ---- phonebook

PhonebookEntry* CInfoStore::addEntry(const PhonebookEntry& entry) {
    return entries_.insert(entry);
}

int CInfoStore::removeEntry(const PhonebookEntry* entry) {
    // The listener must run before the removal, as it may still need to compare or read the
    // record.
    removing(RecordKind::Entry, entry);
    entries_.remove(entry);
    return int(entries_.size());
}

void CInfoStore::removeDeviceEntries() {
    // A null record tells the listener that several entries may go, so it must drop whatever entry
    // it points at, even one that turns out to stay.
    removing(RecordKind::Entry);
    entries_.removeIf([](const PhonebookEntry& e) { return e.location != kStorageComputer; });
}

void CInfoStore::removeStorageEntries(std::uint16_t location) {
    removing(RecordKind::Entry);
    entries_.removeIf([location](const PhonebookEntry& e) { return e.location == location; });
}

int CInfoStore::entryCount(std::uint16_t storage) const {
    if (storage == kAllStorages) return int(entries_.size());
    int n = 0;
    // The comparison adds 0 or 1 per entry.
    entries_.forEach([&](const PhonebookEntry& e) { n += e.location == storage; });
    return n;
}

PhonebookEntry* CInfoStore::entry(int i) const { return i < 0 ? nullptr : entries_.at(std::size_t(i)); }

bool CInfoStore::repositionEntry(const PhonebookEntry* entry) { return entries_.reposition(entry); }

// ---- memos

MemoEntry* CInfoStore::addMemo(const MemoEntry& memo) {
    memos_.push_back(std::make_unique<MemoEntry>(memo));
    return memos_.back().get();
}

bool CInfoStore::removeMemo(const MemoEntry* memo) {
    removing(RecordKind::Memo, memo);
    return eraseItem(memos_, memo);
}

void CInfoStore::removeDeviceMemos() {
    removing(RecordKind::Memo);
    // Names the two storages explicitly, unlike the entry and message versions, which take
    // everything off the computer. A memo with any other location stays.
    std::erase_if(memos_, [](const auto& m) { return m->location == kStoragePhoneMemory || m->location == kStorageSim1; });
}

int CInfoStore::memoCount(std::uint16_t storage) const {
    return countIf(memos_, [&](const MemoEntry& m) { return storage == kAllStorages || m.location == storage; });
}

MemoEntry* CInfoStore::memo(int i) const { return itemAt(memos_, i); }

// ---- groups

GroupRecord* CInfoStore::addGroup(const GroupRecord& group) {
    groups_.push_back(std::make_unique<GroupRecord>(group));
    return groups_.back().get();
}

void CInfoStore::removeDeviceGroups() {
    std::erase_if(groups_, [](const auto& g) { return g->storage == kGroupStorageCard; });
}

int CInfoStore::groupCount(std::uint32_t storage) const {
    return countIf(groups_, [&](const GroupRecord& g) { return storage == kAllStorages || g.storage == storage; });
}

// The fallback to the first group means a non-null result does not prove that i was valid. Code
// that must tell the difference uses itemAt, as recountMembers does.
GroupRecord* CInfoStore::group(int i) const {
    if (groups_.empty()) return nullptr;
    GroupRecord* g = itemAt(groups_, i);
    return g ? g : groups_.front().get();
}

GroupRecord* CInfoStore::findGroupById(std::uint32_t id) const {
    int i = indexOfGroupId(id);
    return i < 0 ? nullptr : groups_[std::size_t(i)].get();
}

int CInfoStore::indexOfGroupId(std::uint32_t id) const {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i]->id == id) return int(i);
    }
    return -1;
}

// Both sides are folded before comparing, the wanted name just once. With duplicate names the
// lowest index wins.
int CInfoStore::indexOfGroupName(std::u16string_view name) const {
    const std::u16string wanted = caseFolded(name);
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (caseFolded(textOf(groups_[i]->name)) == wanted) return int(i);
    }
    return -1;
}

// Uses itemAt rather than group(), so a bad index returns 0 instead of recounting the first group.
// Entries on the computer are left out even when their groupId matches.
int CInfoStore::recountMembers(int i) {
    GroupRecord* g = itemAt(groups_, i);
    if (!g) return 0;
    int members = 0;
    entries_.forEach([&](const PhonebookEntry& e) { members += e.location != kStorageComputer && e.groupId == g->id; });
    g->memberCount = std::uint32_t(members);
    return members;
}

// Copies names into the fixed run of group nodes and rebuilds the chain. With three groups, node 0
// points to 1, 1 to 2, and 2 to null; groups past kGroupNodeCount get no node. The links are
// addresses inside nodes_, so that table must stay where it is.
void CInfoStore::refreshGroupNodes() {
    if (groups_.empty()) return;
    std::size_t shown = std::min(groups_.size(), kGroupNodeCount);
    for (std::size_t i = 0; i < shown; ++i) {
        CategoryNode& node = nodes_[kFirstGroupNode + i];
        node.text = std::u16string(textOf(groups_[i]->name)).substr(0, kMaxNodeText);
        node.next = i + 1 < shown ? &nodes_[kFirstGroupNode + i + 1] : nullptr;
    }
    nodes_[kGroupsRootNode].firstChild = &nodes_[kFirstGroupNode];
}

// ---- messages

StoredMessage* CInfoStore::addMessage(const MessageEntry& message) {
    auto stored = std::make_unique<StoredMessage>();
    stored->record = message;
    messages_.push_back(std::move(stored));
    return messages_.back().get();
}

StoredMessage* CInfoStore::addMessage(const MessageEntry& message, std::u16string_view address) {
    StoredMessage* stored = addMessage(message);
    // longAddress is filled only when the text exceeds the record's field; an address that exactly
    // fits leaves it empty.
    if (address.size() > std::size(message.address)) stored->longAddress = address;
    return stored;
}

// The links are plain pointers; ownership stays with messages_. Parts {a, b, c} become a-b-c with
// null at both ends, and a single part ends up with no neighbours.
void CInfoStore::linkParts(std::span<StoredMessage* const> parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i]->previous = i > 0 ? parts[i - 1] : nullptr;
        parts[i]->next = i + 1 < parts.size() ? parts[i + 1] : nullptr;
    }
}

bool CInfoStore::removeMessage(const StoredMessage* message) {
    removing(RecordKind::Message, message);
    auto it = std::find_if(messages_.begin(), messages_.end(), [&](const auto& p) { return p.get() == message; });
    if (it == messages_.end()) return false;
    // Must precede the erase, or the neighbouring parts would keep pointers to freed memory.
    unlink(**it);
    messages_.erase(it);
    return true;
}

void CInfoStore::removeDeviceMessages() {
    removing(RecordKind::Message);
    // Unlinking is a pass of its own because it writes to neighbours. Were it mixed with erasing,
    // a later part could write into an earlier part already freed. A part kept on the computer
    // loses its links to the parts that go.
    for (auto& m : messages_) {
        if (m->record.location != kStorageComputer) unlink(*m);
    }
    std::erase_if(messages_, [](const auto& m) { return m->record.location != kStorageComputer; });
}

int CInfoStore::messageCount(std::uint16_t storage) const {
    return countIf(messages_, [&](const StoredMessage& m) { return storage == kAllStorages || m.record.location == storage; });
}

StoredMessage* CInfoStore::message(int i) const { return itemAt(messages_, i); }

// ---- presets

PresetRecord* CInfoStore::addPreset(const PresetRecord& preset) {
    presets_.push_back(std::make_unique<PresetRecord>(preset));
    return presets_.back().get();
}

// Later presets move down one place, so the selection must follow: with 3 selected, removing 1
// leaves 2 selected, while removing 5 changes nothing.
bool CInfoStore::removePreset(int i) {
    if (!itemAt(presets_, i)) return false;
    presets_.erase(presets_.begin() + i);
    // The remembered choice keeps naming the same preset, or none.
    if (selectedPreset_ == i)
        selectedPreset_ = -1;
    else if (selectedPreset_ > i)
        --selectedPreset_;
    return true;
}

PresetRecord* CInfoStore::preset(int i) const { return itemAt(presets_, i); }

bool CInfoStore::containsPresetName(std::u16string_view name) const {
    // Compares exactly, so names differing in case count as different, unlike group names.
    return std::any_of(presets_.begin(), presets_.end(), [&](const auto& p) { return textOf(p->name) == name; });
}

// ---- columns and texts

const std::vector<Column>* CInfoStore::columnsOf(std::uint32_t code) const {
    if (code > kLastCategoryCode) return nullptr;
    switch (categoryKind(code)) {
    case kKindPhonebook: return &phonebookColumns_;
    case kKindMemos: return &memoColumns_;
    }
    return nullptr;  // messages, groups and members have no column table
}

// Has a side effect: the first call for a kind returns its column count, and repeating it returns
// 0 until another kind is asked for. A kind without a table is remembered too, so going phonebook,
// messages, phonebook yields the phonebook count again.
int CInfoStore::columnCount(std::uint32_t code) {
    if (code > kLastCategoryCode) return 0;
    std::int64_t kind = categoryKind(code);
    if (kind == columnKind_) return 0;
    columnKind_ = kind;
    const std::vector<Column>* columns = columnsOf(code);
    return columns ? int(columns->size()) : 0;
}

std::u16string CInfoStore::columnName(std::uint32_t code, int i) const {
    const std::vector<Column>* columns = columnsOf(code);
    return (columns && i >= 0 && std::size_t(i) < columns->size()) ? (*columns)[std::size_t(i)].name : std::u16string{};
}

int CInfoStore::columnWidth(std::uint32_t code, int i) const {
    const std::vector<Column>* columns = columnsOf(code);
    return (columns && i >= 0 && std::size_t(i) < columns->size()) ? (*columns)[std::size_t(i)].width : 0;
}

std::u16string CInfoStore::cycleName(int index) const {
    return (index >= 0 && std::size_t(index) < cycleNames_.size()) ? cycleNames_[std::size_t(index)] : std::u16string{};
}

// Bit 0 stands for the first name in weekdayNames_. Mask 5 (bits 0 and 2) gives the first and
// third names joined by a comma; mask 0 gives an empty text, and bits above 6 are ignored.
std::u16string CInfoStore::weekdayText(unsigned mask) const {
    std::u16string text;
    for (std::size_t day = 0; day < 7 && day < weekdayNames_.size(); ++day) {
        if (!(mask & (1u << day))) continue;
        if (!text.empty()) text += u',';
        text += weekdayNames_[day];
    }
    return text;
}

const CategoryNode* CInfoStore::findNode(std::uint32_t code) const {
    for (const CategoryNode& node : nodes_) {
        if (node.code == code) return &node;
    }
    return nullptr;
}

// Builds "root(count)" or "root|name(count)". It cannot be const because the group branch stores
// the fresh count through recountMembers.
std::u16string CInfoStore::caption(std::uint32_t code) {
    if (code > kLastCategoryCode) return {};
    auto withCount = [](std::u16string text, int count) {
        std::string n = std::to_string(count);
        return text + u"(" + std::u16string(n.begin(), n.end()) + u")";
    };
    const std::uint32_t kind = categoryKind(code);
    const std::uint16_t low = categoryLow(code);
    if (kind == kKindGroupMembers) {
        std::u16string text = nodes_[kGroupsRootNode].text;
        int slot = groupSlotOf(code);
        // A slot with no group behind it still gets a caption, the groups root text with "(0)".
        if (slot < 0 || std::size_t(slot) >= groups_.size()) return withCount(text, 0);
        int members = recountMembers(slot);
        return withCount(text + u"|" + std::u16string(textOf(groups_[std::size_t(slot)]->name)), members);
    }
    if (kind == kKindGroups) return withCount(nodes_[kGroupsRootNode].text, groupCount());

    const std::size_t root = kind == kKindPhonebook ? kPhonebookRootNode
                             : kind == kKindMemos   ? kCalendarRootNode
                                                    : kMessagesRootNode;
    std::u16string text = nodes_[root].text;
    if (low != kRootLow) {
        // A code without a node adds no second part; the count still follows the low half of the
        // code.
        if (const CategoryNode* node = findNode(code)) text += u"|" + node->text;
    }
    int count = kind == kKindPhonebook ? entryCount(low) : kind == kKindMemos ? memoCount(low) : messageCount(low);
    return withCount(text, count);
}

void CInfoStore::clear() {
    // All three kinds are announced before anything is freed, so the listener sees the store still
    // whole. Groups and presets have no RecordKind and go unannounced.
    for (RecordKind kind : {RecordKind::Entry, RecordKind::Memo, RecordKind::Message}) removing(kind);
    entries_.clear();
    memos_.clear();
    groups_.clear();
    messages_.clear();
    presets_.clear();
    selectedPreset_ = -1;
}

} // namespace korven::store
