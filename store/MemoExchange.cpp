#include "store/MemoExchange.h"

#include <algorithm>

#include "contracts/StorageLocation.h"
#include "store/FixedText.h"

namespace korven::store {

VCalendarEvent eventFromMemo(const MemoEntry& m) {
    VCalendarEvent e;
    e.start = {m.startYear, m.startMonth, m.startDay, m.alarmHour, m.alarmMinute};
    e.end = {m.endYear, m.endMonth, m.endDay, m.alarmHour, m.alarmMinute};
    e.text = std::u16string(textOf(m.title));
    return e;
}

MemoEntry memoFromEvent(const VCalendarEvent& e) {
    constexpr std::size_t kMaxImportedTitle = 50;
    MemoEntry m{};
    m.location = kStorageComputer;
    m.cycle = 1;
    m.alarmYear = e.start.year;
    m.alarmMonth = e.start.month;
    m.alarmDay = e.start.day;
    m.alarmHour = e.start.hour;
    m.alarmMinute = e.start.minute;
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
    const std::u16string title = e.text.substr(0, kMaxImportedTitle);
    setText(m.title, title);
    m.wideText = std::any_of(title.begin(), title.end(), [](char16_t c) { return c > 0xFF; }) ? 1 : 0;
    return m;
}

std::filesystem::path exportFileName(const std::filesystem::path& folder, const MemoEntry& m, int n) {
    return vcsExportFileName(folder, {m.alarmYear, m.alarmMonth, m.alarmDay, m.alarmHour, m.alarmMinute}, n);
}

std::u16string importFailureText(const std::vector<std::u16string>& failedPaths) {
    std::u16string text = u"下面的文件导入失败：\r\n";
    for (const auto& path : failedPaths) text += path + u"\n";
    return text;
}

} // namespace korven::store
