#pragma once
// A connected card for the store's korvenctl commands (backup, memo export):
// start-up without windows, discovery and connection as the program does,
// the information services prepared as when the information window opens,
// and the downloads' window stood in for by the console. Defined in
// cli/backup.cpp over cli/CardSession.h.
#include <memory>
#include <string>

#include "store/CardDownloads.h"

namespace korven::cli {

class StoreSession {
public:
    explicit StoreSession(bool json);
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    // Connects; empty on success, else why not.
    std::string open();
    // Valid after a successful open.
    store::CardState& card();
    store::DownloadUi& ui();
    store::CardModules modules();
    // The message boxes the downloads showed, in order (UTF-8).
    const std::vector<std::string>& messages() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace korven::cli
