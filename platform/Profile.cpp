/*
 * Fetches one value from an ini file, reading the file anew on each call. The bytes are decoded to
 * UTF-16, profileLookup() walks the lines to the section and key, and the integer and text readers
 * then apply their own rules for defaults, parsing and length. A missing file or key travels as
 * nullopt, which keeps it apart from a key that is present but empty.
 */
#include "platform/Profile.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/CodePage.h"

namespace korven::platform {
namespace {

// The carriage return counts as a blank, so trimming also removes the end of a CRLF line; the line
// feed is absent because lines are split at it.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// Names are ASCII in every file we read; other characters compare exactly.
bool equalsNoCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(char16_t(static_cast<unsigned char>(b[i])))) return false;
    }
    return true;
}

// Removes one matching pair only: a value that opens with one kind of quote and closes with
// another stays whole, as does a lone quote character, which is why two units are required.
std::u16string_view stripQuotes(std::u16string_view v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Checks the pattern of lead and continuation bytes, not the code points they form. A lone 0xE4
// asks for two more bytes, runs past the end and gives false, which sends the file to the ANSI
// decoder.
bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (extra == 9 || i + extra >= s.size() + (extra == 0)) return extra == 0;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// The marks are tested before the content, and ANSI comes last because any bytes can be taken for
// it, while accented ANSI text seldom passes as UTF-8.
std::u16string decodeFile(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string out;
        // Low byte first: 0x41 0x00 becomes 0x0041. An odd byte at the end is dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(char16_t(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return out;
    }
    std::string_view view(bytes);
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF") return fromUtf8(view.substr(3));
    if (isValidUtf8(view)) return fromUtf8(view);
    return fromAnsi(view);
}

std::optional<std::u16string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeFile(bytes);
}

} // namespace

std::optional<std::u16string> profileLookup(std::u16string_view content, std::string_view section,
                                            std::string_view key) {
    bool inSection = false;
    while (!content.empty()) {
        std::size_t end = content.find(u'\n');
        std::u16string_view line = trim(content.substr(0, end));
        content = end == std::u16string_view::npos ? std::u16string_view{} : content.substr(end + 1);
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            std::size_t close = line.find(u']');
            // A header without its closing bracket uses the rest of the line as the name. For
            // "[Port]" close is 5, so 4 characters are taken from index 1; "[Port" gives the same
            // 4 from the line's size.
            std::u16string_view name = trim(line.substr(1, close == std::u16string_view::npos ? line.size() - 1
                                                                                               : close - 1));
            // Only the first section of that name is searched.
            if (inSection) return std::nullopt;
            inSection = equalsNoCase(name, section);
            continue;
        }
        if (!inSection) continue;
        std::size_t eq = line.find(u'=');
        // Without an equals sign eq is npos and the whole line is the name, so a bare key is found
        // with an empty value.
        std::u16string_view name = trim(line.substr(0, eq));
        if (!equalsNoCase(name, key)) continue;
        if (eq == std::u16string_view::npos) return std::u16string{};
        // Blanks outside the quotes go first, then the quotes, so blanks inside them survive.
        return std::u16string(stripQuotes(trim(line.substr(eq + 1))));
    }
    return std::nullopt;
}

int profileParseInt(std::u16string_view value) {
    std::size_t i = 0;
    while (i < value.size() && isBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
    // Unsigned arithmetic keeps the wrap well defined: "4294967295" comes out as -1, and "-5" is 0
    // - 5 modulo 2^32, which converts back to -5.
    std::uint32_t result = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        result = result * 10u + std::uint32_t(value[i] - u'0');
    if (negative) result = 0u - result;
    return static_cast<int>(result);
}

int profileInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int defaultValue) {
    std::optional<std::u16string> content = readFile(file);
    if (!content) return defaultValue;
    std::optional<std::u16string> value = profileLookup(*content, section, key);
    // Only an absent or empty value takes the default; a text such as "abc" goes on to the parser
    // and gives 0.
    if (!value || value->empty()) return defaultValue;
    return profileParseInt(*value);
}

std::u16string profileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::u16string_view defaultValue) {
    std::optional<std::u16string> value;
    if (std::optional<std::u16string> content = readFile(file)) value = profileLookup(*content, section, key);
    std::u16string result = value ? std::move(*value) : std::u16string(defaultValue);
    // The cut comes after the choice, so an overlong default is shortened too.
    if (result.size() > kProfileTextMax) result.resize(kProfileTextMax);
    return result;
}

} // namespace korven::platform
