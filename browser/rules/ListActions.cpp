/*
 * Plain calculations for the list and its frame, which keep no state between calls. For a
 * multi-row delete deletionOrder comes first, as rowAfterDelete takes the front of its order for
 * the highest index. The progress bar works by value: applyProgress gets the old state and returns
 * the new one.
 */
#include "browser/rules/ListActions.h"

#include <algorithm>
#include <functional>

#include "store/CategoryTable.h"

namespace korven::browser {

using namespace korven::store;

std::u16string clipboardText(const std::vector<std::vector<std::u16string>>& rows) {
    std::u16string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) text += u',';
            text += row[i];
        }
        text += u"\r\n";
    }
    return text;
}

std::vector<int> deletionOrder(std::vector<int> selected) {
    // Highest first, so deleting one row does not shift the indices still to come. Sorting also
    // puts repeats side by side, as std::unique needs.
    std::sort(selected.begin(), selected.end(), std::greater<>());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::erase_if(selected, [](int i) { return i < 0; });
    return selected;
}

int rowsCovered(std::vector<std::pair<int, int>> spans) {
    std::sort(spans.begin(), spans.end());
    int rows = 0;
    int end = -1;  // the last row counted
    for (auto [first, last] : spans) {
        // Cuts off what earlier spans counted: {0,3}, {2,5}, {6,6} add 4, then 2 (rows 4 and 5),
        // then 1, so 7. Negative rows are cut too, as end starts at -1.
        first = std::max(first, end + 1);
        if (last < first) continue;
        rows += last - first + 1;
        end = last;
    }
    return rows;
}

int rowAfterDelete(const std::vector<int>& order, int deleted, int rowsLeft) {
    if (order.empty()) return -1;
    // With rows 7, 4 and 2 deleted this gives 7 - 3 = 4.
    const int row = order.front() - deleted;
    return row >= 0 && row < rowsLeft ? row : -1;
}

std::u16string selectedItemsText(const std::u16string& prefix, int count) {
    const std::string n = std::to_string(count);
    return prefix + std::u16string(n.begin(), n.end());
}

std::optional<bool> contentBarVisibleFor(std::uint32_t code) {
    if (code > kLastCategoryCode) return std::nullopt;
    switch (categoryKind(code)) {
    case kKindMemos:
    case kKindMessages: return true;  // the whole text of the selected message
    case kKindPhonebook: return false;
    }
    return std::nullopt;
}

ProgressBarState applyProgress(ProgressBarState s, platform::ProgressStep step, int value) {
    switch (step) {
    case platform::kProgressStart:
        s.visible = true;
        // Held at 0 or more, as std::clamp in the step case needs an upper bound not below its
        // lower one.
        s.maximum = std::max(value, 0);
        s.position = 0;
        break;
    case platform::kProgressStep: s.position = std::clamp(value, 0, s.maximum); break;
    case platform::kProgressEnd:
        if (value == 100) s.position = s.maximum;
        s.visible = false;
        break;
    }
    return s;
}

} // namespace korven::browser
