// The code-page conversions on any bytes: never a failure, and text that has
// been through a page once converts to the same bytes again.
//   byte 0: the page; rest: the bytes
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "platform/CodePage.h"

using namespace korven::platform;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr int kPages[] = {936, 1252, 1251, 950, 932};
    if (size < 1) return 0;
    setAnsiCodePage(kPages[data[0] % 5]);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::u16string fromPage = fromAnsi(bytes);
    const std::string page = toAnsi(fromPage);
    require(toAnsi(fromAnsi(page)) == page, "page text converts to itself");

    const std::u16string wide = fromUtf8(bytes);
    const std::string utf8 = toUtf8(wide);
    require(fromUtf8(utf8) == wide, "UTF-8 written from UTF-16 reads back");
    require(toUtf8(fromUtf8(utf8)) == utf8, "UTF-8 converts to itself");
    require(toAnsi(wide) == toAnsi(fromUtf8(toUtf8(wide))), "the page sees the same text");
    return 0;
}
