#pragma once
// The About box's version line, built from the program's version strings.
#include <string>
#include <string_view>

namespace korven::shell {

struct VersionStrings {
    std::string productVersion;  // e.g. "1, 4, 0, 1"
    std::string legalCopyright;
    std::string specialBuild;    // e.g. " 7 "; empty for a normal build
};

// "Version:        1.4.0001", or "..._P7" with a special build.
std::string aboutVersionLine(const VersionStrings& strings);

} // namespace korven::shell
