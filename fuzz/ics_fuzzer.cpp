// The iCalendar reader on any file's bytes. The memos it reads, written as
// a calendar and read again, write the same calendar: what a memo keeps of
// an event (title, dates, alarm, cycle, weekdays) reads back unchanged.
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "store/ICalendar.h"

using namespace korven::store;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const IcsFile file = readICalendar(std::string_view(reinterpret_cast<const char*>(data), size));
    if (file.memos.empty()) return 0;
    const std::string written = writeICalendar(file.memos, "20261215T120000Z");
    const IcsFile again = readICalendar(written);
    require(again.refused.empty() && again.memos.size() == file.memos.size(), "written memos read");
    require(writeICalendar(again.memos, "20261215T120000Z") == written, "written memos read back the same");
    return 0;
}
