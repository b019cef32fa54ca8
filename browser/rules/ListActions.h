#pragma once
// Small rules of the information list and frame: the clipboard text of the
// selected rows, the order of a multi-row delete and the row selected after
// it, the selection count text, the content bar per category, and the
// progress bar driven by message 1627.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Messages.h"

namespace korven::browser {

// Rows of cell texts to one Unicode text: cells joined by ",", each row
// ended by "\r\n".
std::u16string clipboardText(const std::vector<std::vector<std::u16string>>& rows);

// Selected row indices, highest first, without repeats.
std::vector<int> deletionOrder(std::vector<int> selected);
// The row to select again after deleting: the highest selected index, one
// lower per deleted row; -1 when it is not below the rows left.
int rowAfterDelete(const std::vector<int>& order, int deleted, int rowsLeft);

// Rows covered by spans of rows [first, last] that may overlap or touch (the
// ranges of a selection), each row once.
int rowsCovered(std::vector<std::pair<int, int>> spans);

// "已选择条目：N" as "%s%d".
std::u16string selectedItemsText(const std::u16string& prefix, int count);

// Whether the content bar is shown after the category changes to code:
// shown for memos and messages, hidden for the phonebook; nullopt leaves it as it is
// (other kinds, and codes above the last category).
std::optional<bool> contentBarVisibleFor(std::uint32_t code);

struct ProgressBarState {
    bool visible = false;
    int maximum = 0;
    int position = 0;
};
// One step of message 1627: 0 shows with range 0..value at 0; 1 sets the
// position, held inside the range; 2 hides (value 100 fills it first).
ProgressBarState applyProgress(ProgressBarState state, platform::ProgressStep step, int value);

} // namespace korven::browser
