/*
 * Decides from a ListState snapshot which commands are enabled and which items the context menu
 * shows, greys or leaves out. For messages it defers to the rules of MessageCommands, which are
 * asked first about a command and supply the whole menu of a message category. The copy commands
 * and their storages sit in one table, read by the enable rule and the copy sub-menu alike, so
 * both agree on what a command targets.
 */
#include "browser/rules/InfoCommands.h"

#include "browser/rules/CategoryTree.h"
#include "browser/rules/MessageCommands.h"
#include "contracts/StorageLocation.h"
#include "link/MmiReply.h"
#include "resources/MenuData.h"
#include "resources/rows/storeFilesIds.h"
#include "store/CategoryTable.h"

namespace korven::browser {

using namespace korven::resources;
using namespace korven::store;

namespace {

struct CopyCommand {
    unsigned command;
    std::uint16_t target;
    int sim;  // 0: not a SIM
};

constexpr CopyCommand kCopyCommands[] = {
    {kCmdCopyToComputer, kStorageComputer, 0}, {kCmdCopyToPhoneMemory, kStoragePhoneMemory, 0},
    {kCmdCopyToSim1, kStorageSim1, 1},         {kCmdCopyToSim2, kStorageSim2, 2},
    {kCmdCopyToSim3, kStorageSim3, 3},         {kCmdCopyToSim4, kStorageSim4, 4},
};

// A code above the last category yields 0xFFFF without asking categoryKind, so the kind tests
// below need no range check of their own.
std::uint32_t kindOf(const ListState& s) { return s.category > kLastCategoryCode ? 0xFFFF : categoryKind(s.category); }

ContextItem item(unsigned command, unsigned textId, bool enabled = true) { return {command, textId, enabled, {}}; }
ContextItem separator() { return {}; }

// The text id of a command in menu 144, so the reduced menu keeps the
// resource's texts.
unsigned textOf(unsigned command) {
    // Loaded on the first call and kept, so the pointers on the stack stay valid during the walk.
    static const Menu menu = loadMenu(kMenuInfoList);
    std::vector<const MenuItem*> stack;
    for (const MenuItem& m : menu) stack.push_back(&m);
    while (!stack.empty()) {
        const MenuItem* m = stack.back();
        stack.pop_back();
        // A popup is passed over even when its command matches; its children are pushed below and
        // searched in turn. Without a match the result is 0, which isSeparator() reads as a
        // separator.
        if (m->command == command && !m->isPopup()) return m->textId;
        for (const MenuItem& child : m->popup) stack.push_back(&child);
    }
    return 0;
}

unsigned copyMenuText() {
    static const Menu menu = loadMenu(kMenuInfoList);
    // Only the popup of the first top-level item is searched, and its first nested popup wins. The
    // menu must not be empty, as front() is taken unchecked.
    for (const MenuItem& m : menu.front().popup)
        if (m.isPopup()) return m.textId;
    return 0;
}

} // namespace

std::uint16_t copyTarget(unsigned command) {
    for (const CopyCommand& c : kCopyCommands)
        if (c.command == command) return c.target;
    return 0;
}

std::uint16_t vcardImportTarget(const ListState& s) {
    if (kindOf(s) != kKindPhonebook || isRootCode(s.category)) return 0;
    // In a phonebook category that is no root, the low word is the flag of the storage shown, so
    // it serves directly as the target.
    const std::uint16_t target = categoryLow(s.category);
    return target == kStorageComputer || s.cardReady ? target : 0;
}

std::optional<bool> infoCommandEnabled(unsigned command, const ListState& s) {
    if (const auto message = messageCommandEnabled(command, s)) return message;
    const std::uint32_t kind = kindOf(s);
    switch (command) {
    case kCmdLoadPhonebook:
    case kCmdLoadMemos:
    case kCmdLoadGroups:
    case kCmdLoadMessages:
        return s.cardReady;
    case kCmdFileOpen:
    case kCmdFileSave:
    case kCmdFileSaveAs:
    case kCmdNewPhonebookEntry:
    case kCmdNewMemo:
        return true;
    case kCmdNewEntry: return kind != kKindGroups && kind != kKindGroupMembers;
    case kCmdEdit: return s.selected == 1 && kind != kKindGroupMembers;
    case kCmdDelete: return s.selected >= 1 && kind != kKindGroups && kind != kKindGroupMembers;
    case kCmdCopy: return s.selected >= 1;
    case kCmdSelectAll: return s.rows >= 1;
    case kCmdExportMemos: return kind == kKindMemos && s.selected >= 1;
    case kCmdImportMemos: return kind == kKindMemos;
    case kCmdSyncMemos: return kind == kKindMemos && s.cardReady && s.memos > 0;
    case kCmdExportICalendar: return kind == kKindMemos && s.rows >= 1;
    case kCmdImportICalendar: return kind == kKindMemos;
    case kCmdExportVCard: return kind == kKindPhonebook && s.rows >= 1;
    case kCmdImportVCard: return kind == kKindPhonebook && vcardImportTarget(s) != 0;
    case resources::kCmdFindDuplicates: return kind == kKindPhonebook;
    }
    // Copying needs a storage other than the one shown: in the card memory's category, copy to
    // card memory is refused and copy to computer allowed. copyTarget gives 0 for an id that is no
    // copy command, which then ends in nullopt.
    if (const std::uint16_t target = copyTarget(command))
        return s.selected >= 1 && !(categoryLow(s.category) & target) &&
               (kind == kKindPhonebook || kind == kKindMemos);
    return std::nullopt;
}

std::vector<ContextItem> contextMenu(const ListState& s) {
    const std::uint32_t kind = kindOf(s);
    if (kind == kKindMessages) return messageContextMenu(s);
    if (kind != kKindPhonebook && kind != kKindMemos) return {};
    const bool memos = kind == kKindMemos;
    const bool root = isRootCode(s.category);
    const bool any = s.selected > 0;

    std::vector<ContextItem> menu;
    menu.push_back(item(kCmdNewEntry, textOf(kCmdNewEntry)));
    // Edit tests the click as well: it needs a row under the mouse and accepts a selection of 0 or
    // 1, where infoCommandEnabled asks for exactly 1.
    if (memos) menu.push_back(item(kCmdEdit, textOf(kCmdEdit), s.clickOnRow && s.selected <= 1));
    menu.push_back(separator());
    menu.push_back(item(kCmdCopy, textOf(kCmdCopy), s.clickOnRow));
    menu.push_back(separator());
    menu.push_back(item(kCmdDelete, textOf(kCmdDelete), any));
    menu.push_back(separator());
    menu.push_back(item(kCmdSelectAll, textOf(kCmdSelectAll), s.rows > 0));
    if (memos) {
        menu.push_back(separator());
        menu.push_back(item(kCmdExportMemos, textOf(kCmdExportMemos), s.clickOnRow));
        menu.push_back(item(kCmdImportMemos, textOf(kCmdImportMemos)));
        menu.push_back(item(kCmdSyncMemos, textOf(kCmdSyncMemos), s.cardReady && s.memos > 0));
        menu.push_back(item(kCmdExportICalendar, textOf(kCmdExportICalendar), s.rows > 0));
        menu.push_back(item(kCmdImportICalendar, textOf(kCmdImportICalendar)));
    } else {
        menu.push_back(separator());
        menu.push_back(item(kCmdExportVCard, textOf(kCmdExportVCard), s.rows > 0));
        menu.push_back(item(kCmdImportVCard, textOf(kCmdImportVCard), vcardImportTarget(s) != 0));
        // The command id doubles as the text id here, with no lookup in the menu resource.
        menu.push_back(item(resources::kCmdFindDuplicates, resources::kCmdFindDuplicates));
    }
    if (root) return menu;
    menu.push_back(separator());
    ContextItem copyTo{0, copyMenuText(), any, {}};
    for (const CopyCommand& c : kCopyCommands) {
        if (memos && c.target != kStorageComputer && c.target != kStoragePhoneMemory) continue;
        // With a card connected, SIMs it does not have are left out.
        if (c.sim && s.cardReady && !link::isSimSlotAvailable(s.simMask, c.sim)) continue;
        // The storage shown stays in the sub-menu but greyed. With a ready card that has only SIM1
        // and the SIM1 phonebook shown, the result is computer, card memory and a greyed SIM1.
        copyTo.items.push_back(item(c.command, textOf(c.command), !(categoryLow(s.category) & c.target)));
    }
    menu.push_back(std::move(copyTo));
    return menu;
}

} // namespace korven::browser
