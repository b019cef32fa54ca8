#pragma once
// Names for the string-table ids the code refers to. The texts themselves
// live in StringRows.inc.

namespace korven::resources {

enum StringId : unsigned {
    kStrAppName = 57344,           // "KORVEN": caption of framework message boxes
    kStrAppTitle = 61976,          // "Tavo": caption of the program's own boxes, tray tip
    kStrNoResources = 61464,       // "资源空间不足"
    kStrAlreadyRunning = 62010,    // "程序已经打开！"
    kStrNoDevice = 61647,          // "未连接设备"
    kStrDeviceConnected = 62001,   // "已连接设备"
    kStrCheckDevice = 62002,       // "请确认设备是否已经正常接入电脑！"
    kStrCheckMuxDriver = 62003,    // "请确认MUX驱动是否正常安装！"
    kStrConnectFailed = 62004,     // "连接失败！请确认手机已插SIM卡？"
    kStrNewMessage = 62005,        // "收到新短信"
    kStrSentTo = 62006,            // "已发送至："
    kStrNotSentTo = 62007,         // "未发送至："
    kStrCloseInfoFirst = 62008,    // "请先关闭信息同步窗口！"
    kStrConfirmExit = 62009,       // "确定要退出吗？"
    kStrInfoSync = 61963,          // "信息同步"
    kStrChinaMobile = 61478,
    kStrChinaUnicom = 61480,
    kStrRadioGsm = 61625,          // "(GSM)"
    kStrRadioTdScdma = 61479,      // "(TD-SCDMA)"
    kStrRadioWcdma = 61966,        // "(WCDMA)"
    kStrRadioOther = 61576,        // " "
    kStrRoaming = 61575,           // "漫游", pane 2
    kStrSimUnusable = 61974,
    kStrProgramPathTooLong = 63225,

    // Information window.
    kStrContentBar = 61462,        // "内容"
    kStrCategoryBar = 61463,       // "类别"
    kStrComputer = 61456,
    kStrPhoneMemory = 61642,
    kStrSim1 = 61448,
    kStrSim2 = 61449,
    kStrSim3 = 61995,
    kStrSim4 = 61997,
    kStrUnknownName = 61674,       // "未知%d"
    kStrDeleteFailed = 61656,      // "删除失败!"
    kStrSelectedItems = 63200,     // "已选择条目："
    kStrSavePrompt = 63222,        // "您是否需要保存当前所有信息？"
    kStrConfirmDelete = 63223,     // "您确认要删除吗?"
    kStrBackupFilter = 63224,      // "back up file (*.msf)"
    kStrButtonOk = 63226,
    kStrButtonCancel = 63227,
    kStrButtonYes = 63228,
    kStrButtonNo = 63229,
};

} // namespace korven::resources
