#pragma once
// Copying memos to the computer or the card memory. A memo the card would
// not keep (a once-only reminder already due, an end before its start) is
// passed over with its message; the others go on.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "contracts/MemoEntry.h"
#include "store/VCalendar.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// Minutes since 1970-01-01 00:00 of a calendar time, to compare and move by.
std::int64_t minutesOf(const store::CalendarTime& time);
store::CalendarTime fromMinutes(std::int64_t minutes);

// The card's time now: the computer's local time minus the offset between
// the computer's clock and the card's.
store::CalendarTime cardTimeNow(std::chrono::seconds clockOffset);

// Why the card would refuse memo (61691 a once-only reminder that starts
// before card time + 2 minutes, 61999 an end before the start), or nullopt.
std::optional<unsigned> cardRefusal(const MemoEntry& memo, const store::CalendarTime& cardTime);

work::Task<TransferResult> copyMemos(TransferContext context, std::vector<MemoEntry> sources, std::uint16_t target,
                                     store::CalendarTime cardTime);

}  // namespace korven::transfer
