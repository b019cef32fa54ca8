#pragma once
// A scripted port: open results, reply chunks per read, and a record of
// every call, so the handshake and the connection run without a card.
#include <deque>
#include <string>
#include <vector>

#include "contracts/Port.h"

namespace korven::link::test {

class FakePort final : public IPort {
public:
    // Each open() takes the next result; when none is left, opens succeed.
    std::deque<bool> openResults;
    // Each read() takes the next chunk; an empty chunk, or none left, is a
    // read that timed out with nothing.
    std::deque<std::string> chunks;
    // Replies to whatever line is written: line -> chunks for the reads.
    std::vector<std::pair<std::string, std::vector<std::string>>> replies;

    std::vector<std::string> calls;  // "open /dev/x 9600", "purge", "write AT\r\n", "close", ...
    std::vector<std::string> written;
    int opens = 0;
    int reads = 0;
    std::vector<int> waits;  // each read's time-out
    int held = 0;  // holds not yet released
    bool opened = false;

    int setLogFile(const char16_t*) override { return 1; }
    int closeLogFile() override { return 1; }
    int open(const PortAttr* attr) override {
        ++opens;
        std::string name;
        for (const char16_t* c = attr->ComName; *c; ++c) name += static_cast<char>(*c);
        calls.push_back("open " + name + " " + std::to_string(attr->BaudRate));
        bool ok = true;
        if (!openResults.empty()) {
            ok = openResults.front();
            openResults.pop_front();
        }
        opened = ok;
        return ok;
    }
    int purge() override {
        calls.push_back("purge");
        return 1;
    }
    int isOpen() override { return opened; }
    int read(char* buffer, int capacity, int* count, int timeoutMs) override {
        ++reads;
        waits.push_back(timeoutMs);
        *count = 0;
        if (chunks.empty()) return 1;
        std::string chunk = chunks.front();
        chunks.pop_front();
        const int n = static_cast<int>(chunk.size()) < capacity ? static_cast<int>(chunk.size()) : capacity;
        chunk.copy(buffer, static_cast<std::size_t>(n));
        *count = n;
        return 1;
    }
    int write(const char* bytes, int length, int) override {
        std::string line(bytes, static_cast<std::size_t>(length));
        calls.push_back("write " + line);
        written.push_back(line);
        for (const auto& [expected, reply] : replies)
            if (expected == line) chunks.insert(chunks.end(), reply.begin(), reply.end());
        return 1;
    }
    const char* sendCommand(const char*, int, int) override { return nullptr; }
    int setNotification(platform::MessageTarget*, int, int, unsigned message) override {
        calls.push_back("notify " + std::to_string(message));
        return 1;
    }
    int stopNotification() override {
        calls.push_back("stop");
        return 1;
    }
    int close() override {
        calls.push_back("close");
        opened = false;
        return 1;
    }
    void release() override {}
    int hold(int on) override {
        held += on ? 1 : -1;
        return 1;
    }
    int handBack(const char* bytes, int length) override {
        handedBack.append(bytes, static_cast<std::size_t>(length));
        return 1;
    }
    std::string handedBack;  // what the exchanges gave back for the notification target
};

} // namespace korven::link::test
