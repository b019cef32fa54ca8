#pragma once
// Runs a program (korvenctl above all) as a user does, for the end-to-end
// tests: with its standard output and error on pipes, or both on one
// pseudo-terminal as in a terminal window.
#include <string>
#include <vector>

namespace korven::cardsim::testkit {

struct ProgramRun {
    int exitCode = -1;  // -1: killed or not run
    std::string out;  // standard output (everything, on a terminal)
    std::string err;  // standard error (empty on a terminal)
};

struct RunOptions {
    std::vector<std::string> env;  // "NAME=value" set for the child
    bool terminal = false;  // stdout and stderr on one pseudo-terminal
    int timeoutSeconds = 60;
};

// Runs the program with args (no shell: arguments may hold any bytes).
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {});

// $KORVEN_TEST_BIN/korvenctl.
std::string korvenctlPath();

}  // namespace korven::cardsim::testkit
