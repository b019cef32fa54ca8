#include "shell/AboutVersion.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace korven::shell {
namespace {

std::string trimmed(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Leading decimal digits as atoi reads them; 0 when there are none.
int leadingNumber(std::string_view text) {
    std::string copy(text);
    return std::atoi(copy.c_str());
}

} // namespace

std::string aboutVersionLine(const VersionStrings& strings) {
    // "1, 4, 0, 1" -> "1.4.0.1": the version is what stands before the last
    // dot, the build number after it, written with three digits.
    std::string dotted;
    for (char c : strings.productVersion) {
        if (c == ' ')
            continue;
        dotted += c == ',' ? '.' : c;
    }
    size_t lastDot = dotted.rfind('.');
    std::string version = lastDot == std::string::npos ? std::string() : dotted.substr(0, lastDot);
    std::string buildField = lastDot == std::string::npos ? dotted : dotted.substr(lastDot + 1);
    char build[16];
    std::snprintf(build, sizeof build, "%03d", leadingNumber(buildField));

    std::string line = "Version:        " + version + build;
    std::string special = trimmed(strings.specialBuild);
    if (!special.empty())
        line += "_P" + special;
    return line;
}

} // namespace korven::shell
