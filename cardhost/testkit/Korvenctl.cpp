/*
 * Runs korvenctl with the card's runtime and data folders in its environment, so that it works on
 * this card's registry and archive instead of the user's.
 */
#include "cardhost/testkit/Korvenctl.h"

namespace korven::cardsim::testkit {

std::filesystem::path archiveHome(const SimulatedCard& card) { return card.folder() / "data"; }

KorvenctlRun korvenctl(const SimulatedCard& card, const std::vector<std::string>& args) {
    std::vector<std::string> all{"--json"};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = runProgram(
        korvenctlPath(), all,
        {{"XDG_RUNTIME_DIR=" + card.runtimeFolder().string(), "XDG_DATA_HOME=" + archiveHome(card).string()}});
    // With exceptions off, output that is not JSON becomes a discarded value, so the caller still
    // gets the exit code and both streams.
    return {run.exitCode, run.out, run.err, nlohmann::json::parse(run.out, nullptr, false)};
}

ProgramRun korvenctlText(const SimulatedCard& card, const std::vector<std::string>& args) {
    return runProgram(korvenctlPath(), args,
                      {{"XDG_RUNTIME_DIR=" + card.runtimeFolder().string(),
                        "XDG_DATA_HOME=" + archiveHome(card).string(), "LANG=C"}});
}

}  // namespace korven::cardsim::testkit
