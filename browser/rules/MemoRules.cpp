/*
 * Holds the memo dialog's date arithmetic, its checks and the conversion between MemoFields and
 * the stored MemoEntry. Times are compared and shifted as seconds since 1970 of the wall clock,
 * with no time zone involved: wallSeconds goes one way, wallTime back. fillMemo and fieldsOf are
 * counterparts, so a change to how one stores a field needs the same change in the other.
 */
#include "browser/rules/MemoRules.h"

#include <algorithm>

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"

namespace korven::browser {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count to the year before, which puts the leap day at a year's end.
    // 1970-01-01 becomes day 306 of year 1969, and the result is 0.
    y -= m <= 2;
    // Division truncates toward zero, so 399 is taken off first to round down: year -1 falls in
    // era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(std::int64_t(yoe) + era * 400 + (month <= 2));
}

platform::LocalTime at(const MemoDate& date, int hour, int minute) {
    platform::LocalTime t;
    t.year = date.year;
    t.month = date.month;
    t.day = date.day;
    t.hour = hour;
    t.minute = minute;
    return t;
}

}  // namespace

std::int64_t wallSeconds(const platform::LocalTime& t) {
    return daysFromCivil(t.year, unsigned(t.month), unsigned(t.day)) * 86400 + std::int64_t(t.hour) * 3600 +
           std::int64_t(t.minute) * 60 + t.second;
}

platform::LocalTime wallTime(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Keeps the time of day in 0..86399: -1 second gives rest 86399 on day -1, which is 1969-12-31
    // 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    platform::LocalTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rest / 3600);
    t.minute = int(rest % 3600 / 60);
    t.second = int(rest % 60);
    return t;
}

platform::LocalTime cardTime(const platform::LocalTime& computer, std::chrono::seconds offset) {
    return wallTime(wallSeconds(computer) - offset.count());
}

bool dayBoxesEnabled(int cycle) { return cycle == kCycleWeekly; }

NewMemoTimes newMemoTimes(const platform::LocalTime& now) {
    constexpr std::int64_t kStep = 5 * 60;
    const std::int64_t ahead = wallSeconds(now) - now.second + kStep;
    // Rounds up to a multiple of five minutes: 10:02:30 becomes 10:07, then 10:10. 23:57 gives
    // 00:05 of the next day, so the date is taken from the result and not from now.
    const platform::LocalTime alarm = wallTime((ahead + kStep - 1) / kStep * kStep);
    const MemoDate day{alarm.year, alarm.month, alarm.day};
    return {day, day, alarm.hour, alarm.minute};
}

MemoStorage memoStorageAtOpen(bool wantCard, bool memoInCard, bool cardAnswers, std::optional<StorageFill> fill) {
    if (!cardAnswers) return {false, false};
    // Tested before the fill, so a memo already on the card keeps its storage when the card is
    // full.
    if (memoInCard) return {true, true};
    // full() holds for 0 of 0 too, so a total of 0 is excluded here and not taken for a full card.
    if (fill && fill->total != 0 && fill->full()) return {false, false};
    return {wantCard, true};
}

MemoCheck checkMemo(const MemoFields& fields, bool isNew, std::optional<StorageFill> cardFill,
                    const platform::LocalTime& cardNow) {
    if (isNew && fields.card && cardFill && cardFill->used == cardFill->total) return MemoCheck::CardFull;
    const std::int64_t start = wallSeconds(at(fields.start, fields.hour, fields.minute));
    // One-time memos alone must start at least 120 seconds after the card's time: 119 is refused.
    // Repeating ones may begin in the past.
    if (fields.cycle == kCycleOnce && start < wallSeconds(cardNow) + 120) return MemoCheck::Expired;
    if (wallSeconds(at(fields.end, fields.hour, fields.minute)) < start) return MemoCheck::EndBeforeStart;
    return MemoCheck::Ok;
}

void fillMemo(MemoEntry& memo, const MemoFields& fields) {
    memo.startYear = std::uint16_t(fields.start.year);
    memo.startMonth = std::uint8_t(fields.start.month);
    memo.startDay = std::uint8_t(fields.start.day);
    memo.alarmYear = memo.startYear;
    memo.alarmMonth = memo.startMonth;
    memo.alarmDay = memo.startDay;
    memo.alarmHour = std::uint8_t(fields.hour);
    memo.alarmMinute = std::uint8_t(fields.minute);
    memo.endYear = std::uint16_t(fields.end.year);
    memo.endMonth = std::uint8_t(fields.end.month);
    memo.endDay = std::uint8_t(fields.end.day);
    memo.location = fields.card ? kStoragePhoneMemory : kStorageComputer;
    store::setText(memo.title, fields.title);
    memo.fromEditor = 1;
    // Judged on the text as it stands in the record, so setText has to come first.
    memo.wideText = holdsWideText(store::textOf(memo.title)) ? 1 : 0;
    // Kept as index + 1, so 0..kCycleCount - 1 becomes 1..kCycleCount. fieldsOf takes the 1 off
    // again, and its clamp turns a stored 0 into index 0.
    memo.cycle = std::uint16_t(std::clamp(fields.cycle, 0, kCycleCount - 1) + 1);
    memo.weekdays = fields.cycle == kCycleWeekly ? std::uint8_t(fields.weekdays & 0x7F) : 0;
}

MemoFields fieldsOf(const MemoEntry& memo) {
    MemoFields f;
    f.card = memo.location != kStorageComputer;
    f.cycle = std::clamp(int(memo.cycle) - 1, 0, kCycleCount - 1);
    f.start = {memo.startYear, memo.startMonth, memo.startDay};
    f.end = {memo.endYear, memo.endMonth, memo.endDay};
    f.hour = memo.alarmHour;
    f.minute = memo.alarmMinute;
    f.title = std::u16string(store::textOf(memo.title));
    f.weekdays = f.cycle == kCycleWeekly ? memo.weekdays : 0;
    return f;
}

bool holdsWideText(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

}  // namespace korven::browser
