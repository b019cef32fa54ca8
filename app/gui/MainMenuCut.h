#pragma once
// How the main frame cuts menu 128 down to what this build offers.
#include "resources/MenuData.h"

namespace korven::gui {

struct MenuCutSettings {
    int loadDialPage = 1;  // [Setting] LoadDialPage
    int syncEnable = 1;    // [Setting] SyncEnable
};

// Positions count after the removals before them; a position or command
// that is not there removes nothing.
resources::Menu cutMainMenu(resources::Menu menu, const MenuCutSettings& settings);

} // namespace korven::gui
