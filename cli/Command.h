#pragma once
// Commands that read their own words, outside the command table
// (cli/Commands.cpp): a file registers one from a static object and gets
// every word after the command name in Invocation::args. A table row is the
// way to add a command; this stays for commands not yet moved into it.
#include <functional>
#include <string>
#include <vector>

#include "cli/console/CommandTable.h"

namespace korven::cli {

struct Command {
    std::string name;  // first word, e.g. "sms"
    std::function<int(const Invocation&)> run;  // exit code
};

bool registerCommand(Command command);
const std::vector<Command>& commands();

}  // namespace korven::cli
