#pragma once
// One command to the card and its reply, as the group commands need it:
// written zero-run packed for handshake versions other than 1, and
// answered when the reply carries "MMI" and "OK". The card link's exchange
// frames the reply.
#include <string>
#include <string_view>

namespace korven {
class IPort;
}

namespace korven::groups {

struct ExchangeSettings {
    int retryTimes = 10;          // Timeout.ini [MMIPBG] RetryTimes
    int readOneTimeoutMs = 1000;  // Timeout.ini [MMIPBG] ReadOneTimeout
};

inline constexpr std::size_t kReplyBufferSize = 512;

enum class ReplyVerdict { Pending, Success, Failure };

struct ReplyCheck {
    ReplyVerdict verdict = ReplyVerdict::Pending;
    std::string payload;  // hex text right behind "MMI" (Success only)
};

// The command as it goes on the wire.
std::string wireCommand(std::string_view command, int mmiVersion);

// Judges the reply collected so far. "MMI" counts only at the start of a
// line, so an echoed "AT##MMI60" is not taken for the answer.
ReplyCheck checkReply(std::string_view reply, int mmiVersion);

// Runs one exchange; payload gets the hex text behind "MMI" on success.
bool exchange(IPort* port, const ExchangeSettings& settings, int mmiVersion, std::string_view command,
              std::string& payload);

} // namespace korven::groups
