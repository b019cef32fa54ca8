// The vCalendar reader on any file's bytes. Once an event has been written
// (which puts its text into the code page, '?' for what the page lacks), it
// reads back to the same memo and writes again to the same file.
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "store/VCalendar.h"

using namespace korven::store;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CalendarTime time;
    parseVcsTime(bytes, time);
    VCalendarEvent read;
    if (!read.parse(bytes).empty()) return 0;
    require(read.start.month != 0 && read.end.month != 0, "an event read has a start and an end");
    VCalendarEvent event;
    require(event.parse(read.toBytes()).empty(), "a written event reads");
    const std::string written = event.toBytes();
    VCalendarEvent again;
    require(again.parse(written).empty(), "a written event reads");
    require(again.text == event.text, "the text reads back");
    require(again.start == event.start && again.end == event.end, "the times read back");
    require(again.alarm == event.alarm && again.cycle == event.cycle && again.weekdays == event.weekdays,
            "the reminder reads back");
    // Every event of the file, and a reason with a line for each one refused.
    const VcsFile all = readVCalendar(bytes);
    require(!all.events.empty(), "a file whose first event reads has events");
    for (const VcsRefusal& r : all.refused) require(r.line >= 1, "a refusal names its line");
    require(again.toBytes() == written, "written again, the same file");
    return 0;
}
