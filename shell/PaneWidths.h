#pragma once
// Status-bar pane widths that fit the texts of the current language: each
// pane is as wide as its laid-out width or its widest text, whichever is
// more, and what then does not fit the bar comes off one pane that shows
// texts of any length (the message pane, whose full text its tooltip shows).
#include <vector>

namespace korven::shell {

// base: the laid-out widths; needed: the widest text of each pane (0 when
// it shows no text); room: the bar's width for the panes and their gaps;
// flexible: the index of the pane that gives way, down to minimum.
std::vector<int> fitPaneWidths(const std::vector<int>& base, const std::vector<int>& needed, int room, int gap,
                               int flexible, int minimum);

}  // namespace korven::shell
