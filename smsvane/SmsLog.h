#pragma once
// The library's own log: UTF-16LE lines without a byte-order mark, one per
// failure, written only while a file is open.
#include <cstdio>

namespace korven::sms {

class SmsLog {
public:
    SmsLog() = default;
    SmsLog(const SmsLog&) = delete;
    SmsLog& operator=(const SmsLog&) = delete;
    ~SmsLog() { close(); }

    // Creates or empties the file; a path that cannot be opened leaves no log.
    void open(const char16_t* path);
    void close();
    // printf-style; the result is ASCII and is widened to UTF-16.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* file_ = nullptr;
};

} // namespace korven::sms
