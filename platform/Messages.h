#pragma once
// Window message numbers exchanged between the parts. They keep the values
// the card's Windows tools used, so logs and traces read the same.
namespace korven::platform {

enum Message : unsigned {
    kMsgUser = 1024,          // WM_USER: posted after a tray menu so it closes
    kMsgPortData = 1226,      // port -> main frame: wParam bytes, lParam count
    kMsgProgress = 1627,      // library/command -> information frame
    kMsgTrayNotify = 2025,    // tray icon -> main frame
};

// Progress protocol carried by kMsgProgress in wParam.
enum ProgressStep : unsigned {
    kProgressStart = 0,  // lParam = total
    kProgressStep = 1,   // lParam = position
    kProgressEnd = 2,
};

} // namespace korven::platform
