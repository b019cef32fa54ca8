/*
 * Turns a log call into one line with an optional stamp, converted to the ANSI code page and ended
 * by CR LF, and writes it to a plain file descriptor. Open sets the level and the descriptor,
 * Write formats and passes the text to WriteText, and WriteText does the stamping, conversion and
 * output. A filtered line or a closed file counts as success, so callers may log at any time.
 */
#include "core/LogWriter.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/LocalTime.h"
#include "platform/LogFile.h"
#include "platform/ProgramPaths.h"
#include "platform/WideFormat.h"

namespace korven {

bool logLevelPasses(int configuredLevel, int lineLevel) {
    if (configuredLevel == 4) return lineLevel == 4;
    // Configured 0 leaves this range empty, and a line of level 0 fails the lower bound under
    // every setting.
    return lineLevel >= 1 && lineLevel <= configuredLevel;
}

CLogWriter::~CLogWriter() { Close(); }

int CLogWriter::Open(const std::filesystem::path& path, int level) {
    Close();
    // Cleared ahead of the early returns, so the name is empty after level 0 or a failed open.
    fileName_.clear();
    level_ = level;
    if (level == 0) return 1;
    std::filesystem::path name = path;
    // A dot anywhere in the last component counts as an extension; a path ending in a slash has no
    // last component and stays as it is.
    if (!path.filename().native().empty() && path.filename().native().find('.') == std::string::npos)
        name += ".log";
    if (!platform::fitsPathBuffer(name)) return 0;
    int fd = platform::openLogFile(name, platform::LogAccess::Shared, platform::LogStart::Empty);
    if (fd < 0) return 0;
    fd_ = fd;
    fileName_ = platform::fromUtf8(name.native());
    return 1;
}

int CLogWriter::Write(int level, const char16_t* format, ...) {
    if (!logLevelPasses(level_, level) || fd_ < 0) return 1;
    va_list args;
    va_start(args, format);
    std::u16string text = platform::formatUtf16V(format, args);
    va_end(args);
    return WriteText(level, text);
}

int CLogWriter::WriteText(int level, std::u16string_view text) {
    if (!logLevelPasses(level_, level) || fd_ < 0) return 1;
    if (text.size() > kMaxText) text = text.substr(0, kMaxText);
    std::string line;
    if (timeStamps_) {
        std::string stamp = platform::logStamp(platform::localNow());
        // Keeps one of the 30 bytes for the terminator, so at most 29 are stamp.
        std::size_t n = std::min(stamp.size(), stamp_.size() - 1);
        std::memcpy(stamp_.data(), stamp.data(), n);
        stamp_[n] = '\0';
        line.append(stamp_.data(), n);
        line.push_back(' ');
    }
    line += platform::toAnsi(text);
    line += "\r\n";
    // One write per line so that lines of several writers never interleave;
    // a failed write is ignored, as the callers ignore it.
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
    return 1;
}

void CLogWriter::Close() {
    if (fd_ >= 0) {
        ::fsync(fd_);
        ::close(fd_);
    }
    fd_ = -1;
}

} // namespace korven
