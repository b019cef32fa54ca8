#pragma once
// The rules of the memo dialog, without a window: the card's time, which
// storage the dialog starts on, the day boxes per cycle, the checks of OK
// and the filling of the record.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "browser/rules/EntryRules.h"
#include "contracts/MemoEntry.h"
#include "platform/LocalTime.h"

namespace korven::browser {

// Positions in the reminder-cycle list; a memo's cycle value is position + 1.
inline constexpr int kCycleOnce = 0;
inline constexpr int kCycleWeekly = 2;
inline constexpr int kCycleCount = 6;

struct MemoDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct MemoFields {
    bool card = false;
    int cycle = kCycleOnce;  // list position
    MemoDate start, end;
    int hour = 0;
    int minute = 0;  // the alarm time
    std::u16string title;
    unsigned weekdays = 0;  // bit 0 Sunday; kept only for the weekly cycle
};

// Seconds since 1970-01-01 00:00 of a wall-clock time (no time zone).
std::int64_t wallSeconds(const platform::LocalTime& t);
platform::LocalTime wallTime(std::int64_t seconds);

// The card's clock: the computer's time minus the offset measured when the
// information window opened.
platform::LocalTime cardTime(const platform::LocalTime& computer, std::chrono::seconds offset);

bool dayBoxesEnabled(int cycle);

// What a new memo starts with, from the chosen storage's clock: the alarm on
// the next whole five minutes at least five minutes ahead (a one-time
// reminder is refused unless it lies two minutes past the card's time when
// OK is pressed) and start and end on the alarm's day, so OK accepts it.
struct NewMemoTimes {
    MemoDate start, end;
    int hour = 0;
    int minute = 0;
};
NewMemoTimes newMemoTimes(const platform::LocalTime& now);

// The storage radios when the dialog opens.
struct MemoStorage {
    bool card = false;
    bool cardEnabled = false;
};
// A memo in the card keeps the card; otherwise a full card (total not 0)
// leaves only the computer; a card that does not answer leaves only the
// computer. fill is unset when the card's counts could not be read.
MemoStorage memoStorageAtOpen(bool wantCard, bool memoInCard, bool cardAnswers, std::optional<StorageFill> fill);

enum class MemoCheck { Ok, CardFull, Expired, EndBeforeStart };

// The checks of OK in their order: a new memo into a full card, a one-time
// reminder less than two minutes after the card's time, an end before the
// start (both at the alarm time).
MemoCheck checkMemo(const MemoFields& fields, bool isNew, std::optional<StorageFill> cardFill,
                    const platform::LocalTime& cardNow);

// Writes the fields into the record as the editor does: alarm date = start
// date, the editor mark, the wide-text flag from the title, the cycle
// value, the day mask for the weekly cycle only.
void fillMemo(MemoEntry& memo, const MemoFields& fields);
MemoFields fieldsOf(const MemoEntry& memo);

// Whether a text holds a character above U+00FF.
bool holdsWideText(std::u16string_view text);

}  // namespace korven::browser
