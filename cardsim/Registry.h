#pragma once
// Discovery registry of simulated cards. Each running korven-cardsim owns one
// JSON file in <runtime folder>/korven-cardsim/ while its card is plugged:
//   {"device": "/dev/pts/4", "friendlyName": "QlxModem AT Port", "pid": 4242,
//    "control": "/run/user/1000/korven-cardsim/4242.sock"}
// Port discovery reads them with readSimulatedCards(). The folder is private
// (0700, owned by the user), so another user cannot plant a "QlxModem" port.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korven::cardsim {

struct SimulatedCardEntry {
    std::string device;        // slave side of the pseudo-terminal
    std::string friendlyName;  // what discovery shows and matches
    int pid = 0;               // owner process; entries of dead processes are skipped
    std::string control;       // control socket of that card, may be empty
};

// <runtime>/korven-cardsim (runtime: korven::platform::runtimeFolder()),
// created 0700; nullopt (with the reason in *why) when either is not a
// directory of the user closed to group and others.
std::optional<std::filesystem::path> registryFolder(std::string* why = nullptr);

// Every live entry, sorted by file name (stable order for discovery). Files
// that are not regular, not owned by the user, or not valid entries are
// skipped; *skipped (when given) receives one line per skipped file.
std::vector<SimulatedCardEntry> readSimulatedCards(std::vector<std::string>* skipped = nullptr);

// Writes an entry file (atomically, mode 0600); returns its path.
std::optional<std::filesystem::path> registerSimulatedCard(const SimulatedCardEntry& entry, std::string* why = nullptr);
void unregisterSimulatedCard(const std::filesystem::path& entryFile);

// Pure helpers, exposed for tests.
std::optional<SimulatedCardEntry> parseRegistryEntry(const std::string& text);
std::string formatRegistryEntry(const SimulatedCardEntry& entry);

} // namespace korven::cardsim
