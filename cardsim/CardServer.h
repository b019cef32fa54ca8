#pragma once
// korven-cardsim's I/O loop: the pseudo-terminal, the paced output line,
// delayed replies, the control socket, the discovery registry, the state
// file and the signals that end it. The line protocol is CardCore's.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardsim/CardCore.h"
#include "cardsim/CardState.h"
#include "cardsim/ControlProtocol.h"
#include "cardsim/OutputPacer.h"
#include "cardsim/PseudoTerminal.h"

namespace korven::cardsim {

struct ServerOptions {
    std::filesystem::path stateFile;    // empty: defaults, nothing saved
    std::filesystem::path controlPath;  // empty: beside the registry entry
    std::optional<std::string> friendlyName;
    std::optional<std::string> mmiText;
    std::optional<int> baud;
    bool noRegister = false;
};

class CardServer {
public:
    CardServer(ServerOptions options, std::vector<std::unique_ptr<CommandFamily>> families);
    ~CardServer();
    CardServer(const CardServer&) = delete;
    CardServer& operator=(const CardServer&) = delete;

    // Sets everything up and prints the slave path and the control socket
    // on stdout; false with the reason in *why.
    bool start(std::string* why);
    // Serves until quit or SIGTERM/SIGINT/SIGHUP; returns the exit code.
    int run();

private:
    using Clock = std::chrono::steady_clock;
    struct DelayedReply {
        Clock::time_point due;
        std::string bytes;
        bool endless = false;  // bytes start a reply that never ends
    };
    struct LaterOutput {
        Clock::time_point due;
        std::function<std::string()> produce;
    };
    struct Client {
        std::string in;
        std::string out;
    };

    bool plug(std::string* why);
    void unplug();
    bool openControlSocket(std::string* why);
    void readFromHost();
    void collectOutput(Clock::time_point now);
    void releaseDueReplies(Clock::time_point now);
    void releaseLaterOutput(Clock::time_point now);
    void writeToHost(Clock::time_point now);
    void queueForHost(const std::string& bytes);
    void refillEndless(Clock::time_point now);
    void acceptClients();
    void serviceClient(int fd, short events);
    ControlAnswer control(const std::vector<std::string>& words);
    void saveState();

    ServerOptions options_;
    CardCore core_;
    CardSettings settings_;
    nlohmann::json stateDoc_ = nlohmann::json::object();
    PseudoTerminal pty_;
    OutputPacer pacer_;
    std::string wire_;                    // bytes due to the host now, paced
    std::deque<DelayedReply> delayed_;  // replies held back by a delay or drip fault, in order
    std::vector<LaterOutput> later_;  // unsolicited output made when due, in due order
    std::string endless_;  // repeated to the host until it sends again
    Clock::time_point endlessNext_{};
    unsigned long long bytesSent_ = 0;  // to the host, as written to the line
    unsigned long long bytesReceived_ = 0;  // from the host
    // "unplug-at": the card unplugs itself once a counter reaches these.
    std::optional<unsigned long long> unplugAtSent_, unplugAtReceived_;
    std::filesystem::path controlPath_;
    std::filesystem::path registryEntry_;
    int listenFd_ = -1;
    int signalFd_ = -1;
    std::map<int, Client> clients_;
    bool quit_ = false;
};

} // namespace korven::cardsim
