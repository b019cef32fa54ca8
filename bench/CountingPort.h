#pragma once
// A port that counts the bytes passing through the real one, for the
// benches that weigh a read against the wire time of what it moved.
#include <string>

#include "contracts/Port.h"

namespace korven::bench {

class CountingPort final : public IPort {
public:
    explicit CountingPort(IPort* inner) : inner_(inner) {}
    long long sent = 0, received = 0;

    long long total() const { return sent + received; }
    void reset() { sent = received = 0; }

    int setLogFile(const char16_t* p) override { return inner_->setLogFile(p); }
    int closeLogFile() override { return inner_->closeLogFile(); }
    int open(const PortAttr* a) override { return inner_->open(a); }
    int purge() override { return inner_->purge(); }
    int isOpen() override { return inner_->isOpen(); }
    int read(char* b, int c, int* n, int t) override {
        const int ok = inner_->read(b, c, n, t);
        if (ok && n) received += *n;
        return ok;
    }
    int write(const char* b, int n, int f) override {
        sent += n;
        return inner_->write(b, n, f);
    }
    const char* sendCommand(const char* l, int t, int r) override { return inner_->sendCommand(l, t, r); }
    int setNotification(platform::MessageTarget* w, int a, int b, unsigned m) override {
        return inner_->setNotification(w, a, b, m);
    }
    int stopNotification() override { return inner_->stopNotification(); }
    int close() override { return inner_->close(); }
    void release() override {}
    int handBack(const char* b, int n) override { return inner_->handBack(b, n); }

private:
    IPort* inner_;
};

// The real port opened on the device at path; null when it cannot be.
inline IPort* openRealPort(const std::string& path, int baud) {
    IPort* port = nullptr;
    if (!CreatePort(&port, 1)) return nullptr;
    PortAttr attr{};
    for (std::size_t i = 0; i < path.size() && i + 1 < std::size(attr.ComName); ++i)
        attr.ComName[i] = static_cast<char16_t>(static_cast<unsigned char>(path[i]));
    attr.BaudRate = baud;
    if (port->open(&attr)) return port;
    port->release();
    return nullptr;
}

}  // namespace korven::bench
