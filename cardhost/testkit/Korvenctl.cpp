#include "cardhost/testkit/Korvenctl.h"

#include "cardhost/testkit/ProgramRun.h"

namespace korven::cardsim::testkit {

KorvenctlRun korvenctl(const SimulatedCard& card, const std::vector<std::string>& args) {
    std::vector<std::string> all{"--json"};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = runProgram(korvenctlPath(), all, {{"XDG_RUNTIME_DIR=" + card.runtimeFolder().string()}});
    return {run.exitCode, run.out, run.err, nlohmann::json::parse(run.out, nullptr, false)};
}

}  // namespace korven::cardsim::testkit
