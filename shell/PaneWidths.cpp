/*
 * Computes the widths in two steps, growing panes to their texts and then shrinking one, without
 * keeping any state.
 */
#include "shell/PaneWidths.h"

#include <algorithm>
#include <numeric>

namespace korven::shell {

std::vector<int> fitPaneWidths(const std::vector<int>& base, const std::vector<int>& needed, int room, int gap,
                               int flexible, int minimum) {
    std::vector<int> widths = base;
    for (std::size_t i = 0; i < widths.size() && i < needed.size(); ++i) widths[i] = std::max(widths[i], needed[i]);
    const int total = std::accumulate(widths.begin(), widths.end(), 0) + gap * int(widths.size());
    // With widths 120 and 200, gap 2 and room 300, the total is 324, so flexible pane 1 drops to
    // 176. The minimum wins over the room, so the result can still be too wide; an index such as
    // -1 turns shrinking off.
    if (total > room && flexible >= 0 && flexible < int(widths.size())) {
        int& give = widths[std::size_t(flexible)];
        give = std::max(minimum, give - (total - room));
    }
    return widths;
}

}  // namespace korven::shell
