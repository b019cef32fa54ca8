#pragma once
// A bare host for the card's pseudo-terminal: raw mode, write, read until a
// text shows up. Kept apart from the port component on purpose: these tests
// check the card, not the component.
#include <chrono>
#include <string>

namespace korven::cardsim::test {

class LineClient {
public:
    explicit LineClient(const std::string& device);
    ~LineClient();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void write(const std::string& bytes);
    // Reads until `until` is in the received text (or the time is up);
    // returns everything received. *reads counts the read calls with data.
    std::string readUntil(const std::string& until, std::chrono::milliseconds limit = std::chrono::seconds(3),
                          int* reads = nullptr);
    // True when the line hangs up within the time.
    bool waitHangUp(std::chrono::milliseconds limit = std::chrono::seconds(3));

private:
    int fd_ = -1;
};

} // namespace korven::cardsim::test
