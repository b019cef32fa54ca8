/*
 * Finds new-message lines in a reply that grows between calls. The scanner searches from a
 * remembered offset, leaves splitting the line and reading its slot to the link helpers, and moves
 * the offset on. The caller must therefore pass the same bytes from their start plus what was
 * added, or reset first.
 */
#include "smsvane/ReplyScanner.h"

#include <algorithm>
#include <cstring>

#include "link/exchange/ArrivalFields.h"
#include "link/exchange/LineSplitter.h"

namespace korven::sms {
namespace {

constexpr std::string_view kIndication = "+CMTI:";

} // namespace

std::size_t findBytes(const char* data, std::size_t length, std::string_view pattern, std::size_t from) {
    // Testing from against length first keeps the unsigned subtraction from wrapping.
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
            // With 20 bytes and no match the offset becomes 15, so a trailing "+CMTI" is found
            // once its colon arrives; max keeps it from falling back behind a line already taken.
            next_ = std::max(next_, length > keep ? length - keep : 0);
            return Step::Done;
        }
        const atlink::TextLine line = atlink::lineAt(std::string_view(reply, length), at);
        if (!line.whole) {
            next_ = at;
            return Step::Incomplete;
        }
        next_ = line.end;
        // A line without a valid index cannot be queued; skip it.
        const auto slot = atlink::newMessageSlotOf(line.content);
        if (!slot) continue;
        index = slot->index;
        return Step::Found;
    }
}

} // namespace korven::sms
