#include "cardhost/testkit/Korvenctl.h"

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>

namespace korven::cardsim::testkit {

KorvenctlRun korvenctl(const SimulatedCard& card, const std::string& args) {
    const char* bin = std::getenv("KORVEN_TEST_BIN");
    const std::string command = "XDG_RUNTIME_DIR='" + card.runtimeFolder().string() + "' '" +
                                std::string(bin ? bin : ".") + "/korvenctl' --json " + args + " 2>/dev/null";
    KorvenctlRun run;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.report = nlohmann::json::parse(run.out, nullptr, false);
    return run;
}

}  // namespace korven::cardsim::testkit
