/*
 * Cuts the loaded menu by position and by command, working on its own copy, so the order of the
 * removals decides which items go.
 */
#include "app/gui/MainMenuCut.h"

#include <algorithm>

namespace korven::gui {
namespace {

void removeAt(resources::Menu& menu, size_t popup, size_t position) {
    if (popup >= menu.size())
        return;
    auto& items = menu[popup].popup;
    if (position < items.size())
        items.erase(items.begin() + position);
}

void removeCommand(std::vector<resources::MenuItem>& items, unsigned command) {
    std::erase_if(items, [command](const resources::MenuItem& item) { return item.command == command; });
    for (auto& item : items)
        removeCommand(item.popup, command);
}

} // namespace

resources::Menu cutMainMenu(resources::Menu menu, const MenuCutSettings& settings) {
    removeAt(menu, 0, 0);
    // Of items 0 to 6 these steps remove 0, 4, 5 and 3 in turn, leaving 1, 2 and 6; the later cuts
    // count from there.
    for (size_t position : {0u, 3u, 3u, 2u})
        removeAt(menu, 1, position);
    if (settings.loadDialPage == 0)
        removeAt(menu, 1, 0);
    if (settings.syncEnable == 0)
        removeCommand(menu, resources::kCmdInfoSync);
    removeAt(menu, 2, 2);
    removeAt(menu, 1, 0);
    removeAt(menu, 2, 0);
    return menu;
}

} // namespace korven::gui
