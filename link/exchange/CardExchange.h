#pragma once
// One command to the card and its reply over a port's raw read and write,
// for every library that talks to the card: stale bytes are taken first,
// the reply is framed by the one framer, the card's unsolicited lines go
// back to the port for its notification target, and every wait is bounded
// in time, the whole exchange too, however slowly the card drips.
#include <climits>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link/exchange/ReplyFramer.h"

namespace korven {
class IPort;
}

namespace korven::atlink {

struct ExchangeBudget {
    int readWaitMs = 1000;      // the longest silence waited through at a time
    int silentReads = 1;        // that many silences end the exchange
    int overallMs = 10000;      // the whole exchange, however the bytes come
    std::size_t maxReply = 64 * 1024;  // reply bytes kept; more ends it failed
    // Reply lines (the echo and the final result among them) kept; more
    // ends it failed. A list command allows its entries and a few lines,
    // so a reply that never ends fails after that many lines, however
    // slow the line.
    int maxLines = INT_MAX;
    bool promptEnds = false;    // "> " ends the reply (AT+CMGS)
    bool separateUnsolicited = true;  // false: every byte stays in the reply
};

// The deadline of a command whose reply may be up to maxReply bytes: the
// card's wait plus the time those bytes take at the slowest line we
// support (9600 baud, 10 bits a byte), twice over.
int overallForReply(int readWaitMs, std::size_t maxReply);

enum class ExchangeStatus {
    Ok,  // final result OK
    Prompt,  // the send prompt
    Error,  // ERROR, +CME ERROR, +CMS ERROR
    Mismatch,  // the reply holds another command's answer
    NoAnswer,  // silence or the deadline before a final result
    Overflow,  // more than maxReply bytes or maxLines lines without a final result
    Closed,  // the port is not open, closed meanwhile, or a write failed
};

struct ExchangeResult {
    ExchangeStatus status = ExchangeStatus::NoAnswer;
    std::optional<FinalResult> final;
    std::string reply;  // the command's own bytes, unsolicited lines taken out
    bool succeeded() const { return status == ExchangeStatus::Ok || status == ExchangeStatus::Prompt; }
};

// Called after each chunk of the reply with the reply's length so far.
using OnReplyData = std::function<void(std::size_t replyBytes, std::string_view chunk)>;

ExchangeResult exchange(IPort& port, std::string_view command, const ExchangeBudget& budget,
                        const OnReplyData& onData = {});

// Takes what the card sent before a command and hands it to the port's
// notification target; when something was there, goes on until the line
// has been quiet for a moment, so the tail of a late reply goes too.
void drainStale(IPort& port);
// The same, returning the bytes it handed back.
std::string takeStale(IPort& port);

} // namespace korven::atlink
