/*
 * Converts memos to calendar events and back, and builds the export file name and the text listing
 * failed imports. The two conversions copy the times field by field and differ in how they settle
 * the reminder: a memo's cycle decides whether the event gets an alarm, while an event's cycle and
 * alarm together decide the memo's cycle.
 */
#include "store/MemoExchange.h"

#include <algorithm>

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"
#include "store/MemoCycle.h"

namespace korven::store {

VCalendarEvent eventFromMemo(const MemoEntry& m) {
    VCalendarEvent e;
    e.start = {m.startYear, m.startMonth, m.startDay, m.startHour, m.startMinute};
    e.end = {m.endYear, m.endMonth, m.endDay, m.endHour, m.endMinute};
    e.text = std::u16string(textOf(m.title));
    // The range takes in kCycleNone, so its alarm time survives; a cycle of 0 or above 6 leaves
    // the event's reminder fields as constructed.
    if (m.cycle >= kCycleOnce && m.cycle <= kCycleNone) {
        e.alarm = CalendarTime{m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute};
        e.cycle = m.cycle;
        e.weekdays = m.weekdays;
    }
    return e;
}

MemoEntry memoFromEvent(const VCalendarEvent& e) {
    MemoEntry m{};
    m.location = kStorageComputer;
    // An event without a reminder is a memo without one.
    m.cycle = e.cycle != 0 ? e.cycle : (e.alarm ? kCycleOnce : kCycleNone);
    m.weekdays = e.weekdays;
    // A weekly event (cycle 3) without an alarm thus rings at its start.
    const CalendarTime alarm = e.alarm.value_or(e.start);
    m.alarmYear = alarm.year;
    m.alarmMonth = alarm.month;
    m.alarmDay = alarm.day;
    m.alarmHour = alarm.hour;
    m.alarmMinute = alarm.minute;
    m.startYear = e.start.year;
    m.startMonth = e.start.month;
    m.startDay = e.start.day;
    m.startHour = e.start.hour;
    m.startMinute = e.start.minute;
    m.endYear = e.end.year;
    m.endMonth = e.end.month;
    m.endDay = e.end.day;
    m.endHour = e.end.hour;
    m.endMinute = e.end.minute;
    // The title field holds 51 characters; a pair is not cut in half.
    std::u16string title = e.text.substr(0, kMaxImportedTitle);
    // Only a cut can split a pair: if units 51 and 52 form one, the title keeps 50 units.
    if (title.size() < e.text.size() && !title.empty() && title.back() >= 0xD800 && title.back() <= 0xDBFF)
        title.pop_back();
    setText(m.title, title);
    // Judged on the cut title, so a wide character beyond the cut does not count.
    m.wideText = std::any_of(title.begin(), title.end(), [](char16_t c) { return c > 0xFF; }) ? 1 : 0;
    return m;
}

std::filesystem::path exportFileName(const std::filesystem::path& folder, const MemoEntry& m, int n) {
    return vcsExportFileName(folder, {m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute}, n);
}

std::u16string importFailureText(const std::vector<std::u16string>& failedPaths, const StringLookup& texts) {
    std::u16string paths;
    for (const auto& path : failedPaths) paths += path + u"\n";
    std::u16string text = texts ? texts(kIdImportFailed) : std::u16string();
    if (text.empty()) text = u"下面的文件导入失败：\r\n%s";
    // Plain replacement, not formatting: a percent sign in a path stays as it is. A text without
    // "%s" gets the paths appended.
    if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos) return text.replace(at, 2, paths);
    return text + paths;
}

} // namespace korven::store
