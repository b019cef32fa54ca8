#pragma once
// Memos to and from vCalendar events, as the list's export and import
// commands build them. Pure: the files are VCalendarEvent's.
#include <string>
#include <vector>

#include "contracts/MemoEntry.h"
#include "store/VCalendar.h"

namespace korven::store {

// start = start date + alarm time, end = end date + alarm time, text = title.
VCalendarEvent eventFromMemo(const MemoEntry& memo);
// A computer memo, reminded once at the start; the title is the event's text
// cut to 50 characters.
MemoEntry memoFromEvent(const VCalendarEvent& event);

// "%s/%.4d-%.2d-%.2dT%.2d-%.2d_%.3d.vcs" of the memo's alarm and number n.
std::filesystem::path exportFileName(const std::filesystem::path& folder, const MemoEntry& memo, int n);

// "下面的文件导入失败：\r\n%s" with one full path and "\n" per failed file.
std::u16string importFailureText(const std::vector<std::u16string>& failedPaths);

} // namespace korven::store
