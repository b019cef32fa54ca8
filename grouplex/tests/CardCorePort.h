#pragma once
// An IPort wired straight to the simulated card's line protocol, in process:
// what the library writes goes to the card's families, what the card answers
// comes back in reads of at most chunkSize bytes. Lets the card libraries be
// tested against the real command families without a pseudo-terminal.
#include <algorithm>
#include <string>

#include "cardsim/CardCore.h"
#include "cardsim/CardState.h"
#include "cardsim/families/AllFamilies.h"
#include "contracts/Port.h"

namespace korven::testing {

class CardCorePort final : public IPort {
public:
    explicit CardCorePort(const nlohmann::json& state, bool echo = true) : core_(cardsim::makeFamilies()) {
        core_.loadFamilies(state);
        if (state.contains("card") && state["card"].contains("mmiText"))
            cardsim::setMmiText(core_.context(), state["card"]["mmiText"].get<std::string>());
        core_.powerUp(echo);
    }

    cardsim::CardCore& core() { return core_; }
    nlohmann::json state() const {
        nlohmann::json doc = nlohmann::json::object();
        core_.saveFamilies(doc);
        return doc;
    }

    std::size_t chunkSize = 64;
    std::vector<std::string> written;
    // The card goes away after this many more bytes of output (-1: never).
    long unplugAfterBytes = -1;
    // Arms unplugAfterBytes = unplugBytes when a line starting so is written.
    std::string unplugOnCommand;
    long unplugBytes = 0;

    void plugBackIn() {
        open_ = true;
        unplugAfterBytes = -1;
        unplugOnCommand.clear();
        output_.clear();
        core_.powerUp(true);
    }

    int setLogFile(const char16_t*) override { return 1; }
    int closeLogFile() override { return 1; }
    int open(const PortAttr*) override { return open_ = true; }
    int purge() override {
        collect();
        output_.clear();
        return 1;
    }
    int isOpen() override { return open_; }
    int read(char* buffer, int capacity, int* count, int) override {
        *count = 0;
        if (!open_) return 0;
        collect();
        std::size_t n = std::min({output_.size(), chunkSize, static_cast<std::size_t>(capacity)});
        if (unplugAfterBytes >= 0) {
            if (unplugAfterBytes == 0) {
                open_ = false;
                return 0;
            }
            n = std::min(n, static_cast<std::size_t>(unplugAfterBytes));
            unplugAfterBytes -= static_cast<long>(n);
        }
        output_.copy(buffer, n);
        output_.erase(0, n);
        *count = static_cast<int>(n);
        return 1;
    }
    int write(const char* bytes, int length, int) override {
        if (!open_) return 0;
        written.emplace_back(bytes, static_cast<std::size_t>(length));
        if (!unplugOnCommand.empty() && written.back().rfind(unplugOnCommand, 0) == 0) {
            collect();
            output_.clear();  // what came before was read already
            unplugAfterBytes = unplugBytes;
        }
        core_.receive(written.back());
        return 1;
    }
    const char* sendCommand(const char*, int, int) override { return nullptr; }
    int setNotification(platform::MessageTarget*, int, int, unsigned) override { return 1; }
    int stopNotification() override { return 1; }
    int close() override { return open_ = false, 1; }
    void release() override {}
    int handBack(const char* bytes, int length) override {
        handedBack.append(bytes, static_cast<std::size_t>(length));
        return 1;
    }
    std::string handedBack;  // what the exchanges gave back for the notification target

private:
    void collect() {
        for (auto& e : core_.takeOutput()) output_ += e.bytes;
    }

    cardsim::CardCore core_;
    std::string output_;
    bool open_ = true;
};

} // namespace korven::testing
