/*
 * Picks a folder closed to other users: the environment's choice first, then a per-user one under
 * /tmp, both held to the same check.
 */
#include "platform/RuntimeFolder.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace korven::platform {

bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0) return false;
    // Any group or other bit refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> runtimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') {
        if (isPrivateFolder(xdg)) return std::filesystem::path(xdg);
    }
    std::filesystem::path fallback = "/tmp/korven-" + std::to_string(getuid());
    mkdir(fallback.c_str(), 0700);  // an existing one is checked below like any other
    if (isPrivateFolder(fallback)) return fallback;
    return std::nullopt;
}

} // namespace korven::platform
