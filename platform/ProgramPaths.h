#pragma once
// The program's own file and the names derived from it: KORVEN.ini and the
// logs sit beside the executable, as on Windows.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/LocalTime.h"

namespace korven::platform {

// Full path of the running executable (/proc/self/exe).
std::filesystem::path programPath();
std::filesystem::path programFolder();
// "Timeout.ini" beside the program; the libraries read it.
std::filesystem::path timeoutIniPath();

// Path buffers hold 260 UTF-16 units with the terminating zero. A derived
// name that does not fit is refused (nullopt), never cut into another
// file's name.
inline constexpr std::size_t kMaxPathUnits = 260;
bool fitsPathBuffer(const std::filesystem::path& path);

// The program path cut before the last "." of its file name, followed by
// suffix; a file name without "." gets the suffix appended. A "." in a
// folder name is not an extension.
std::optional<std::filesystem::path> derivedPath(const std::filesystem::path& program, std::string_view suffix);

// The one settings file: "KORVEN.ini" in the program's folder, whatever the
// executable is called (korven, korvenctl, KORVEN.exe), so the program,
// korvenctl and the libraries all read the same file.
inline constexpr std::string_view kConfigFileName = "KORVEN.ini";
std::optional<std::filesystem::path> configPathFor(const std::filesystem::path& program);
// configPathFor the running executable, for libraries that are not handed it.
std::optional<std::filesystem::path> programConfigPath();

// The module log suffixes.
inline constexpr std::string_view kProgramLogSuffix = ".log";
inline constexpr std::string_view kPortLogSuffix = "_com.log";
inline constexpr std::string_view kSmsLogSuffix = "_sms.log";
inline constexpr std::string_view kPhonebookLogSuffix = "_pb.log";

enum class MuxPort { Main, Sub };
// "_%2d_%2d_%2d_%2d_%2d_%2d_%2d_com_main.log" (or "_com_sub.log") of year,
// month, day, hour, minute, second and millisecond; "%2d" pads with a blank.
std::string muxLogSuffix(const LocalTime& time, MuxPort port);

// $XDG_STATE_HOME/korven (or ~/.local/state/korven), created for the user
// (mode 0700); nullopt when neither variable names a folder.
std::optional<std::filesystem::path> userStateFolder();

// Where the program's logs go: the program path itself when its folder is
// writable, else the same file name under $XDG_STATE_HOME/korven (or
// ~/.local/state/korven), created for the user.
std::filesystem::path logBaseFor(const std::filesystem::path& program);

} // namespace korven::platform
