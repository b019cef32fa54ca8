#pragma once
// Which of the program's ways to tell the user shows a notice.
namespace korven::notify {

enum class NotifierKind { None, Desktop, TrayBalloon };

// enabled: [Setting] Notify. The desktop's notification service when one
// runs, else the tray balloon when there is a tray, else nothing.
NotifierKind chooseNotifier(bool enabled, bool serviceRunning, bool trayAvailable);

}  // namespace korven::notify
