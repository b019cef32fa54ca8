#pragma once
// Finds the module factories of the libraries that exist, for programs that
// must run before every library is built (korvenctl). A factory already in
// the process is taken from there; otherwise its library is loaded by name
// from the given folder or its installed lib/korven (never from the loader's
// search path). One that is
// found nowhere stays null, and module creation then fails at it.
#include <filesystem>
#include <string>
#include <vector>

#include "core/Modules.h"

namespace korven {

struct FactorySource {
    std::string symbol;   // "CreatePort", ...
    std::string library;  // "libCablet.so", ...
    std::string from;     // "linked", the library's path, or empty when missing
};

ModuleFactories findModuleFactories(const std::filesystem::path& folder, std::vector<FactorySource>* sources = nullptr);

} // namespace korven
