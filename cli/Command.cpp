/*
 * Collects commands in a function-local static, so static objects in other files can register in
 * any initialisation order.
 */
#include "cli/Command.h"

namespace korven::cli {
namespace {
std::vector<Command>& table() {
    static std::vector<Command> all;
    return all;
}
} // namespace

bool registerCommand(Command command) {
    table().push_back(std::move(command));
    return true;
}

const std::vector<Command>& commands() { return table(); }

} // namespace korven::cli
