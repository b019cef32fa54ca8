#pragma once
// Memos to and from vCalendar events, as the list's export and import
// commands build them. Pure: the files are VCalendarEvent's.
#include <string>
#include <vector>

#include "contracts/MemoEntry.h"
#include "store/VCalendar.h"

namespace korven::store {

// The memo's own start and end (date and time), its title as the text, its
// alarm and its cycle (a memo without a reminder keeps its alarm time too).
VCalendarEvent eventFromMemo(const MemoEntry& memo);
// A computer memo with the event's reminder (none when it names none, at
// the start when it names a cycle without an alarm); the title is the
// event's text cut to what the title field holds.
MemoEntry memoFromEvent(const VCalendarEvent& event);

inline constexpr std::size_t kMaxImportedTitle = 51;

// "%s/%.4d-%.2d-%.2dT%.2d-%.2d_%.3d.vcs" of the memo's alarm and number n.
std::filesystem::path exportFileName(const std::filesystem::path& folder, const MemoEntry& memo, int n);

// "下面的文件导入失败：\r\n%s" (string 61677 in the language texts gives)
// with one full path and "\n" per failed file.
inline constexpr unsigned kIdImportFailed = 61677;
std::u16string importFailureText(const std::vector<std::u16string>& failedPaths, const StringLookup& texts = {});

} // namespace korven::store
