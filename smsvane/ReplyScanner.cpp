#include "smsvane/ReplyScanner.h"

#include <algorithm>
#include <cstring>

namespace korven::sms {
namespace {

constexpr std::string_view kIndication = "+CMTI:";

} // namespace

std::size_t findBytes(const char* data, std::size_t length, std::string_view pattern, std::size_t from) {
    if (pattern.empty() || from > length || length - from < pattern.size()) return kNotFound;
    const char* end = data + length;
    const char* hit = std::search(data + from, end, pattern.begin(), pattern.end());
    return hit == end ? kNotFound : static_cast<std::size_t>(hit - data);
}

IndicationScanner::Step IndicationScanner::next(const char* reply, std::size_t length, int& index) {
    for (;;) {
        const std::size_t at = findBytes(reply, length, kIndication, next_);
        if (at == kNotFound) {
            // Keep a tail that may be the start of the next "+CMTI:".
            const std::size_t keep = kIndication.size() - 1;
            next_ = std::max(next_, length > keep ? length - keep : 0);
            return Step::Done;
        }
        const std::size_t lineEnd = findBytes(reply, length, "\r\n", at);
        if (lineEnd == kNotFound) {
            next_ = at;
            return Step::Incomplete;
        }
        next_ = lineEnd + 2;
        // A line without an index after its comma cannot be queued; skip it.
        const char* comma = static_cast<const char*>(std::memchr(reply + at, ',', lineEnd - at));
        if (!comma) continue;
        const char* p = comma + 1;
        const char* end = reply + lineEnd;
        while (p < end && *p == ' ') ++p;
        int value = 0;
        bool any = false;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (value < 100000) value = value * 10 + (*p - '0');
            any = true;
        }
        if (!any) continue;
        index = value;
        return Step::Found;
    }
}

} // namespace korven::sms
