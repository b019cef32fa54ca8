#include "resources/MenuData.h"

#include <array>

namespace korven::resources {
namespace {

MenuItem command(unsigned id, unsigned textId) { return MenuItem{id, textId, {}}; }
MenuItem separator() { return MenuItem{}; }
MenuItem popup(unsigned textId, std::vector<MenuItem> items) { return MenuItem{0, textId, std::move(items)}; }

// The full menu 128: the frame cuts it down to what this build offers
// (see the main frame's menu cut), so unused entries stay in the resource.
Menu mainMenu() {
    return {
        popup(62100, {command(kCmdConnectDevice, 62101), command(kCmdAppExit, 62102)}),
        popup(62103, {command(kCmdDialUp, 62104), separator(), command(kCmdInfoSync, 61963),
                      command(kCmdMessageCentre, 62106), command(kCmdNetworkSelect, 62107),
                      command(kCmdPinManagement, 62108)}),
        popup(62109, {command(kCmdHelpIndex, 62110), command(kCmdAppAbout, 62111), separator()}),
    };
}

Menu trayMenu() {
    return {
        popup(61976, {command(kCmdTrayOpen, 62112), separator(), command(kCmdDisconnectDialUp, 62113), separator(),
                      command(kCmdAppExit, 62102)}),
    };
}

constexpr std::array<ToolBarButton, 8> kMainToolBar = {{
    {kCmdConnectDevice, 0},
    {kCmdDialUp, 1},
    {kCmdInfoSync, 2},
    {kCmdMessageCentre, 3},
    {kCmdNetworkSelect, 4},
    {kCmdPinManagement, 5},
    {kCmdHelpAbout, 6},
    {kCmdPicturePanel, -1},
}};

} // namespace

Menu loadMenu(unsigned menuId) {
    switch (menuId) {
    case kMenuMain: return mainMenu();
    case kMenuTray: return trayMenu();
    }
    return {};
}

std::span<const ToolBarButton> toolBarButtons(unsigned toolBarId) {
    if (toolBarId == kToolBarMain)
        return kMainToolBar;
    return {};
}

} // namespace korven::resources
