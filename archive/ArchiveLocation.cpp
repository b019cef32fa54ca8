/*
 * Works out from the environment where the archive file goes, and from the environment and then
 * the ini file whether it is on.
 */
#include "archive/ArchiveLocation.h"

#include <cstdlib>
#include <string_view>

#include "platform/Profile.h"

namespace korven::archive {

std::optional<std::filesystem::path> defaultArchivePath() {
    std::filesystem::path data;
    // A relative or empty value is passed over, so the path never depends on the working
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        data = std::filesystem::path(home) / ".local" / "share";
    else return std::nullopt;
    return data / "korven" / "archive.sqlite";
}

bool archiveWanted(const std::filesystem::path& iniFile) {
    if (const char* env = std::getenv("KORVEN_ARCHIVE"); env && std::string_view(env) == "0") return false;
    return platform::profileInt(iniFile, "Setting", "Archive", 1) != 0;
}

}  // namespace korven::archive
