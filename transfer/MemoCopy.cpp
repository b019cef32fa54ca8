/*
 * Copies memos between the computer and the card memory and does the calendar arithmetic for it.
 * Times are turned into whole minutes by minutesOf and back by fromMinutes, so they can be
 * compared and shifted as plain numbers. cardTimeNow uses both to give the card's clock, and
 * copyMemos passes such a time to cardRefusal before each card write.
 */
#include "transfer/MemoCopy.h"

#include <ctime>

#include "contracts/StorageLocation.h"
#include "platform/LocalTime.h"
#include "store/InfoStore.h"

namespace korven::transfer {

namespace {

constexpr std::uint16_t kCycleOnce = 1;
constexpr std::int64_t kOnceLeadMinutes = 2;

}  // namespace

// 1970-01-02 01:05 gives 1440 + 60 + 5 = 1505. The month must be 1 to 12; a day past the month's
// end runs on into the next month.
std::int64_t minutesOf(const store::CalendarTime& t) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{t.year}, month{t.month}, std::chrono::day{t.day}};
    return std::int64_t(day.time_since_epoch().count()) * 1440 + std::int64_t(t.hour) * 60 + t.minute;
}

store::CalendarTime fromMinutes(std::int64_t minutes) {
    using namespace std::chrono;
    std::int64_t days = minutes / 1440, rest = minutes % 1440;
    // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and rest
    // -1, which becomes day -1 and 1439, that is 1969-12-31 23:59.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {std::uint16_t(int(ymd.year())), std::uint8_t(unsigned(ymd.month())), std::uint8_t(unsigned(ymd.day())),
            std::uint8_t(rest / 60), std::uint8_t(rest % 60)};
}

store::CalendarTime cardTimeNow(std::chrono::seconds clockOffset) {
    const platform::LocalTime now = platform::localNow();
    const std::int64_t computer = minutesOf({std::uint16_t(now.year), std::uint8_t(now.month), std::uint8_t(now.day),
                                             std::uint8_t(now.hour), std::uint8_t(now.minute)});
    // Whole seconds of the offset round toward the earlier minute.
    const std::int64_t seconds = std::int64_t(now.second) - clockOffset.count();
    // At second 10 with an offset of 75 the difference is -65, and -((65 + 59) / 60) gives -2;
    // plain division would give -1, a minute too late.
    const std::int64_t minutes = seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
    return fromMinutes(computer + minutes);
}

// Start and end both take the alarm's hour and minute, so the second test compares days and an end
// on the start day passes. At card time 10:00 a once-only memo for 10:01 is refused and one for
// 10:02 passes. If both reasons apply, the passed time is reported.
std::optional<unsigned> cardRefusal(const MemoEntry& m, const store::CalendarTime& cardTime) {
    const std::int64_t start = minutesOf({m.startYear, m.startMonth, m.startDay, m.alarmHour, m.alarmMinute});
    const std::int64_t end = minutesOf({m.endYear, m.endMonth, m.endDay, m.alarmHour, m.alarmMinute});
    if (m.cycle == kCycleOnce && start < minutesOf(cardTime) + kOnceLeadMinutes) return kTextMemoTimePassed;
    if (end < start) return kTextEndBeforeStart;
    return std::nullopt;
}

work::Task<TransferResult> copyMemos(TransferContext c, std::vector<MemoEntry> sources, std::uint16_t target,
                                     store::CalendarTime cardTime) {
    TransferResult r;
    if (!c.card.isDeviceReady()) co_return r;  // the check said why
    const bool toCard = target != kStorageComputer;
    int used = 0, total = 0;
    IMemo* memo = c.modules.memo;
    if (toCard) {
        // Phone memory is selected for whatever target is not the computer, so target must be one
        // of these two.
        if (!memo || !co_await c.onCard([&] { return memo->selectStorage(kStoragePhoneMemory) != 0; })) {
            c.show(kTextSetStorageFailed);
            co_return r;
        }
        if (!co_await c.onCard([&] { return memo->read(&used, &total) != 0; })) {
            c.show(kTextReadMemosFailed);
            co_return r;
        }
        if (used >= total) {
            c.show(kTextCardMemosFull);
            co_return r;
        }
    }
    r.ran = true;
    c.ui.setBusy(true);
    c.ui.progress(platform::kProgressStart, int(sources.size()));
    for (std::size_t n = 0; n < sources.size(); ++n) {
        c.ui.progress(platform::kProgressStep, int(n) + 1);
        MemoEntry copy = sources[n];
        copy.location = target;
        if (toCard) {
            // A refused memo takes no place on the card and does not set stopped.
            if (const std::optional<unsigned> why = cardRefusal(copy, cardTime)) {
                c.show(*why);
                ++r.refused;
                continue;
            }
            if (!co_await c.onCard([&] { return memo->addEntry(&copy) != 0; })) {
                r.cardLost = !c.card.isDeviceReady();  // a lost card has said so
                if (!r.cardLost) c.show(kTextChangeMemosFailed);
                r.stopped = true;
                break;
            }
        }
        // Reached for a card copy after addEntry succeeded, so the store gains no memo the card
        // turned down.
        c.store.addMemo(copy);
        ++r.written;
        // With one free place and three memos, the first fills it and stopped is set; a single
        // memo would leave stopped false.
        if (toCard && ++used >= total) {
            c.show(kTextCardMemosFull);
            r.stopped = n + 1 < sources.size();
            break;
        }
    }
    c.finish();
    c.ui.setBusy(false);
    co_return r;
}

}  // namespace korven::transfer
