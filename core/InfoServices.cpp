/*
 * Copies the handshake's findings into the device state, passes the version on to the modules and,
 * while connected, works out the clock offset and fetches the phonebook limits. The date helpers
 * turn both clocks into plain seconds so that they can be subtracted.
 */
#include "core/InfoServices.h"

namespace korven {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(int y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. For 2000-03-01, era is 5 and
    // yoe, doy and doe are 0, giving 5 * 146097 - 719468 = 11017 days.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

bool valid(int month, int day, int hour, int minute, int second) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 62;
}

long long secondsOf(int y, int mo, int d, int h, int mi, int s) {
    return daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600LL + mi * 60LL + s;
}

} // namespace

// So 79 gives 2079 and 80 gives 1980.
int cardYear(int twoDigitYear) { return twoDigitYear < 80 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }

std::optional<std::chrono::seconds> clockOffset(const platform::LocalTime& now, const int c[6]) {
    if (!c || c[0] < 0 || c[0] > 99 || !valid(c[1], c[2], c[3], c[4], c[5])) return std::nullopt;
    const long long card = secondsOf(cardYear(c[0]), c[1], c[2], c[3], c[4], c[5]);
    const long long computer = secondsOf(now.year, now.month, now.day, now.hour, now.minute, now.second);
    // Positive when the computer is ahead: 10:00:05 against a card at 10:00:00 gives 5. No time
    // zone is applied to either side.
    return std::chrono::seconds(computer - card);
}

void prepareInfoServices(AppCore& core, const HandshakeFacts& facts, const platform::LocalTime& now) {
    link::DeviceState& state = core.device();
    state.simMask = facts.simMask;
    state.simCount = facts.simCount;
    state.mmiVersion = facts.mmiVersion;
    if (IPhonebook* pb = core.phonebook()) pb->setOption(kOptionMmiVersion, &state.mmiVersion);
    if (IGroups* groups = core.groups()) groups->setOption(kGroupOptionMmiVersion, &state.mmiVersion);
    if (IMemo* memo = core.memo()) memo->setOption(1, &state.mmiVersion);
    if (!state.connected) return;
    if (core.settings().calendarEnable != 0) {
        const int* clock = core.memo() ? core.memo()->cardClock() : nullptr;
        // A missing or impossible clock resets the offset to zero instead of keeping an earlier
        // one.
        core.clockOffset = clockOffset(now, clock).value_or(std::chrono::seconds(0));
    }
    int limits[3] = {0, 0, 0};
    // When the query fails, the previous limits stay, initially 240, 0, 0.
    if (IPhonebook* pb = core.phonebook(); pb && pb->limits(0, limits))
        core.phonebookLimits = {limits[0], limits[1], limits[2]};
}

} // namespace korven
