// The KORVEN.ini / Timeout.ini reader on any file, looked up with the
// sections and keys the program reads and with ones taken from the file.
//   byte 0: length of a section name and a key taken from the start; rest: the file
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "platform/Profile.h"

using namespace korven::platform;
using korven::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korven::fuzz::ScratchFile file("KORVEN.ini");
    if (size < 1) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = data[0] % 16 < rest.size() ? data[0] % 16 : rest.size();
    const std::string_view own = rest.substr(0, cut);
    const auto& path = file.write(rest);
    const std::pair<std::string_view, std::string_view> lookups[] = {{"Setting", "CodePage"},
                                                                     {"SMS", "ReadAllTimeout"},
                                                                     {"Connect", "PortName"},
                                                                     {own, own},
                                                                     {own.substr(0, cut / 2), own.substr(cut / 2)}};
    for (const auto& [section, key] : lookups) {
        profileInt(path, section, key, -1);
        require(profileString(path, section, key, u"").size() <= kProfileTextMax, "text values are cut");
    }
    return 0;
}
