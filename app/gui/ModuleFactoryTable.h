#pragma once
// The factories of the module libraries the program links.
#include "core/Modules.h"

namespace korven::gui {

ModuleFactories linkedModuleFactories();

} // namespace korven::gui
