#pragma once
// The fields of the arrival results the dispatcher hands to its listener.
// Pure: each takes one result line as the card sent it.
#include <optional>
#include <string>
#include <string_view>

#include "dispatch/ArrivalListener.h"

namespace korven::dispatch {

// "+CMTI: "SM",7" -> SM, 7, by the card link's one rule for a +CMTI.
std::optional<StoredMessageRef> storedMessageRef(std::string_view line);

// "+CLIP: "13800138000",129,..." -> 13800138000; empty when the line is not
// +CLIP or carries no number (withheld). Only the characters a number holds
// ("+", digits, "*", "#") are taken, at most 40.
std::string callerNumber(std::string_view line);

}  // namespace korven::dispatch
