#pragma once
// What the category tree shows: the phonebook root with the computer, the
// card memory and the SIMs present, the calendar root when memos are
// enabled, and the message folders when messages are shown. The group root
// exists only in the store's table.
#include <cstdint>
#include <string>
#include <vector>

#include "store/CategoryTable.h"

namespace korven::browser {

struct TreeItem {
    std::uint32_t code = 0;
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    std::vector<TreeItem> children;
};

// The SIM (1..4) a phonebook code stands for, 0 for any other code.
int simOfCode(std::uint32_t code);

// The roots with their subtrees, filtered as the window shows them, in
// table order except that the message root comes last: the window still
// opens on the phonebook.
std::vector<TreeItem> buildCategoryTree(const store::CategoryNodes& nodes, bool calendarEnabled, int simMask,
                                        bool showMessages = false);

} // namespace korven::browser
