/*
 * Holds back the parts of a long message until it can be given out as one. add files each part
 * under the gathering with its sender, reference and count, and returns the joined text when the
 * last missing part arrives. overdue does the same for gatherings that have waited long enough,
 * with whatever they hold. Both drop a gathering once it is joined, so a part arriving later
 * starts a new one.
 */
#include "notify/MessageParts.h"

#include <algorithm>

namespace korven::notify {
namespace {

bool isPart(const ArrivedMessage& m) { return m.parts >= 2 && m.sequence >= 1 && m.sequence <= m.parts; }

// Parts of one message: the same sender, reference and count.
bool sameMessage(const ArrivedMessage& a, const ArrivedMessage& b) {
    return a.sender == b.sender && a.reference == b.reference && a.parts == b.parts;
}

}  // namespace

ArrivedMessage MessageParts::joined(Gathering& g) {
    // With part 1 missing, the lowest number present lands in front and lends its index and time.
    std::sort(g.parts.begin(), g.parts.end(),
              [](const ArrivedMessage& a, const ArrivedMessage& b) { return a.sequence < b.sequence; });
    // The first part's place and time stand for the message.
    ArrivedMessage whole = g.parts.front();
    whole.text.clear();
    for (const ArrivedMessage& p : g.parts) whole.text += p.text;
    whole.parts = whole.sequence = 0;
    return whole;
}

std::optional<ArrivedMessage> MessageParts::add(const ArrivedMessage& message, Clock::time_point now) {
    if (!isPart(message)) return message;
    auto it = std::find_if(messages_.begin(), messages_.end(),
                           [&](const Gathering& g) { return sameMessage(g.parts.front(), message); });
    if (it == messages_.end()) {
        messages_.push_back({now, {message}});
        it = messages_.end() - 1;
    } else if (std::none_of(it->parts.begin(), it->parts.end(),
                            [&](const ArrivedMessage& p) { return p.sequence == message.sequence; })) {
        // Only an unseen sequence is stored; if repeats counted, parts 1, 1 and 2 of 3 would pass
        // for complete.
        it->parts.push_back(message);
    }
    if (int(it->parts.size()) < message.parts) return std::nullopt;
    ArrivedMessage whole = joined(*it);
    messages_.erase(it);
    return whole;
}

std::vector<ArrivedMessage> MessageParts::overdue(Clock::time_point now, Clock::duration wait) {
    std::vector<ArrivedMessage> out;
    for (auto it = messages_.begin(); it != messages_.end();) {
        if (now - it->since < wait) {
            ++it;
            continue;
        }
        out.push_back(joined(*it));
        it = messages_.erase(it);
    }
    return out;
}

}  // namespace korven::notify
