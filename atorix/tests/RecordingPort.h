#pragma once
// An IPort double that records every call in order into a shared journal,
// so tests can check which port got what and in which order.
#include <string>
#include <vector>

#include "contracts/Port.h"

namespace korven::atorix::test {

struct PortCall {
    std::string port;  // name of the port that was called
    std::string op;    // "send", "notify", "stop"
    std::string line;
    int timeoutMs = 0;
    int raw = 0;
    unsigned message = 0;
};

class RecordingPort final : public IPort {
public:
    RecordingPort(std::string name, std::vector<PortCall>& journal) : m_name(std::move(name)), m_journal(journal) {}

    const char* reply = nullptr;  // what sendCommand returns

    int setLogFile(const char16_t*) override { return 1; }
    int closeLogFile() override { return 1; }
    int open(const PortAttr*) override { return 1; }
    int purge() override { return 1; }
    int isOpen() override { return 1; }
    int read(char*, int, int* count, int) override { return *count = 0, 1; }
    int write(const char*, int, int) override { return 1; }
    const char* sendCommand(const char* line, int timeoutMs, int raw) override {
        m_journal.push_back({m_name, "send", line, timeoutMs, raw, 0});
        return reply;
    }
    int setNotification(platform::MessageTarget*, int, int, unsigned message) override {
        m_journal.push_back({m_name, "notify", {}, 0, 0, message});
        return 1;
    }
    int stopNotification() override {
        m_journal.push_back({m_name, "stop", {}, 0, 0, 0});
        return 1;
    }
    int close() override { return 1; }
    void release() override { m_journal.push_back({m_name, "release", {}, 0, 0, 0}); }
    int handBack(const char*, int) override { return 1; }

private:
    std::string m_name;
    std::vector<PortCall>& m_journal;
};

} // namespace korven::atorix::test
