#pragma once
// The factories of the module libraries this build links. A library that is
// not built leaves its factory null, and start-up then fails with its
// message instead of running on a stand-in.
#include "app/core/Modules.h"

namespace korven::gui {

ModuleFactories linkedModuleFactories();

} // namespace korven::gui
