#include "grouplex/GroupExchange.h"

#include <optional>

#include "grouplex/wire/MmiCodec.h"
#include "contracts/Port.h"
#include "link/exchange/CardExchange.h"

namespace korven::groups {
namespace {

// An unpacked reply may be larger than the buffer it came in, but not
// without bound.
constexpr std::size_t kMaxUnpackedReply = 4 * kReplyBufferSize;

std::size_t findAtLineStart(std::string_view text, std::string_view what) {
    for (std::size_t pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + 1)) {
        if (pos == 0 || text[pos - 1] == '\n') return pos;
    }
    return std::string_view::npos;
}

} // namespace

std::string wireCommand(std::string_view command, int mmiVersion) {
    return mmiVersion == 1 ? std::string(command) : mmi::packZeroRuns(command);
}

ReplyCheck checkReply(std::string_view reply, int mmiVersion) {
    std::string unpacked;
    if (mmiVersion != 1) {
        auto text = mmi::unpackZeroRuns(reply, kMaxUnpackedReply);
        if (!text) return {ReplyVerdict::Failure, {}};
        unpacked = std::move(*text);
        reply = unpacked;
    }
    const std::size_t mmi = findAtLineStart(reply, "MMI");
    if (mmi != std::string_view::npos && reply.find("OK\r\n", mmi) != std::string_view::npos)
        return {ReplyVerdict::Success, std::string(mmi::hexPrefix(reply.substr(mmi + 3)))};
    if (reply.find("ERROR\r\n") != std::string_view::npos || reply.find("+CME ERROR:") != std::string_view::npos)
        return {ReplyVerdict::Failure, {}};
    return {ReplyVerdict::Pending, {}};
}

bool exchange(IPort* port, const ExchangeSettings& settings, int mmiVersion, std::string_view command,
              std::string& payload) {
    if (!port || !port->isOpen()) return false;
    atlink::ExchangeBudget budget;
    budget.readWaitMs = settings.readOneTimeoutMs;
    budget.silentReads = settings.retryTimes;
    // The last byte of the buffer stays free, as for a zero-terminated reply.
    budget.maxReply = kReplyBufferSize - 1;
    budget.overallMs = atlink::overallForReply(settings.readOneTimeoutMs, budget.maxReply);
    const atlink::ExchangeResult result = atlink::exchange(*port, wireCommand(command, mmiVersion), budget);
    if (!result.final) return false;
    ReplyCheck check = checkReply(result.reply, mmiVersion);
    if (check.verdict != ReplyVerdict::Success) return false;
    payload = std::move(check.payload);
    return true;
}

} // namespace korven::groups
