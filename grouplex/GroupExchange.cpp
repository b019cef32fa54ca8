#include "grouplex/GroupExchange.h"

#include <algorithm>
#include <array>
#include <optional>

#include "grouplex/wire/MmiCodec.h"
#include "link/Port.h"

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
    std::array<char, kReplyBufferSize> buffer{};
    // Whatever the card said before this command is not its answer.
    for (int i = 0; i < settings.retryTimes; ++i) {
        int count = 0;
        port->read(buffer.data(), static_cast<int>(buffer.size()), &count, 1);
    }
    buffer.fill(0);
    port->purge();

    const std::string line = wireCommand(command, mmiVersion);
    if (!port->write(line.data(), static_cast<int>(line.size()), 0)) return false;

    std::string reply;
    int emptyReads = 0;
    // The last byte of the buffer stays free, as for a zero-terminated reply.
    while (emptyReads < settings.retryTimes && reply.size() < kReplyBufferSize - 1) {
        int count = 0;
        const int capacity = static_cast<int>(kReplyBufferSize - 1 - reply.size());
        const bool ok = port->read(buffer.data(), capacity, &count, settings.readOneTimeoutMs);
        if (!ok && !port->isOpen()) return false;
        if (!ok || count <= 0) {
            ++emptyReads;
            continue;
        }
        reply.append(buffer.data(), static_cast<std::size_t>(std::min(count, capacity)));
        ReplyCheck check = checkReply(reply, mmiVersion);
        switch (check.verdict) {
        case ReplyVerdict::Success:
            payload = std::move(check.payload);
            return true;
        case ReplyVerdict::Failure:
            return false;
        case ReplyVerdict::Pending:
            break;
        }
    }
    return false;
}

} // namespace korven::groups
