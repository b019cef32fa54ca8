// The vCalendar reader on any file's bytes. An event it reads is written and
// read again to the same memo.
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
    VCalendarEvent event;
    if (!event.parse(bytes).empty()) return 0;
    const std::string written = event.toBytes();
    VCalendarEvent again;
    require(again.parse(written).empty(), "a written event reads");
    require(again.text == event.text, "the text reads back");
    require(again.start == event.start && again.end == event.end, "the times read back");
    require(again.toBytes() == written, "written again, the same file");
    return 0;
}
