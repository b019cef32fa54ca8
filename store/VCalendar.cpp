#include "store/VCalendar.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/CodePage.h"
#include "store/AtomicFile.h"
#include "store/QuotedPrintable.h"

namespace korven::store {
namespace {

constexpr std::size_t kWorkBufferBytes = 1024;
constexpr std::string_view kDescriptionName = "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:";

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool startsWithEither(std::string_view s, std::string_view name) {
    // "NAME:" or "NAME;" (parameters follow)
    return s.size() > name.size() && startsWith(s, name) && (s[name.size()] == ':' || s[name.size()] == ';');
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string_view> words(std::string_view bytes) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        while (i < bytes.size() && isSpace(bytes[i])) ++i;
        std::size_t start = i;
        while (i < bytes.size() && !isSpace(bytes[i])) ++i;
        if (i > start) out.push_back(bytes.substr(start, i - start));
    }
    return out;
}

// Whether next starts on the line right after the one that ends with prev
// (both are views into the same file text).
bool directlyBelow(std::string_view prev, std::string_view next) {
    const char* gapStart = prev.data() + prev.size();
    const std::string_view gap(gapStart, std::size_t(next.data() - gapStart));
    return gap == "\r\n" || gap == "\n";
}

std::string_view afterLastColon(std::string_view word) {
    std::size_t colon = word.rfind(':');
    return colon == std::string_view::npos ? word : word.substr(colon + 1);
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
    return out;
}

// The text of a description or summary property. The value starts after
// the first colon: text that itself holds a colon must not lose its front.
std::u16string propertyText(std::string_view property) {
    std::size_t colon = property.find(':');
    std::string_view head = colon == std::string_view::npos ? std::string_view{} : property.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? property : property.substr(colon + 1);
    const bool utf8 = lower(head).find("charset=utf-8") != std::string::npos;
    while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
    // A value that ends in a soft line break (the writer folds after the
    // last byte when it fills the line) has nothing behind it: the "=" is
    // no text.
    if (!value.empty() && value.back() == '=') value.remove_suffix(1);
    value = value.substr(0, std::min(value.size(), kWorkBufferBytes));
    std::string decoded = decodeQuotedPrintable(value);
    return utf8 ? platform::fromUtf8(decoded) : platform::fromAnsi(decoded);
}

std::u16string checkPath(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (name.empty()) return kTextNoFileName;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".vcs") != 0) return kTextNotVcs;
    return {};
}

} // namespace

std::string formatVcsTime(const CalendarTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d00Z", t.year, t.month, t.day, (t.hour + 16) % 24, t.minute);
    return buffer;
}

int parseVcsTime(std::string_view value, CalendarTime& t) {
    std::string digits;
    std::copy_if(value.begin(), value.end(), std::back_inserter(digits), [](char c) { return c != 'Z'; });
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int fields = std::sscanf(digits.c_str(), "%4d%2d%2dT%2d%2d%2d", &year, &month, &day, &hour, &minute, &second);
    if (fields >= 1) t.year = std::uint16_t(year);
    if (fields >= 2) t.month = std::uint8_t(month);
    if (fields >= 3) t.day = std::uint8_t(day);
    if (fields >= 4) t.hour = std::uint8_t(((hour + 8) % 24 + 24) % 24);
    if (fields >= 5) t.minute = std::uint8_t(minute);
    return fields < 0 ? 0 : fields;
}

std::string VCalendarEvent::toBytes() const {
    std::string out;
    out += "BEGIN:VCALENDAR\r\n";
    out += "VERSION:1.0\r\n";
    out += "BEGIN:VEVENT\r\n";
    out += "DTSTART:" + formatVcsTime(start) + "\r\n";
    out += "DTEND:" + formatVcsTime(end) + "\r\n";
    out += encodeQuotedPrintable(kDescriptionName, platform::toAnsi(text));
    out += "\r\n";
    out += "END:VEVENT\r\n";
    out += "END:VCALENDAR\r\n";
    return out;
}

std::u16string VCalendarEvent::parse(std::string_view bytes) {
    const std::vector<std::string_view> all = words(bytes);
    if (all.empty() || all.front() != "BEGIN:VCALENDAR") return kTextOpenFailed;

    std::string description, summaryText;
    bool descriptionOpen = false, summaryOpen = false;
    for (std::size_t i = 1; i < all.size(); ++i) {
        std::string_view word = all[i];
        if (word == "END:VCALENDAR") {
            if (description.empty() && !summaryText.empty()) description = summaryText;
            summary = summaryText.empty() ? std::u16string{} : propertyText(summaryText);
            text = propertyText(description);
            return {};
        }
        if (startsWithEither(word, "DTSTART")) {
            parseVcsTime(afterLastColon(word), start);
        } else if (startsWithEither(word, "DTEND") || startsWithEither(word, "DUE")) {
            parseVcsTime(afterLastColon(word), end);
        } else if (startsWithEither(word, "DESCRIPTION;ENCODING=QUOTED-PRINTABLE")) {
            description = word;
            descriptionOpen = true;
            summaryOpen = false;
        } else if (startsWithEither(word, "SUMMARY;ENCODING=QUOTED-PRINTABLE")) {
            summaryText = word;
            summaryOpen = true;
            descriptionOpen = false;
        } else if (descriptionOpen || summaryOpen) {
            std::string& open = descriptionOpen ? description : summaryText;
            // After a soft line break ("=" at the end of a line) the next
            // line continues the value even when it holds a colon; an empty
            // line after the break ends the value, so the next property
            // ("END:VEVENT") is not taken into it.
            const bool continues = !open.empty() && open.back() == '=' && directlyBelow(all[i - 1], word);
            if (continues || word.find(':') == std::string_view::npos) {
                open += "\r\n";
                open += word;
            } else {
                descriptionOpen = summaryOpen = false;
            }
        }
    }
    return kTextOpenFailed;  // the file ended before END:VCALENDAR
}

FileResult VCalendarEvent::write(const std::filesystem::path& path) const {
    if (std::u16string refusal = checkPath(path); !refusal.empty()) return FileResult::failure(refusal);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return FileResult::failure(kTextOpenFailed);
    std::string bytes = toBytes();
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) return FileResult::failure(systemErrorText(errno));
    return FileResult::success();
}

FileResult VCalendarEvent::read(const std::filesystem::path& path) {
    if (std::u16string refusal = checkPath(path); !refusal.empty()) return FileResult::failure(refusal);
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileResult::failure(kTextOpenFailed);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return FileResult::failure(kTextOpenFailed);
    std::u16string failure = parse(bytes);
    return failure.empty() ? FileResult::success() : FileResult::failure(failure);
}

std::filesystem::path vcsExportFileName(const std::filesystem::path& folder, const CalendarTime& a, int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%.4d-%.2d-%.2dT%.2d-%.2d_%.3d.vcs", a.year, a.month, a.day, a.hour, a.minute, number);
    return folder.native() + "/" + name;
}

} // namespace korven::store
