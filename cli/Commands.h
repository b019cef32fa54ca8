#pragma once
// korvenctl's command table (cli/Commands.cpp), sorted by name.
#include "cli/console/CommandTable.h"

namespace korven::cli {

const CommandTable& commandTable();

}  // namespace korven::cli
