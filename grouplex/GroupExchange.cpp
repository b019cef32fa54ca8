#include "grouplex/GroupExchange.h"

#include <optional>

#include "grouplex/wire/MmiCodec.h"
#include "contracts/Port.h"
#include "link/exchange/CardExchange.h"
#include "link/exchange/LineSplitter.h"
#include "link/exchange/ResultKinds.h"

namespace korven::groups {
namespace {

// An unpacked reply may be larger than the buffer it came in, but not
// without bound.
constexpr std::size_t kMaxUnpackedReply = 4 * kReplyBufferSize;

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
    // The payload is the line that starts with MMI; OK behind it ends the reply.
    std::optional<std::string_view> payload;
    for (std::size_t at = atlink::skipLineBreaks(reply, 0); at < reply.size(); at = atlink::skipLineBreaks(reply, at)) {
        const atlink::TextLine line = atlink::lineAt(reply, at);
        at = line.end;
        if (!payload && line.content.starts_with("MMI")) {
            payload = line.content.substr(3);
            continue;
        }
        const auto final = line.whole ? atlink::finalResultOf(line.content) : std::nullopt;
        if (!final) continue;
        if (*final == atlink::FinalResult::Ok && payload)
            return {ReplyVerdict::Success, std::string(mmi::hexPrefix(*payload))};
        if (*final != atlink::FinalResult::Ok) return {ReplyVerdict::Failure, {}};
    }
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
