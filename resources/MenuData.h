#pragma once
// Menus and tool bars as data, in the layout of their resource ids. Texts are
// string ids (StringRows.inc), so the language libraries translate them too.
#include <span>
#include <vector>

namespace korven::resources {

enum ResourceId : unsigned {
    kMenuMain = 128,      // menu bar of the main frame, cut at creation
    kMenuTray = 142,      // tray pop-up
    kToolBarMain = 139,
    kMenuInfoFrame = 141, // menu bar of the information window, pruned at creation
    kMenuInfoList = 144,  // context menu of the information list
    kToolBarInfo = 202,   // tool bar of the information window
};

// Command ids carried by menu items and tool-bar buttons.
enum CommandId : unsigned {
    kCmdConnectDevice = 32792,
    kCmdDialUp = 32772,
    kCmdInfoSync = 32773,
    kCmdMessageCentre = 32774,
    kCmdNetworkSelect = 32776,
    kCmdPinManagement = 32777,
    kCmdHelpAbout = 32779,  // tool-bar help button: the About box
    kCmdTrayOpen = 32780,
    kCmdDisconnectDialUp = 32795,
    kCmdPicturePanel = 32796,  // tool-bar slot covered by the picture panel
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
    kCmdHelpIndex = 57667,
    kCmdUssd = 64600,  // service menu: the USSD dialog (text id alike)

    // The information window.
    kCmdNewEntry = 32784,
    kCmdDelete = 32786,
    kCmdToggleContentBar = 32790,
    kCmdToggleCategoryBar = 32791,
    kCmdLoadAll = 32805,
    kCmdLoadMessages = 32785,
    kCmdLoadPhonebook = 32806,
    kCmdLoadMemos = 32807,
    kCmdLoadGroups = 32808,
    kCmdEdit = 32809,
    kCmdExportMemos = 32813,
    kCmdImportMemos = 32814,
    kCmdSyncMemos = 32815,
    kCmdCopyToComputer = 32816,
    kCmdCopyToPhoneMemory = 32817,
    kCmdCopyToSim1 = 32818,
    kCmdCopyToSim2 = 32819,
    kCmdCopyToSim3 = 32852,
    kCmdCopyToSim4 = 32854,
    kCmdNewMessage = 32840,
    kCmdNewPhonebookEntry = 32841,
    kCmdNewMemo = 32842,
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdCopy = 57634,
    kCmdSelectAll = 57642,
    // The list's vCard and iCalendar files (text ids alike).
    kCmdExportVCard = 64230,
    kCmdImportVCard = 64231,
    kCmdExportICalendar = 64232,
    kCmdImportICalendar = 64233,
};

struct MenuItem {
    unsigned command = 0;            // 0: separator or pop-up
    unsigned textId = 0;             // 0: separator
    std::vector<MenuItem> popup;     // non-empty: the entry opens a pop-up

    bool isSeparator() const { return textId == 0; }
    bool isPopup() const { return !popup.empty(); }
};

// A menu resource: its top-level entries (the pop-ups of a menu bar).
using Menu = std::vector<MenuItem>;

// Built-in menus by id; an unknown id gives an empty menu.
Menu loadMenu(unsigned menuId);

struct ToolBarButton {
    unsigned command;
    int image;   // index into the 32 x 32 image strips, -1 for none
};

// Tool bars 139 and 202: their buttons in order (command 0: separator).
std::span<const ToolBarButton> toolBarButtons(unsigned toolBarId);

} // namespace korven::resources
