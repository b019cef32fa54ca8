#pragma once
// SimulatedCard: one korven-cardsim child process for an end-to-end test.
//
//   #include "cardhost/testkit/SimulatedCard.h"
//   using korven::cardsim::testkit::CardOptions;
//   using korven::cardsim::testkit::SimulatedCard;
//
//   CardOptions options;
//   options.state = {{"card", {{"mmiText", "ver2,05"}}}};
//   SimulatedCard card(options);        // or SimulatedCard card; for the defaults
//   ASSERT_TRUE(card.started()) << card.error();
//   // open card.devicePath() with the port component, talk AT ...
//   card.urc("+CSQ: 20,99");            // sends "\r\n+CSQ: 20,99\r\n" now
//   card.ctl({"fail", "AT##MMIREADY?"}); // that command answers ERROR from now on
//   card.unplug();                      // the host's side hangs up
//   card.plug();                        // a new pty; devicePath() changes
//
// Link with korven_cardsim_testkit (it builds korven-cardsim first). The
// program is $KORVEN_TEST_BIN/korven-cardsim (korven_test sets the variable).
//
// Each card gets its own temporary folder (removed by the destructor) with
// the state file, the control socket, the card's stderr and a private runtime
// folder that the child uses as XDG_RUNTIME_DIR: its discovery registry entry
// lives there, so cards of tests running in parallel never see each other.
// A test of port discovery points its own process at it first:
//   setenv("XDG_RUNTIME_DIR", card.runtimeFolder().c_str(), 1);
//
// Control commands (docs/cardsim.md has them all): path, plug, unplug,
// send TEXT, urc TEXT, fail|silent [CMD|*] [N], delay MS [CMD|*] [N], clear,
// baud N, mmi [TEXT], echo, state, save, quit, and each family's own.
// Faults: without CMD they take the next command once; with CMD every command
// line that starts with CMD (case-insensitive) until "clear", or N times.
//
// Not thread-safe; use one object from one thread.
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "cardsim/ControlProtocol.h"

namespace korven::cardsim::testkit {

struct CardOptions {
    // Written as the card's state file. Keys: "card" (friendlyName, mmiText,
    // simMask, baud, echo, ...) and each command family's own; see docs/cardsim.md.
    nlohmann::json state = nlohmann::json::object();
    // Output pacing in baud (10 bits a byte). Tests default to unpaced; use
    // 115200 to see replies arrive in pieces as on a real line.
    int baud = 0;
    bool registerForDiscovery = true;
    std::string friendlyName;  // empty: the state's or "QlxModem AT Port"
    std::vector<std::string> extraArgs;
    int startTimeoutMs = 5000;
};

class SimulatedCard {
public:
    explicit SimulatedCard(CardOptions options = {});
    ~SimulatedCard();  // kills the child (SIGKILL), waits for it, removes the folder
    SimulatedCard(const SimulatedCard&) = delete;
    SimulatedCard& operator=(const SimulatedCard&) = delete;

    bool started() const { return pid_ > 0 && error_.empty(); }
    // Why the start or the last failed call did not work (with the card's stderr).
    const std::string& error() const { return error_; }

    const std::string& devicePath() const { return devicePath_; }  // "" while unplugged
    const std::string& controlSocket() const { return controlSocket_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path stateFile() const { return folder_ / "state.json"; }
    std::filesystem::path runtimeFolder() const { return folder_ / "runtime"; }
    pid_t pid() const { return pid_; }

    // Any control command; see the list above.
    ControlAnswer ctl(const std::vector<std::string>& words, int timeoutMs = 5000);
    // Unsolicited bytes exactly as given (no framing added).
    bool send(const std::string& bytes);
    // One unsolicited result line, framed "\r\n...\r\n".
    bool urc(const std::string& line);
    bool unplug();
    bool plug();  // updates devicePath()
    // The card's whole state document as it would save it now.
    nlohmann::json state();
    // What the card wrote on stderr so far.
    std::string stderrText() const;

    // SIGTERM, then wait (SIGKILL after 5 s). Returns the exit code, or -1
    // when it was killed or had already been stopped.
    int stop();

    static std::filesystem::path programPath();

private:
    bool spawn(const CardOptions& options);
    bool readStartLines(int timeoutMs);

    std::filesystem::path folder_;
    std::string devicePath_;
    std::string controlSocket_;
    std::string error_;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
};

}  // namespace korven::cardsim::testkit
