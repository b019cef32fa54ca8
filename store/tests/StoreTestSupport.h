/*
 * Gives tests a temporary environment and known data: guards that set the time zone or create a
 * folder and undo it when they go out of scope, builders for filled-in records, and helpers for
 * raw file bytes. The byte helpers work in little-endian order on plain vectors, so a test can
 * build or inspect a file without the code it is testing. They do no range checks; a test checks
 * the size first.
 */
#pragma once
// Small builders and a scratch folder shared by the store's tests.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "contracts/MemoEntry.h"
#include "contracts/PhonebookEntry.h"
#include "store/FixedText.h"
#include "store/MessageEntry.h"

namespace korven::store::test {

// Sets the computer's time zone (a POSIX TZ rule, no zone files needed)
// for one test.
class TimeZone {
public:
    explicit TimeZone(const char* rule) {
        // The value is copied before setenv, which may invalidate the pointer getenv returned. An
        // empty optional means TZ was not set, which differs from TZ set to an empty text.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    // Puts TZ back or removes it, then calls tzset so that the C library's conversions follow at
    // once. Nested zones must end in reverse order, as scopes do.
    ~TimeZone() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the old zone a second time, at its own end of life.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp writes the unique name over the six X in place, so the pattern has to be a
        // modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "korven-store-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty vector, not an error. The stream buffer iterators
// keep whitespace and zero bytes.
inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Truncating matters when a test reuses a name: a shorter content must not keep the tail of a
    // longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline PhonebookEntry makeEntry(std::u16string_view name, std::uint16_t location = 1, std::u16string_view mobile = u"") {
    PhonebookEntry e{};
    e.location = location;
    setText(e.name, name);
    setText(e.mobile, mobile);
    return e;
}

// The start and end fields are not filled in here; a test that needs them sets them itself.
inline MemoEntry makeMemo(std::u16string_view title, std::uint16_t location = 1) {
    MemoEntry m{};
    m.location = location;
    m.cycle = 3;
    m.alarmYear = 2024;
    m.alarmMonth = 5;
    m.alarmDay = 17;
    m.alarmHour = 9;
    m.alarmMinute = 30;
    m.weekdays = 0x41;
    setText(m.title, title);
    return m;
}

inline MessageEntry makeMessage(std::u16string_view text, std::uint16_t location = 1) {
    MessageEntry m{};
    m.location = location;
    m.state = kMessageReceivedRead;
    m.index = 3;
    m.ucs2 = 1;
    setText(m.address, u"+8613800138000");
    setText(m.timestamp, u"24-05-17 09:30:00");
    setText(m.text, text);
    return m;
}

// Appends the lowest byte first: 400 is 0x190 and becomes 90 01 00 00.
inline void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

inline std::uint32_t getU32(const std::vector<std::uint8_t>& in, std::size_t at) {
    // Each byte is widened to 32 unsigned bits before the shift; as an int, a high byte of 0x80 or
    // more would not fit after << 24.
    return std::uint32_t(in[at]) | (std::uint32_t(in[at + 1]) << 8) | (std::uint32_t(in[at + 2]) << 16) |
           (std::uint32_t(in[at + 3]) << 24);
}

// Reads up to the first zero unit or maxUnits, whichever comes first, so a field that is full to
// its last unit still ends. The zero is not part of the result.
inline std::u16string u16Text(const std::vector<std::uint8_t>& in, std::size_t at, std::size_t maxUnits) {
    std::u16string s;
    for (std::size_t i = 0; i < maxUnits; ++i) {
        char16_t c = char16_t(in[at + 2 * i] | (in[at + 2 * i + 1] << 8));
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

} // namespace korven::store::test
