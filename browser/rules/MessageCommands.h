#pragma once
// The message commands of the information window: when they are enabled
// and the list's context menu in a message folder.
#include <optional>
#include <vector>

#include "browser/rules/InfoCommands.h"

namespace korven::browser {

// nullopt for a command that is none of the message commands.
std::optional<bool> messageCommandEnabled(unsigned command, const ListState& state);

// New, reply, forward, copy, delete, delete read, select all.
std::vector<ContextItem> messageContextMenu(const ListState& state);

}  // namespace korven::browser
