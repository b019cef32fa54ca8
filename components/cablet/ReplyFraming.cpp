#include "components/cablet/ReplyFraming.h"

namespace korven::cablet {
namespace {

struct FinalResultRow {
    std::string_view text;
    bool prefix;  // "+CME ERROR: 10" ends a reply as much as "+CME ERROR:"
    FinalResult result;
};

// NO CARRIER is not here: the program never dials, and the card sends it on
// its own when a caller hangs up, which must not end an unrelated reply.
constexpr FinalResultRow kFinalResults[] = {
    {"OK", false, FinalResult::Ok},
    {"ERROR", false, FinalResult::Error},
    {"+CME ERROR:", true, FinalResult::CmeError},
    {"+CMS ERROR:", true, FinalResult::CmsError},
};

} // namespace

std::optional<FinalResult> finalResultOf(std::string_view line) {
    for (const auto& row : kFinalResults)
        if (row.prefix ? line.starts_with(row.text) : line == row.text) return row.result;
    return std::nullopt;
}

std::optional<size_t> ReplyFramer::feed(std::string_view bytes) {
    if (result_) return 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            auto result = line_.empty() ? std::nullopt : finalResultOf(line_);
            line_.clear();
            if (!result) continue;
            result_ = result;
            size_t end = i + 1;
            if (c == '\r') {
                if (end < bytes.size() && bytes[end] == '\n') ++end;
                else if (end == bytes.size()) lfMayFollow_ = true;
            }
            return end;
        }
        line_ += c;
        // The prompt of a text-mode command comes without a line end.
        if (line_ == "> ") {
            result_ = FinalResult::Prompt;
            return i + 1;
        }
    }
    return std::nullopt;
}

} // namespace korven::cablet
