#pragma once
// An IPort double that answers each written command from a table of
// replies, handed out one chunk per read, so the exchange can be driven
// without a card.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "contracts/Port.h"

namespace korven::sms::test {

class ScriptedPort final : public IPort {
public:
    struct Rule {
        std::string commandPrefix;        // matched against the start of what is written
        std::vector<std::string> chunks;  // one per read
    };

    void answer(std::string prefix, std::vector<std::string> chunks) {
        rules_.push_back({std::move(prefix), std::move(chunks)});
    }
    // Bytes waiting before the next command (seen by the drain).
    void pending(std::string bytes) { queue_.push_back(std::move(bytes)); }
    // The port closes after this many more reads.
    void closeAfterReads(int reads) { closeAfter_ = reads; }

    std::vector<std::string> written;
    int reads = 0;
    int emptyReadsWithTimeout = 0;  // reads that waited (timeout > 1 ms) and got nothing
    bool open_ = true;

    int setLogFile(const char16_t*) override { return 1; }
    int closeLogFile() override { return 1; }
    int open(const PortAttr*) override { return open_ = true, 1; }
    int purge() override {
        queue_.clear();
        return 1;
    }
    int isOpen() override { return open_ ? 1 : 0; }
    int read(char* buffer, int capacity, int* count, int timeoutMs) override {
        ++reads;
        *count = 0;
        if (closeAfter_ >= 0 && closeAfter_-- == 0) open_ = false;
        if (!open_) return 1;
        if (queue_.empty()) {
            if (timeoutMs > 1) ++emptyReadsWithTimeout;
            return 1;
        }
        std::string& chunk = queue_.front();
        const std::size_t n = chunk.size() < static_cast<std::size_t>(capacity) ? chunk.size() : static_cast<std::size_t>(capacity);
        chunk.copy(buffer, n);
        *count = static_cast<int>(n);
        chunk.erase(0, n);
        if (chunk.empty()) queue_.pop_front();
        return 1;
    }
    int write(const char* bytes, int length, int) override {
        written.emplace_back(bytes, static_cast<std::size_t>(length));
        for (const auto& rule : rules_) {
            if (written.back().compare(0, rule.commandPrefix.size(), rule.commandPrefix) == 0) {
                for (const auto& c : rule.chunks) queue_.push_back(c);
                break;
            }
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
    std::vector<Rule> rules_;
    std::deque<std::string> queue_;
    int closeAfter_ = -1;
};

} // namespace korven::sms::test
