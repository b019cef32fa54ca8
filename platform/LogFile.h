#pragma once
// Opening a log file without letting a planted name redirect the writes: a
// symbolic link is refused rather than followed (its target would be
// emptied or written), and so is anything that is not a regular file (a
// FIFO would block the program, a device would take the lines).
#include <filesystem>

namespace korven::platform {

enum class LogAccess {
    Shared,   // 0644: the program log, progress lines only
    Private,  // 0600: logs that carry the card's traffic
};

enum class LogStart {
    Empty,   // the file starts empty (a new run's log)
    Append,  // lines go after what the file holds
};

// A descriptor open for appending, or -1 with errno set (ELOOP for a
// symbolic link, EINVAL for a file that is not regular). A private log that
// exists with wider permissions is narrowed to 0600.
int openLogFile(const std::filesystem::path& path, LogAccess access, LogStart start);

} // namespace korven::platform
