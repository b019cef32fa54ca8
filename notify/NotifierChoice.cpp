/*
 * Picks one way to show notices: the setting outranks a running service, and the service outranks
 * the tray.
 */
#include "notify/NotifierChoice.h"

namespace korven::notify {

NotifierKind chooseNotifier(bool enabled, bool serviceRunning, bool trayAvailable) {
    if (!enabled) return NotifierKind::None;
    if (serviceRunning) return NotifierKind::Desktop;
    return trayAvailable ? NotifierKind::TrayBalloon : NotifierKind::None;
}

}  // namespace korven::notify
