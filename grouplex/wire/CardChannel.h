#pragma once
// One AT command and its whole reply over the port's raw read and write, as
// the phonebook and memo components use it: the reply is collected until a
// final result line, however long it is, as long as the card keeps talking.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korven {
class IPort;
}

namespace korven::mmi {

enum class FinalResult { None, Ok, Error };

struct FinalLine {
    FinalResult result = FinalResult::None;
    int code = -1;  // the number of +CME ERROR / +CMS ERROR, else -1
};

// One table of the lines that end a reply.
FinalLine finalResultOf(std::string_view line);

struct Reply {
    FinalResult result = FinalResult::None;  // None: no final result (silence, hang-up, overflow)
    int errorCode = -1;
    std::vector<std::string> lines;  // information lines before the final result, "\r" removed

    bool ok() const { return result == FinalResult::Ok; }
};

class CardChannel {
public:
    static constexpr int kDefaultIdleTimeoutMs = 3000;
    static constexpr std::size_t kMaxReply = 4 * 1024 * 1024;

    explicit CardChannel(int idleTimeoutMs = kDefaultIdleTimeoutMs) : idleTimeoutMs_(idleTimeoutMs) {}

    void setPort(IPort* port) { port_ = port; }
    bool portOpen() const;
    // Handshake version: AT##MMI commands are zero-run packed unless it is 1.
    void setMmiVersion(int version) { mmiVersion_ = version; }
    int mmiVersion() const { return mmiVersion_; }

    // Sends command + "\r\n". Lines starting "MMI" in the reply are unpacked.
    Reply run(std::string_view command);

private:
    IPort* port_ = nullptr;
    int mmiVersion_ = 1;
    int idleTimeoutMs_;
};

// The hex payloads of the reply's "MMI" lines, in order.
std::vector<std::string> mmiPayloads(const Reply& reply);

} // namespace korven::mmi
