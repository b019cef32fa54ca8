/*
 * Derives the places of settings and logs from the path of the running executable. Functions that
 * take a program path do the work, and the ones without arguments feed them programPath(). Names
 * for settings and logs pass through fitsPathBuffer() before they are handed out, while
 * logBaseFor() picks the base path by testing whether the program's folder can be written.
 */
#include "platform/ProgramPaths.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"

namespace korven::platform {

std::filesystem::path programPath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A failed read becomes an empty path, not an exception.
    return ec ? std::filesystem::path{} : self;
}

std::filesystem::path programFolder() { return programPath().parent_path(); }

std::filesystem::path timeoutIniPath() { return programFolder() / "Timeout.ini"; }

bool fitsPathBuffer(const std::filesystem::path& path) {
    // Counted in UTF-16 units, not bytes; 259 units pass and 260 do not, leaving room for the
    // terminating zero.
    return fromUtf8(path.native()).size() < kMaxPathUnits;
}

std::optional<std::filesystem::path> derivedPath(const std::filesystem::path& program, std::string_view suffix) {
    const std::string& full = program.native();
    std::size_t slash = full.rfind('/');
    std::size_t dot = full.rfind('.');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The dot must lie in the file name: "/opt/a.b/korven" stays whole, while
    // "/opt/a.b/korven.exe" is cut to "/opt/a.b/korven" before the suffix is added.
    std::string base = (dot != std::string::npos && dot >= nameStart) ? full.substr(0, dot) : full;
    std::filesystem::path result(base + std::string(suffix));
    if (!fitsPathBuffer(result)) return std::nullopt;
    return result;
}

std::optional<std::filesystem::path> configPathFor(const std::filesystem::path& program) {
    std::filesystem::path result = program.parent_path() / kConfigFileName;
    if (!fitsPathBuffer(result)) return std::nullopt;
    return result;
}

std::optional<std::filesystem::path> programConfigPath() { return configPathFor(programPath()); }

std::string muxLogSuffix(const LocalTime& t, MuxPort port) {
    const char* tail = "";
    switch (port) {
    case MuxPort::Main: tail = "_com_main.log"; break;
    case MuxPort::Sub: tail = "_com_sub.log"; break;
    }
    char buffer[128];
    // 2016-03-02 09:05:03:007 on the main port gives "_2016_ 3_ 2_ 9_ 5_ 3_ 7_com_main.log",
    // blanks included.
    std::snprintf(buffer, sizeof buffer, "_%2d_%2d_%2d_%2d_%2d_%2d_%2d%s", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond, tail);
    return buffer;
}

std::optional<std::filesystem::path> userStateFolder() {
    std::filesystem::path state;
    // An unset, empty or relative value is passed over, so the result does not depend on the
    // working directory.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        state = std::filesystem::path(home) / ".local" / "state";
    } else {
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(state, ec);
    std::filesystem::path korven = state / "korven";
    // mkdir makes one level only, so the parents are created first; the private mode applies to
    // this last folder, and one that already exists keeps its own mode.
    mkdir(korven.c_str(), 0700);
    return korven;
}

std::filesystem::path logBaseFor(const std::filesystem::path& program) {
    std::filesystem::path folder = program.parent_path();
    if (!folder.empty() && access(folder.c_str(), W_OK) == 0) return program;
    const auto state = userStateFolder();
    // Nowhere better: the writers fail quietly beside the program.
    return state ? *state / program.filename() : program;
}

} // namespace korven::platform
