#include "resources/MenuData.h"

#include <array>

#include "resources/rows/storeFilesIds.h"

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
        popup(62103,
              {command(kCmdDialUp, 62104), separator(), command(kCmdInfoSync, 61963), command(kCmdMessageCentre, 62106),
               command(kCmdNetworkSelect, 62107), command(kCmdPinManagement, 62108), command(kCmdUssd, kCmdUssd)}),
        popup(62109, {command(kCmdHelpIndex, 62110), command(kCmdAppAbout, 62111), separator()}),
    };
}

Menu trayMenu() {
    return {
        popup(61976, {command(kCmdTrayOpen, 62112), separator(), command(kCmdDisconnectDialUp, 62113), separator(),
                      command(kCmdAppExit, 62102)}),
    };
}

// Menu 141 of the information window, as built: the frame prunes what this
// build does not offer (messages, memos when the calendar is off).
Menu infoFrameMenu() {
    return {
        popup(63210, {command(kCmdFileOpen, 63211), command(kCmdFileSave, 63212), command(kCmdFileSaveAs, 63213)}),
        popup(63202, {popup(63201, {command(kCmdNewPhonebookEntry, 63218), command(kCmdNewMemo, 63219)}),
                      command(kCmdCopy, 63203), command(kCmdDelete, 63204), command(kCmdSelectAll, 63205)}),
        popup(63214, {popup(63215, {command(kCmdLoadPhonebook, 63216), command(kCmdLoadMemos, 63217)}), separator(),
                      command(kCmdToggleCategoryBar, 63221), command(kCmdToggleContentBar, 63220)}),
    };
}

// Menu 144: the list's context menu with every item; the list reduces it to
// the current category.
Menu infoListMenu() {
    return {
        popup(63201, {command(kCmdNewEntry, 63201),
                      command(kCmdEdit, 63202),
                      separator(),
                      command(kCmdCopy, 63203),
                      separator(),
                      command(kCmdDelete, 63204),
                      separator(),
                      command(kCmdSelectAll, 63205),
                      separator(),
                      command(kCmdExportMemos, 63207),
                      command(kCmdImportMemos, 63208),
                      command(kCmdSyncMemos, 63209),
                      command(kCmdExportICalendar, kCmdExportICalendar),
                      command(kCmdImportICalendar, kCmdImportICalendar),
                      separator(),
                      command(kCmdExportVCard, kCmdExportVCard),
                      command(kCmdImportVCard, kCmdImportVCard),
                      command(kCmdFindDuplicates, kCmdFindDuplicates),
                      separator(),
                      popup(63206, {command(kCmdCopyToComputer, 61456), command(kCmdCopyToPhoneMemory, 61642),
                                    command(kCmdCopyToSim1, 61448), command(kCmdCopyToSim2, 61449),
                                    command(kCmdCopyToSim3, 61995), command(kCmdCopyToSim4, 61997)})}),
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

// Tool bar 202 as the window shows it: the message, group and load-all
// buttons of the resource are hidden in this build and left out.
constexpr std::array<ToolBarButton, 10> kInfoToolBar = {{
    {kCmdFileOpen, 0},
    {kCmdFileSave, 1},
    {0, -1},
    {kCmdToggleCategoryBar, 2},
    {0, -1},
    {kCmdCopy, 3},
    {kCmdDelete, 4},
    {0, -1},
    {kCmdLoadPhonebook, 5},
    {kCmdLoadMemos, 6},
}};

} // namespace

Menu loadMenu(unsigned menuId) {
    switch (menuId) {
    case kMenuMain: return mainMenu();
    case kMenuTray: return trayMenu();
    case kMenuInfoFrame: return infoFrameMenu();
    case kMenuInfoList: return infoListMenu();
    }
    return {};
}

std::span<const ToolBarButton> toolBarButtons(unsigned toolBarId) {
    if (toolBarId == kToolBarMain)
        return kMainToolBar;
    if (toolBarId == kToolBarInfo)
        return kInfoToolBar;
    return {};
}

} // namespace korven::resources
