#pragma once
// korvenctl's subcommands register themselves here, one file per family, so
// the front end stays a thin table over the libraries. What each one takes
// and says about itself is in cli/console/HelpTable.cpp.
#include <functional>
#include <string>
#include <vector>

namespace korven::cli {

struct Invocation {
    std::vector<std::string> args;  // words after the subcommand name
    bool json = false;              // --json was given anywhere
};

// Exit codes, the same for every command.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Command {
    std::string name;  // first word, e.g. "sms"
    std::function<int(const Invocation&)> run;  // exit code
};

// Called from a static object in each command file.
bool registerCommand(Command command);
const std::vector<Command>& commands();

} // namespace korven::cli
