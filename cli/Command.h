#pragma once
// korvenctl's subcommands register themselves here, one file per family, so
// the front end stays a thin table over the libraries.
#include <functional>
#include <string>
#include <vector>

namespace korven::cli {

struct Invocation {
    std::vector<std::string> args;  // words after the subcommand name
    bool json = false;              // --json was given anywhere
};

struct Command {
    std::string name;      // first word, e.g. "sms"
    std::string synopsis;  // one line for --help
    std::function<int(const Invocation&)> run;  // exit code
};

// Called from a static object in each command file.
bool registerCommand(Command command);
const std::vector<Command>& commands();

} // namespace korven::cli
