// korvenctl: a command-line front end over the same libraries as the program.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cardsim/RegistryPortSource.h"
#include "cli/Command.h"

#ifndef KORVEN_VERSION
#define KORVEN_VERSION "0.0.0"
#endif

namespace {

void printHelp() {
    std::printf("usage: korvenctl [--json] COMMAND [ARGS...]\n"
                "       korvenctl --help | --version\n\ncommands:\n");
    auto sorted = korven::cli::commands();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : sorted) std::printf("  %-10s %s\n", c.name.c_str(), c.synopsis.c_str());
}

} // namespace

int main(int argc, char** argv) {
    korven::cardsim::addRegistryPortSource();  // discovery lists the simulated cards too
    korven::cli::Invocation inv;
    std::string name;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--json") {
            inv.json = true;
        } else if (name.empty() && (arg == "--help" || arg == "-h")) {
            printHelp();
            return 0;
        } else if (name.empty() && arg == "--version") {
            if (inv.json)
                std::printf("{\"version\":\"%s\"}\n", KORVEN_VERSION);
            else
                std::printf("korvenctl %s\n", KORVEN_VERSION);
            return 0;
        } else if (name.empty()) {
            name = arg;
        } else {
            inv.args.push_back(arg);
        }
    }
    if (name.empty()) {
        printHelp();
        return 2;
    }
    for (const auto& c : korven::cli::commands()) {
        if (c.name == name) return c.run(inv);
    }
    std::fprintf(stderr, "korvenctl: unknown command '%s' (see --help)\n", name.c_str());
    return 2;
}
