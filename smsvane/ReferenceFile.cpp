/*
 * Stores one integer from 0 to 255 as a line of decimal text and reads it back; saving refuses
 * values that loading would reject.
 */
#include "smsvane/ReferenceFile.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/ProgramPaths.h"

namespace korven::sms {

std::optional<std::filesystem::path> defaultReferenceFile() {
    const auto folder = platform::userStateFolder();
    if (!folder) return std::nullopt;
    return *folder / "sms-reference";
}

std::optional<int> loadReference(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[8] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    int value = 0, digits = 0;
    for (ssize_t i = 0; i < n && text[i] != '\n'; ++i, ++digits) {
        // The digit limit is tested before the arithmetic, so value cannot pass 999: "0255" fails
        // at its fourth character, "256" at the range check below.
        if (text[i] < '0' || text[i] > '9' || digits == 3) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (digits == 0 || value > 255) return std::nullopt;
    return value;
}

bool saveReference(const std::filesystem::path& file, int reference) {
    if (reference < 0 || reference > 255) return false;
    std::filesystem::path temporary = file;
    temporary += ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    char text[8];
    const int n = std::snprintf(text, sizeof text, "%d\n", reference);
    const bool written = ::write(fd, text, static_cast<std::size_t>(n)) == n;
    // Closes even after a failed or short write; its result counts because some file systems
    // report write errors only here.
    const bool closed = ::close(fd) == 0;
    // The rename replaces the old file in one step, so a concurrent load never meets a
    // half-written number.
    if (written && closed && std::rename(temporary.c_str(), file.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace korven::sms
