/*
 * Answers two questions from a ListState alone, which message commands may run and what the list's
 * context menu offers, so both answers follow the same snapshot of category, selection and row
 * count.
 */
#include "browser/rules/MessageCommands.h"

#include "resources/MenuData.h"
#include "resources/rows/messagesIds.h"
#include "store/CategoryTable.h"

namespace korven::browser {

using namespace korven::resources;

namespace {

bool inMessages(const ListState& s) {
    // The range test comes first, so categoryKind is not asked about a code above the last one.
    return s.category <= store::kLastCategoryCode && store::categoryKind(s.category) == store::kKindMessages;
}

}  // namespace

std::optional<bool> messageCommandEnabled(unsigned command, const ListState& s) {
    switch (command) {
    case kCmdNewMessage: return true;  // a draft needs no card
    case kCmdLoadAll: return s.cardReady;
    case kCmdReplyMessage:
    case kCmdForwardMessage: return inMessages(s) && s.selected == 1;
    case kCmdDeleteReadMessages: return inMessages(s) && s.rows >= 1;
    }
    // Nullopt differs from false: the caller can tell a foreign command from a disabled one.
    return std::nullopt;
}

std::vector<ContextItem> messageContextMenu(const ListState& s) {
    const bool one = s.clickOnRow && s.selected == 1;
    return {
        {kCmdNewMessage, kStrComposeTitle, true, {}},
        {kCmdReplyMessage, kCmdReplyMessage, one, {}},
        {kCmdForwardMessage, kCmdForwardMessage, one, {}},
        {},
        {kCmdCopy, 63203, s.clickOnRow, {}},
        {},
        {kCmdDelete, 63204, s.selected > 0, {}},
        {kCmdDeleteReadMessages, kCmdDeleteReadMessages, s.rows > 0, {}},
        {},
        {kCmdSelectAll, 63205, s.rows > 0, {}},
    };
}

}  // namespace korven::browser
