#pragma once
// An IPort double for the card libraries' tests: each written line is
// answered by a scripted handler, delivered in the chunks it returns.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "contracts/Port.h"

namespace korven::testing {

class ScriptedPort final : public IPort {
public:
    // Called with the line as written; returns the reply chunks, one read each.
    using Responder = std::function<std::vector<std::string>(const std::string& line)>;

    explicit ScriptedPort(Responder responder) : responder_(std::move(responder)) {}

    std::vector<std::string> written;  // every write, in order
    bool open_ = true;
    // Once this many writes happened, the port hangs up (0 = never).
    std::size_t hangUpAfterWrites = 0;

    int setLogFile(const char16_t*) override { return 1; }
    int closeLogFile() override { return 1; }
    int open(const PortAttr*) override { return open_ = true; }
    int purge() override {
        pending_.clear();
        return 1;
    }
    int isOpen() override { return open_; }
    int read(char* buffer, int capacity, int* count, int) override {
        *count = 0;
        if (!open_) return 0;
        if (pending_.empty()) {
            if (hangUp_) open_ = false;
            return hangUp_ ? 0 : 1;
        }
        std::string& chunk = pending_.front();
        const std::size_t n = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(capacity));
        chunk.copy(buffer, n);
        chunk.erase(0, n);
        if (chunk.empty()) pending_.pop_front();
        *count = static_cast<int>(n);
        return 1;
    }
    int write(const char* bytes, int length, int) override {
        if (!open_) return 0;
        written.emplace_back(bytes, static_cast<std::size_t>(length));
        for (auto& chunk : responder_(written.back())) pending_.push_back(std::move(chunk));
        if (hangUpAfterWrites && written.size() >= hangUpAfterWrites) {
            // Unread data is lost at hang-up, as on a pty; keep a partial reply.
            if (!pending_.empty()) pending_.resize(1);
            hangUp_ = true;
        }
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
    Responder responder_;
    std::deque<std::string> pending_;
    bool hangUp_ = false;
};

} // namespace korven::testing
