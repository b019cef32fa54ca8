#pragma once
// The typed readers of the arrival results, one rule each wherever the
// result arrives (the dispatcher, the SMS library's scan of a reply).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korven::atlink {

// A message's place in a storage, as the card numbers it: 1..65535. The
// SMS library reads by it (AT+CMGR=0 is refused), and nothing a card
// stores counts further.
inline constexpr std::int32_t kFirstMessageIndex = 1;
inline constexpr std::int32_t kLastMessageIndex = 65535;
constexpr bool isMessageIndex(std::int64_t value) { return value >= kFirstMessageIndex && value <= kLastMessageIndex; }
std::optional<int> messageIndex(std::string_view field);

struct NewMessageSlot {
    std::string storage;  // only the letters of the card's storage name ("SM", "ME")
    int index = 0;
};

// "+CMTI: "SM",7" -> SM, 7; nothing unless the line is +CMTI with a
// storage and an index by the rule above.
std::optional<NewMessageSlot> newMessageSlotOf(std::string_view line);

// "+CLIP: "13800138000",129,..." -> 13800138000; empty when the line is not
// +CLIP or carries no number (withheld). Only the characters a number holds
// ("+", digits, "*", "#") are taken, at most 40.
std::string callerNumberOf(std::string_view line);

}  // namespace korven::atlink
