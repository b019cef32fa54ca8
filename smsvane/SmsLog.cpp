/*
 * Formats a line into a fixed buffer and writes it to the file as two-byte characters, low byte
 * first. With no file open a line is dropped, so callers need not check.
 */
#include "smsvane/SmsLog.h"

#include <cstdarg>
#include <string>

#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/LogFile.h"

namespace korven::sms {

void SmsLog::open(const char16_t* path) {
    if (!path) return;
    // Closing first means a failed open leaves no log rather than the previous one.
    close();
    // The failure lines name the commands that failed: private to the user.
    const int fd = platform::openLogFile(platform::toUtf8(path), platform::LogAccess::Private, platform::LogStart::Empty);
    if (fd < 0) return;
    file_ = ::fdopen(fd, "wb");
    if (!file_) ::close(fd);
}

void SmsLog::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void SmsLog::line(const char* format, ...) {
    if (!file_) return;
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n <= 0) return;
    // vsnprintf returns the untruncated length: a 600-character line gives 600, and 511 are
    // written.
    const std::size_t length = static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char le[2] = {c, 0};
        std::fwrite(le, 1, 2, file_);
    }
    std::fflush(file_);
}

} // namespace korven::sms
