/*
 * Sends one AT command through the link's exchange and sorts the answer into information lines, a
 * result and an error code. The port is borrowed and checked before each command. mmiPayloads is a
 * second step on a finished Reply, and zero runs are expanded there, not in run.
 */
#include "grouplex/wire/CardChannel.h"

#include <algorithm>

#include "grouplex/wire/AtText.h"
#include "grouplex/wire/MmiCodec.h"
#include "contracts/Port.h"
#include "link/exchange/CardExchange.h"
#include "link/exchange/LineSplitter.h"

namespace korven::mmi {
bool CardChannel::portOpen() const { return port_ && port_->isOpen(); }

Reply CardChannel::run(std::string_view command, std::size_t maxReply, int maxLines) {
    Reply reply;
    if (!portOpen()) return reply;
    std::string line(command);
    const bool mmiCommand = line.rfind("AT##MMI", 0) == 0;
    line += "\r\n";
    // Packing follows the line ending because packZeroRuns copies the last character untouched:
    // eight zeros ending the command still become "xx0008".
    if (mmiCommand && mmiVersion_ != 1) line = packZeroRuns(line);

    atlink::ExchangeBudget budget;
    budget.readWaitMs = idleTimeoutMs_;
    budget.maxReply = std::min(maxReply, kMaxReply);
    budget.maxLines = maxLines;
    budget.overallMs = atlink::overallForReply(idleTimeoutMs_, budget.maxReply);
    const atlink::ExchangeResult result = atlink::exchange(*port_, line, budget);
    // The caller sees FinalResult::None and no lines, even if some text arrived.
    if (!result.final || result.status == atlink::ExchangeStatus::Mismatch) return reply;  // no answer of its own

    for (const std::string_view text : atlink::splitLines(result.reply)) {
        if (atlink::finalResultOf(text)) {
            reply.result = atlink::isSuccess(*result.final) ? FinalResult::Ok : FinalResult::Error;
            const auto colon = text.find(':');
            // ": 22" gives 22, as parseInt trims spaces; text that is no number gives -1.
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
        // A line that would unpack beyond kMaxReply is dropped, so there may be fewer payloads
        // than "MMI" lines.
        if (text) out.emplace_back(*text);
    }
    return out;
}

} // namespace korven::mmi
