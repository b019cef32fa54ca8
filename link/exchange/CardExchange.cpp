#include "link/exchange/CardExchange.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

#include "contracts/Port.h"
#include "link/exchange/ExchangeWatch.h"
#include "link/exchange/LineSplitter.h"

namespace korven::atlink {
namespace {

using Clock = std::chrono::steady_clock;

// A line quiet this long holds no more of a late reply.
constexpr int kQuietMs = 30;
// The tail of a line cut off is waited for in slices of this.
constexpr int kCutLineSliceMs = 100;
// A card that never stops talking holds a command back no longer than this.
constexpr int kDrainLimitMs = 1000;
// The LF of a final "OK\r" or the blank of a "> " prompt is a byte time
// away at any supported speed.
constexpr int kTrailingByteWaitMs = 20;
constexpr int kChunk = 4096;
constexpr long long kSlowestBytesPerSecond = 9600 / 10;
// Once a reply has begun, it must keep up a tenth of the slowest line we
// support: a card that drips a byte a second is broken, not slow, and no
// read-by-read wait would ever end it.
constexpr long long kFloorBytesPerSecond = kSlowestBytesPerSecond / 10;
constexpr int kFloorGraceMs = 2000;

// The reply that began at first and has brought bytes since is too slow.
bool belowFloor(Clock::time_point first, std::size_t bytes) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - first).count();
    return ms > kFloorGraceMs && static_cast<long long>(bytes) * 1000 < ms * kFloorBytesPerSecond;
}

int millisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, INT_MAX)) : 0;
}

// Line ends and the blank behind a prompt: the tail of the last reply.
bool onlyLineEnds(std::string_view bytes) {
    return bytes.find_first_not_of("\r\n ") == std::string_view::npos;
}

// A line the card is still sending: its tail must not be read as the first
// line of the next reply.
bool endsInsideLine(std::string_view bytes) {
    return !bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n' && bytes.back() != ' ';
}

// Reads on while the bytes behind a reply end before a LF, up to the
// drain's limit: handed back cut, a line's tail would be the first line of
// the next command's reply (a message's PDU taken for its answer), and a
// CR's LF would be dropped by the next drain as a bare line end while the
// dispatcher holds the line for it. (A blank here ends no prompt: the
// prompt was the reply.) A message header's body line and the rest of an
// open USSD text are waited for too. A tail that does not come within a
// slice is the next drain's to wait for.
void finishCutLine(IPort& port, std::string& bytes) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    char buffer[kChunk];
    while ((!bytes.empty() && bytes.back() != '\n') || bodyAwaitedAfter(bytes) != Body::None) {
        const int left = millisLeft(deadline);
        int count = 0;
        if (left == 0 || !port.read(buffer, kChunk, &count, std::min(kCutLineSliceMs, left)) || count <= 0) return;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

void handBack(IPort& port, std::string_view bytes) {
    if (!bytes.empty()) port.handBack(bytes.data(), static_cast<int>(bytes.size()));
}

ExchangeStatus statusOf(FinalResult result) {
    switch (result) {
    case FinalResult::Ok: return ExchangeStatus::Ok;
    case FinalResult::Prompt: return ExchangeStatus::Prompt;
    case FinalResult::Error:
    case FinalResult::CmeError:
    case FinalResult::CmsError: return ExchangeStatus::Error;
    }
    return ExchangeStatus::Error;
}

// Exchanges running on this thread: a watcher pumps timers, and a timer
// that starts a command then would read the outer reply's bytes as its own.
thread_local int tRunningExchanges = 0;

// The port stays the exchange's from its command to its reply's end.
class PortHold {
public:
    explicit PortHold(IPort& port) : port_(port) {
        port_.hold(1);
        ++tRunningExchanges;
    }
    ~PortHold() {
        --tRunningExchanges;
        port_.hold(0);
    }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

private:
    IPort& port_;
};

// Counts the reply's complete, non-empty lines as the reply grows.
class LineCount {
public:
    int update(const std::string& reply) {
        for (; scanned_ < reply.size(); ++scanned_)
            if (lines_.take(reply[scanned_]) == LineSplitter::Byte::LineEnd) ++count_;
        return count_;
    }

private:
    std::size_t scanned_ = 0;
    LineSplitter lines_{1};  // one byte tells a line from a blank
    int count_ = 0;
};

} // namespace

int overallForReply(int readWaitMs, std::size_t maxReply) {
    const long long lineMs = static_cast<long long>(maxReply) * 1000 / kSlowestBytesPerSecond * 2;
    return static_cast<int>(std::min<long long>(std::max(readWaitMs, 0) + lineMs + 1000, INT_MAX));
}

