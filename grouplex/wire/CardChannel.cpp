#include "grouplex/wire/CardChannel.h"

#include <array>

#include "grouplex/wire/AtText.h"
#include "grouplex/wire/MmiCodec.h"
#include "link/Port.h"

namespace korven::mmi {
namespace {

struct FinalRow {
    std::string_view prefix;
    bool exact;
    FinalResult result;
};

constexpr FinalRow kFinalResults[] = {
    {"OK", true, FinalResult::Ok},
    {"ERROR", true, FinalResult::Error},
    {"+CME ERROR:", false, FinalResult::Error},
    {"+CMS ERROR:", false, FinalResult::Error},
};

} // namespace

FinalLine finalResultOf(std::string_view line) {
    for (const auto& row : kFinalResults) {
        if (row.exact ? line == row.prefix : line.substr(0, row.prefix.size()) == row.prefix) {
            FinalLine out{row.result, -1};
            if (!row.exact) out.code = parseInt(line.substr(row.prefix.size())).value_or(-1);
            return out;
        }
    }
    return {};
}

bool CardChannel::portOpen() const { return port_ && port_->isOpen(); }

Reply CardChannel::run(std::string_view command) {
    Reply reply;
    if (!portOpen()) return reply;
    std::string line(command);
    const bool mmiCommand = line.rfind("AT##MMI", 0) == 0;
    line += "\r\n";
    if (mmiCommand && mmiVersion_ != 1) line = packZeroRuns(line);
    port_->purge();
    if (!port_->write(line.data(), static_cast<int>(line.size()), 0)) return reply;

    std::string pending;  // bytes of a line not yet complete
    std::size_t total = 0;
    std::array<char, 4096> buffer{};
    for (;;) {
        int count = 0;
        if (!port_->read(buffer.data(), static_cast<int>(buffer.size()), &count, idleTimeoutMs_) || count <= 0)
            return reply;  // hang-up or silence: no final result
        total += static_cast<std::size_t>(count);
        if (total > kMaxReply) return reply;
        pending.append(buffer.data(), static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (std::size_t nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n', start)) {
            std::string_view text(pending.data() + start, nl - start);
            start = nl + 1;
            while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            while (!text.empty() && text.front() == '\r') text.remove_prefix(1);
            if (text.empty()) continue;
            const FinalLine final = finalResultOf(text);
            if (final.result != FinalResult::None) {
                reply.result = final.result;
                reply.errorCode = final.code;
                return reply;
            }
            reply.lines.emplace_back(text);
        }
        pending.erase(0, start);
    }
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
