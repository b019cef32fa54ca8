/*
 * Maps each module to a short readable name; the switch has no default, so a value outside the
 * enumeration reaches the last return.
 */
#include "core/Modules.h"

namespace korven {

std::string_view moduleName(Module module) {
    switch (module) {
    case Module::MainPort: return "main port";
    case Module::SubPort: return "second port";
    case Module::Sms: return "SMS";
    case Module::Phonebook: return "phonebook";
    case Module::Groups: return "groups";
    case Module::Memo: return "memo";
    case Module::Router: return "router";
    }
    return "";
}

} // namespace korven
