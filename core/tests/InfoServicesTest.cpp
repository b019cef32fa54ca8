// The card's clock against the computer's when the information window opens.
#include <gtest/gtest.h>

#include "core/InfoServices.h"

using namespace korven;

// The values sit at the ends of both ranges: 79 adds 2000 and 80 adds 1900, so a turn moved by one
// year fails.
TEST(CardClock, TwoDigitYearsTurnAtEighty) {
    EXPECT_EQ(cardYear(0), 2000);
    EXPECT_EQ(cardYear(79), 2079);
    EXPECT_EQ(cardYear(80), 1980);
    EXPECT_EQ(cardYear(99), 1999);
}

TEST(CardClock, OffsetIsComputerMinusCard) {
    const platform::LocalTime now{2026, 12, 15, 18, 0, 0, 0};
    // The sign is positive when the card is behind: 18:00:00 less 17:58:30 is 90. The row for year
    // 79 spans 53 years with 13 leap days, 2028 to 2076.
    struct Row {
        const char* name;
        int card[6];
        std::optional<long long> seconds;
    } rows[] = {
        {"same time", {26, 12, 15, 18, 0, 0}, 0},
        {"card 90 s behind", {26, 12, 15, 17, 58, 30}, 90},
        {"card a day ahead over a month end", {26, 12, 16, 18, 0, 0}, -86400},
        {"year 79 is 2079", {79, 12, 15, 18, 0, 0}, -(53LL * 365 + 13) * 86400},
        {"month 13 is no time", {26, 13, 1, 0, 0, 0}, std::nullopt},
        {"hour 24 is no time", {26, 1, 1, 24, 0, 0}, std::nullopt},
    };
    for (const Row& r : rows) {
        const auto offset = clockOffset(now, r.card);
        // Must stop the test on a mismatch, since both optionals are read below.
        ASSERT_EQ(offset.has_value(), r.seconds.has_value()) << r.name;
        if (offset) {
            EXPECT_EQ(offset->count(), *r.seconds) << r.name;
        }
    }
    EXPECT_FALSE(clockOffset(now, nullptr));
}
