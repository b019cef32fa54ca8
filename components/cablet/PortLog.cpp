/*
 * Gathers the bytes of each direction in a buffer of its own and writes them out as time-stamped
 * lines. Buffered traffic goes the same way each time: it is taken out of the buffer, masked, made
 * printable and handed to writeLine. Events skip the buffers and the masking, so they can appear
 * ahead of traffic that is still waiting.
 */
#include "components/cablet/PortLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "components/cablet/SecretMask.h"
#include "platform/LogFile.h"

namespace korven::cablet {
namespace {
bool endsLine(char c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0x1B; }
bool hasText(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return !endsLine(c); });
}
} // namespace

bool PortLog::open(const std::string& path) {
    // Closing first sends text still buffered to the old file, not the new one.
    close();
    int fd = platform::openLogFile(path, platform::LogAccess::Private, platform::LogStart::Append);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "a");
    // fdopen takes over the descriptor only if it succeeds; otherwise it must be closed here.
    if (!file_) {
        ::close(fd);
        return false;
    }
    return true;
}

void PortLog::close() {
    if (!file_) return;
    // Flush while file_ is still set, because writeLine drops everything without it.
    flush();
    std::fclose(file_);
    file_ = nullptr;
}

void PortLog::event(std::string_view text) { writeLine("--", text); }

void PortLog::flush() {
    // Masking comes before printable so that it sees the raw bytes, not their escapes.
    if (!sent_.empty()) writeLine(">>", printable(maskSecrets(std::exchange(sent_, {}))));
    if (!received_.empty()) writeLine("<<", printable(maskSecrets(std::exchange(received_, {}))));
}

// Line ends before any text stay with the text that follows. "\r\nOK\r\n" is therefore one logged
// line, written when the next text byte arrives.
void PortLog::traffic(std::string& pending, std::string_view bytes, const char* tag) {
    if (!file_) return;
    for (char c : bytes) {
        // A line is its text and the line ends after it; it is written when
        // the next text begins, so the ends never stand alone.
        if (!endsLine(c) && !pending.empty() && endsLine(pending.back()) && hasText(pending))
            writeLine(tag, printable(maskSecrets(std::exchange(pending, {}))));
        pending += c;
    }
}

void PortLog::flushCompleteLines() {
    // If this runs between a CR and its LF, the LF waits and opens the next logged line.
    for (auto [pending, tag] : {std::pair{&sent_, ">>"}, std::pair{&received_, "<<"}}) {
        if (!pending->empty() && endsLine(pending->back()) && hasText(*pending))
            writeLine(tag, printable(maskSecrets(std::exchange(*pending, {}))));
    }
}

void PortLog::writeLine(const char* tag, std::string_view text) {
    if (!file_) return;
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // The text is a view with no terminating zero, so its length is passed along.
    std::fprintf(file_, "%s.%03lld %s %.*s\n", stamp, static_cast<long long>(millis), tag,
                 static_cast<int>(text.size()), text.data());
    std::fflush(file_);
}

// A backslash is doubled so that a typed "\r" differs from a real CR. Bytes from 0x80 up pass
// unchanged, which keeps UTF-8 readable.
std::string PortLog::printable(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control bytes.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else out += c;
    }
    return out;
}

} // namespace korven::cablet
