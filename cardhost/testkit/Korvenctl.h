#pragma once
// korvenctl as a user runs it in a second terminal beside a simulated card:
// discovery reads the card's own runtime folder, the output is JSON.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cardhost/testkit/ProgramRun.h"
#include "cardhost/testkit/SimulatedCard.h"

namespace korven::cardsim::testkit {

struct KorvenctlRun {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string out;  // standard output
    std::string err;  // standard error
    nlohmann::json report;  // out parsed, or discarded when it is not JSON
};

// The XDG_DATA_HOME korvenctl runs with beside this card: its message
// archive is archiveHome(card)/korven/archive.sqlite, one per card.
std::filesystem::path archiveHome(const SimulatedCard& card);

// Runs $KORVEN_TEST_BIN/korvenctl --json ARGS (no shell between).
KorvenctlRun korvenctl(const SimulatedCard& card, const std::vector<std::string>& args);

// Runs $KORVEN_TEST_BIN/korvenctl ARGS as they are (text unless they hold
// --json) beside the card, with its archive, in LANG=C.
ProgramRun korvenctlText(const SimulatedCard& card, const std::vector<std::string>& args);

}  // namespace korven::cardsim::testkit
