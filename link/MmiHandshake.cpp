/*
 * Sends one command at a time to the card and reduces its reply to 1 or 0, keeping the version
 * from a ready reply in state_.
 */
#include "link/MmiHandshake.h"

#include "contracts/Port.h"
#include "link/exchange/CardExchange.h"

namespace korven::link {

int CMmiHandshake::exchange(const char* line) {
    if (!port_ || !line || !port_->isOpen()) return 0;
    // Time, not a count of reads: a slow line brings the answer a few bytes
    // per read.
    atlink::ExchangeBudget budget;
    budget.readWaitMs = kReadTimeoutMs;
    budget.silentReads = kReads;
    budget.overallMs = kReads * kReadTimeoutMs;
    budget.maxReply = kReplyBuffer - 1;
    const atlink::ExchangeResult result = atlink::exchange(*port_, line, budget);
    if (result.status == atlink::ExchangeStatus::Overflow) return 0;
    // The reply text decides, not the exchange status, except for an overflow, which fails
    // beforehand. A ready reply with an invalid version also counts as failure.
    switch (scanMmiReply(result.reply)) {
    case MmiScan::MmiReady: return parseMmiVersion(result.reply, state_) == MmiVersionParse::Invalid ? 0 : 1;
    case MmiScan::Ok: return 1;
    case MmiScan::Error:
    case MmiScan::Incomplete: return 0;
    }
    return 0;
}

int CMmiHandshake::checkReady() {
    if (!port_ || !port_->isOpen()) return 0;
    return exchange("AT##MMIREADY?\r\n");
}

// Stops at the first command that fails. ATE0 turns the command echo off before the readiness
// query.
int CMmiHandshake::reinitialise() {
    if (!exchange("AT+SIND=0\r\n")) return 0;
    if (!exchange("ATE0\r\n")) return 0;
    return checkReady();
}

} // namespace korven::link
