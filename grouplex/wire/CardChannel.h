#pragma once
// One AT command and its whole reply over the port, as the phonebook and
// memo components use it, cut into its information lines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korven {
class IPort;
}

namespace korven::mmi {

enum class FinalResult { None, Ok, Error };

struct Reply {
    FinalResult result = FinalResult::None;  // None: no final result (silence, hang-up, overflow)
    int errorCode = -1;
    std::vector<std::string> lines;  // information lines before the final result, "\r" removed

    bool ok() const { return result == FinalResult::Ok; }
};

class CardChannel {
public:
    static constexpr int kDefaultIdleTimeoutMs = 3000;
    // A reply of one short answer; reads of many records say their own.
    static constexpr std::size_t kDefaultMaxReply = 16 * 1024;
    static constexpr std::size_t kMaxReply = 4 * 1024 * 1024;
    // The echo, the answer and the final result, with a margin.
    static constexpr int kDefaultMaxLines = 16;
    // Lines around the records of a list: the echo, the final result and a margin.
    static constexpr int kListFramingLines = 8;

    explicit CardChannel(int idleTimeoutMs = kDefaultIdleTimeoutMs) : idleTimeoutMs_(idleTimeoutMs) {}

    void setPort(IPort* port) { port_ = port; }
    bool portOpen() const;
    // Handshake version: AT##MMI commands are zero-run packed unless it is 1.
    void setMmiVersion(int version) { mmiVersion_ = version; }
    int mmiVersion() const { return mmiVersion_; }

    // Sends command + "\r\n" through the card link's exchange: the card's
    // unsolicited lines go back to the port, and the reply ends by its
    // final result, after idleTimeoutMs of silence, past maxReply bytes, or
    // at the deadline those bytes allow, or past maxLines lines (a list of
    // n records allows n + kListFramingLines). Lines starting "MMI" are
    // unpacked.
    Reply run(std::string_view command, std::size_t maxReply = kDefaultMaxReply, int maxLines = kDefaultMaxLines);

private:
    IPort* port_ = nullptr;
    int mmiVersion_ = 1;
    int idleTimeoutMs_;
};

// The hex payloads of the reply's "MMI" lines, in order.
std::vector<std::string> mmiPayloads(const Reply& reply);

} // namespace korven::mmi
