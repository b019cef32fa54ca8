#pragma once
// When the information window's commands are enabled, and the list's
// context menu for the current category with its greyed items.
#include <cstdint>
#include <optional>
#include <vector>

namespace korven::browser {

// What the rules read of the window and the card.
struct ListState {
    std::uint32_t category = 0xFF;  // current category code
    int selected = 0;               // selected rows
    int rows = 0;                   // rows in the list
    bool clickOnRow = false;        // the right click hit a row
    bool cardReady = false;         // connected and initialised
    int simMask = 0;
    int memos = 0;                  // memos known to the store
};

// The enable rule of a document or list command; nullopt for an id that is
// none of the window's.
std::optional<bool> infoCommandEnabled(unsigned command, const ListState& state);

struct ContextItem {
    unsigned command = 0;  // 0 with textId 0: separator; 0 with items: sub-menu
    unsigned textId = 0;
    bool enabled = true;
    std::vector<ContextItem> items;

    bool isSeparator() const { return textId == 0; }
};

// The context menu (menu resource 144 reduced) for the state; empty for a
// category that has none.
std::vector<ContextItem> contextMenu(const ListState& state);

// The storage a vCard import goes to: the phonebook storage shown (a card
// storage only while the card is ready); 0 when there is none.
std::uint16_t vcardImportTarget(const ListState& state);

// The storage flag a copy-to command targets, 0 for another command.
std::uint16_t copyTarget(unsigned command);

} // namespace korven::browser
