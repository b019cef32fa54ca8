#pragma once
// The parts of a long message, gathered so that it is announced once, with
// its whole text, after its last part has come (or after a wait, with the
// parts there are). Pure: the caller gives the time and asks for what waited
// too long.
#include <chrono>
#include <optional>
#include <vector>

#include "notify/ArrivedMessage.h"

namespace korven::notify {

class MessageParts {
public:
    using Clock = std::chrono::steady_clock;

    // The whole message this part completes, the message itself when it is
    // no part, or nothing while parts are missing.
    std::optional<ArrivedMessage> add(const ArrivedMessage& message, Clock::time_point now);
    // The messages whose first part came longer than wait ago, each with the
    // parts that came, in their order.
    std::vector<ArrivedMessage> overdue(Clock::time_point now, Clock::duration wait);
    bool waiting() const { return !messages_.empty(); }

private:
    struct Gathering {
        Clock::time_point since;
        std::vector<ArrivedMessage> parts;
    };
    static ArrivedMessage joined(Gathering& g);

    std::vector<Gathering> messages_;
};

}  // namespace korven::notify
