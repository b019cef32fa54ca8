#pragma once
// korvenctl's help texts, bash completion and manual page, made from the
// command table (cli/console/CommandTable.h).
#include <string>
#include <string_view>

#include "cli/console/CommandTable.h"

namespace korven::cli {

// Texts in the chosen language (cli/console/Language.h).
std::string generalHelp(const CommandTable& table);
std::string commandHelp(const CommandRow& command);
std::string subcommandHelp(const CommandRow& command, const SubcommandRow& sub);
// "usage error" lines: the reason and where to look.
std::string usageHint(std::string_view commandLine);

// The bash completion script and the manual page (roff), from the table.
std::string bashCompletion(const CommandTable& table);
std::string manPage(const CommandTable& table, std::string_view version);

}  // namespace korven::cli
