#pragma once
// korvenctl as a user runs it, for the tests that set a hostile or unplugged
// card against every command: a private copy of the program folder (its own
// Timeout.ini), a child with a hard time limit, and what the child used.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korven::cardsim::test {

struct CtlResult {
    int exitCode = -1;  // -1 when it did not exit by itself
    int signal = 0;  // the signal that ended it, 0 if none
    bool killed = false;  // ran past the hard limit and was killed
    std::string out, err;
    std::chrono::milliseconds elapsed{0};
    long maxRssKb = 0;  // peak resident memory of the child
};

// $KORVEN_TEST_BIN mirrored into a temporary folder with korvenctl copied
// (it finds its Timeout.ini and KORVEN.ini beside its own file) and every
// other file linked. Removed at destruction.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& timeoutIni);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

    // Runs korvenctl ARGS with XDG_RUNTIME_DIR=runtime; killed (SIGKILL) at limit.
    CtlResult run(const std::vector<std::string>& args, const std::filesystem::path& runtime,
                  std::chrono::milliseconds limit) const;

private:
    std::filesystem::path path_;
};

// The records a card keeps (contacts, groups, memos, messages) as one text
// each, without what reading them may change (a message's read flag).
std::multiset<std::string> cardRecords(const nlohmann::json& state);

// What a command that failed part-way may leave: every record is one the
// card had before or one the complete command leaves, and every record both
// keep is still there. Empty when that holds; else the records at fault.
std::string partialChangeFault(const std::multiset<std::string>& before, const std::multiset<std::string>& complete,
                               const std::multiset<std::string>& after);

// The demo card's contents (scripts/demo-state.json), unpaced.
nlohmann::json demoCardState();

// Each run gets a new pseudo-terminal: its number is not part of an answer.
std::string withoutPtyNumber(const std::string& out);

}  // namespace korven::cardsim::test
