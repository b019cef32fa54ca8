#pragma once
// A memo's reminder cycle, as the card and the store keep it.
#include <cstdint>

namespace korven::store {

inline constexpr std::uint16_t kCycleOnce = 1, kCycleDaily = 2, kCycleWeekly = 3, kCycleMonthly = 4, kCycleYearly = 5,
                               kCycleNone = 6;

}  // namespace korven::store