void drainStale(IPort& port) { takeStale(port); }

std::string takeStale(IPort& port) {
    char buffer[kChunk];
    int count = 0;
    if (!port.read(buffer, kChunk, &count, 0) || count <= 0) return {};
    std::string stale(buffer, static_cast<std::size_t>(count));
    if (!onlyLineEnds(stale)) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kDrainLimitMs);
        // A read that brings nothing has waited its time: counted as spent,
        // so a port that answers "nothing" at once ends the drain as soon.
        int waited = 0;
        for (int left = kDrainLimitMs; left > 0; left = std::min(millisLeft(deadline), kDrainLimitMs - waited)) {
            count = 0;
            const bool cut = endsInsideLine(stale);
            const int waitMs = std::min(cut ? kCutLineSliceMs : kQuietMs, left);
            if (!port.read(buffer, kChunk, &count, waitMs)) break;
            if (count <= 0) {
                waited += waitMs;
                if (cut) continue;  // a slow line, not a quiet one
                break;
            }
            stale.append(buffer, static_cast<std::size_t>(count));
        }
    }
    if (onlyLineEnds(stale)) return {};
    handBack(port, stale);
    return stale;
}

ExchangeResult exchange(IPort& port, std::string_view command, const ExchangeBudget& budget,
                        const OnReplyData& onData) {
    ExchangeResult out;
    out.status = ExchangeStatus::Closed;
    if (command.empty() || !port.isOpen() || tRunningExchanges > 0) return out;
    PortHold hold(port);
    const Body owedBody = bodyAwaitedAfter(takeStale(port));
    if (!port.write(command.data(), static_cast<int>(command.size()), 0)) return out;

    ReplyFramer framer(command, {budget.promptEnds, budget.separateUnsolicited, owedBody});
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(budget.overallMs, 0));
    const int readWaitMs = std::max(budget.readWaitMs, 0);
    // A watched exchange waits in slices, so its watcher runs while the card thinks.
    const int sliceMs = exchangesWatched() ? kWatchSliceMs : INT_MAX;
    LineCount lines;
    const auto report = [&] {
        if (exchangesWatched()) reportExchange({framer.size(), lines.update(framer.reply())});
    };
    std::string behind;  // bytes after the final result: not this reply's
    char buffer[kChunk];
    int silences = 0;
    int silentMs = 0;  // of the silence going on
    std::size_t received = 0;
    std::optional<Clock::time_point> firstByte;
    out.status = ExchangeStatus::NoAnswer;
    for (;;) {
        const int left = millisLeft(deadline);
        if (left == 0) break;
        const int waitMs = std::min({readWaitMs - silentMs, left, sliceMs});
        int count = 0;
        if (!port.read(buffer, kChunk, &count, waitMs)) {
            if (!port.isOpen()) out.status = ExchangeStatus::Closed;
            break;
        }
        if (count <= 0) {
            silentMs += waitMs;
            if (silentMs >= readWaitMs) {
                silentMs = 0;
                if (++silences >= std::max(budget.silentReads, 1)) break;
            }
            report();
            continue;
        }
        silentMs = 0;
        const std::string_view chunk(buffer, static_cast<std::size_t>(count));
        if (!firstByte) firstByte = Clock::now();
        received += chunk.size();
        if (const auto end = framer.feed(chunk)) behind.append(chunk.substr(*end));
        if (onData) onData(framer.size(), chunk);
        report();
        if (const auto result = framer.result()) {
            out.status = statusOf(*result);
            break;
        }
        if (framer.size() > budget.maxReply || lines.update(framer.reply()) > budget.maxLines) {
            out.status = ExchangeStatus::Overflow;
            break;
        }
        if (belowFloor(*firstByte, received)) break;  // NoAnswer: the card drips
    }
    out.final = framer.result();
    if (framer.tailMayFollow() != 0 && behind.empty()) {
        int count = 0;
        if (port.read(buffer, kChunk, &count, kTrailingByteWaitMs) && count > 0) {
            const std::string_view next(buffer, static_cast<std::size_t>(count));
            behind.append(next.substr(framer.feed(next).value_or(0)));
        }
    }
    out.reply = framer.reply();
    finishCutLine(port, behind);
    std::string owed = framer.takeUnsolicited();
    owed += behind;
    handBack(port, owed);
    if (framer.mismatched() && out.final) out.status = ExchangeStatus::Mismatch;
    return out;
}

} // namespace korven::atlink
