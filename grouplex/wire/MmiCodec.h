#pragma once
// Text forms of the card's AT##MMI binary records: lower-case hexadecimal
// dumps, 16-bit fields in either byte order, UCS2 names, and the zero-run
// packing that handshake versions other than 1 apply to whole lines.
// Header-only pure functions: the libraries and the simulated card share them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korven::mmi {

using Bytes = std::vector<std::uint8_t>;

inline std::string toHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0x0F]);
    }
    return out;
}
inline std::string toHex(const Bytes& bytes) { return toHex(bytes.data(), bytes.size()); }

inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whole text must be pairs of hex digits (either case); else nullopt.
inline std::optional<Bytes> fromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

// The leading run of hex digits of text (a payload ends at "\r" or any
// other non-digit).
inline std::string_view hexPrefix(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && hexValue(text[n]) >= 0) ++n;
    return text.substr(0, n);
}

// Runs of seven or more '0' become "xx" and the run length in four hex
// digits; shorter runs stay. The last character is always copied as it is,
// so a trailing run never swallows the line's final character.
inline std::string packZeroRuns(std::string_view line) {
    constexpr std::size_t kMinRun = 7, kMaxRun = 0xFFFF;
    std::string out;
    out.reserve(line.size());
    if (line.empty()) return out;
    const std::size_t body = line.size() - 1;
    std::size_t i = 0;
    while (i < body) {
        if (line[i] != '0') {
            out.push_back(line[i++]);
            continue;
        }
        std::size_t run = 0;
        while (i + run < body && line[i + run] == '0' && run < kMaxRun) ++run;
        if (run >= kMinRun) {
            static constexpr char kDigits[] = "0123456789abcdef";
            out += "xx";
            for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(run >> shift) & 0xF]);
        } else {
            out.append(run, '0');
        }
        i += run;
    }
    out.push_back(line.back());
    return out;
}

// Every "xx" followed by four hex digits becomes that many '0'. An "xx" not
// followed by four digits is kept. A result longer than maxSize fails, so a
// hostile count cannot make a reply balloon.
inline std::optional<std::string> unpackZeroRuns(std::string_view text, std::size_t maxSize) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == 'x' && i + 5 < text.size() && text[i + 1] == 'x') {
            int value = 0;
            bool digits = true;
            for (int k = 0; k < 4; ++k) {
                int d = hexValue(text[i + 2 + k]);
                if (d < 0) { digits = false; break; }
                value = value << 4 | d;
            }
            if (digits) {
                if (out.size() + static_cast<std::size_t>(value) > maxSize) return std::nullopt;
                out.append(static_cast<std::size_t>(value), '0');
                i += 6;
                continue;
            }
        }
        out.push_back(text[i++]);
        if (out.size() > maxSize) return std::nullopt;
    }
    return out;
}

// Appends fields to a binary record.
class RecordWriter {
public:
    explicit RecordWriter(bool bigEndian = true) : bigEndian_(bigEndian) {}
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v) {
        if (bigEndian_) { u8(static_cast<std::uint8_t>(v >> 8)); u8(static_cast<std::uint8_t>(v)); }
        else { u8(static_cast<std::uint8_t>(v)); u8(static_cast<std::uint8_t>(v >> 8)); }
    }
    void raw(const std::uint8_t* data, std::size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
    void zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void utf16(std::u16string_view text) { for (char16_t c : text) u16(c); }
    const Bytes& bytes() const { return bytes_; }

private:
    bool bigEndian_;
    Bytes bytes_;
};

// Reads fields of a binary record; any read past the end sets failed() and
// yields zeros, so a short record is detected once at the end.
class RecordReader {
public:
    RecordReader(const Bytes& bytes, bool bigEndian = true) : bytes_(bytes), bigEndian_(bigEndian) {}
    std::uint8_t u8() {
        if (pos_ >= bytes_.size()) { failed_ = true; return 0; }
        return bytes_[pos_++];
    }
    std::uint16_t u16() {
        std::uint16_t a = u8(), b = u8();
        return bigEndian_ ? static_cast<std::uint16_t>(a << 8 | b) : static_cast<std::uint16_t>(b << 8 | a);
    }
    std::u16string utf16(std::size_t units) {
        std::u16string out;
        for (std::size_t i = 0; i < units && !failed_; ++i) out.push_back(static_cast<char16_t>(u16()));
        return failed_ ? std::u16string() : out;
    }
    std::string ascii(std::size_t count) {
        if (pos_ + count > bytes_.size()) { failed_ = true; return {}; }
        std::string out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                        bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
        pos_ += count;
        return out;
    }
    void skip(std::size_t n) {
        if (pos_ + n > bytes_.size()) { failed_ = true; pos_ = bytes_.size(); return; }
        pos_ += n;
    }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool failed() const { return failed_; }

private:
    const Bytes& bytes_;
    bool bigEndian_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// UCS2 as the standard phonebook commands carry it with AT+CSCS="UCS2":
// four upper-case hex digits per UTF-16 unit, big-endian.
inline std::string ucs2Hex(std::u16string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 4);
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
    return out;
}

inline std::optional<std::u16string> fromUcs2Hex(std::string_view hex) {
    if (hex.size() % 4 != 0) return std::nullopt;
    std::u16string out;
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int d = hexValue(hex[i + k]);
            if (d < 0) return std::nullopt;
            v = v << 4 | static_cast<unsigned>(d);
        }
        out.push_back(static_cast<char16_t>(v));
    }
    return out;
}

// The text of a fixed UTF-16 field up to its NUL (or the field's end).
template <std::size_t N>
std::u16string_view fieldText(const char16_t (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return {field, n};
}

// Copies text into a fixed field, zero-filled behind it; text that does not
// fit leaves room for the NUL and reports false.
template <std::size_t N>
bool setFieldText(char16_t (&field)[N], std::u16string_view text) {
    std::size_t n = text.size() < N ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : u'\0';
    return n == text.size();
}

} // namespace korven::mmi
