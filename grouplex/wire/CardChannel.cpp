#include "grouplex/wire/CardChannel.h"

#include <algorithm>

#include "grouplex/wire/AtText.h"
#include "grouplex/wire/MmiCodec.h"
#include "contracts/Port.h"
#include "link/exchange/CardExchange.h"

namespace korven::mmi {
bool CardChannel::portOpen() const { return port_ && port_->isOpen(); }

Reply CardChannel::run(std::string_view command, std::size_t maxReply) {
    Reply reply;
    if (!portOpen()) return reply;
    std::string line(command);
    const bool mmiCommand = line.rfind("AT##MMI", 0) == 0;
    line += "\r\n";
    if (mmiCommand && mmiVersion_ != 1) line = packZeroRuns(line);

    atlink::ExchangeBudget budget;
    budget.readWaitMs = idleTimeoutMs_;
    budget.maxReply = std::min(maxReply, kMaxReply);
    budget.overallMs = atlink::overallForReply(idleTimeoutMs_, budget.maxReply);
    const atlink::ExchangeResult result = atlink::exchange(*port_, line, budget);
    if (!result.final || result.status == atlink::ExchangeStatus::Mismatch) return reply;  // no answer of its own

    std::string_view rest = result.reply;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (text.empty()) continue;
        if (atlink::finalResultOf(text)) {
            reply.result = atlink::isSuccess(*result.final) ? FinalResult::Ok : FinalResult::Error;
            const auto colon = text.find(':');
            if (colon != std::string_view::npos) reply.errorCode = parseInt(text.substr(colon + 1)).value_or(-1);
            break;
        }
        reply.lines.emplace_back(text);
    }
    return reply;
}

std::vector<std::string> mmiPayloads(const Reply& reply) {
    std::vector<std::string> out;
    for (const auto& line : reply.lines) {
        if (line.rfind("MMI", 0) != 0) continue;
        // Hex payloads never hold an "x", so unpacking is safe whatever the version.
        auto text = unpackZeroRuns(std::string_view(line).substr(3), CardChannel::kMaxReply);
        if (text) out.emplace_back(*text);
    }
    return out;
}

} // namespace korven::mmi
