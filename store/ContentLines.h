#pragma once
// The line format vCard and iCalendar share: "NAME;PARAM=VALUE:value" lines,
// folded (a line end followed by a space or tab continues the line) and, in
// vCard 2.1, quoted-printable values continued after a soft line break "=".
// Pure: bytes in, lines out.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/LineSource.h"

namespace korven::store {

struct ContentParam {
    std::string name;  // upper case; empty for a 2.1 bare value ("CELL")
    std::vector<std::string> values;  // unquoted; a comma list split
};

struct ContentLine {
    std::string name;  // upper case, without a "group." prefix
    std::vector<ContentParam> params;
    std::string value;  // as written, unfolded (quoted-printable still coded)
    int line = 0;  // 1-based: the physical line it begins on

    // Values of a parameter, "TYPE" also collecting 2.1's bare values; upper
    // case when asked.
    std::vector<std::string> param(std::string_view name, bool upper = true) const;
    bool hasType(std::string_view type) const;  // TYPE value, any case
};

// Unfolds and splits the text (CRLF or LF, a UTF-8 byte-order mark dropped).
// Lines without a colon are passed over.
std::vector<ContentLine> readContentLines(std::string_view bytes);
// The same lines one at a time, as they are read: take returns false to
// stop. A reader keeps only the object it is building.
void forEachContentLine(std::string_view bytes, const std::function<bool(ContentLine&&)>& take);

// The lines of a source as they are asked for: the source's lines are read
// once, and only the line being unfolded is held.
class ContentLineReader {
public:
    explicit ContentLineReader(LineSource& lines);
    // The next line; false at the end.
    bool next(ContentLine& out);

private:
    bool pull(std::string_view& line);

    LineSource& lines_;
    std::string_view current_;  // the source's line read ahead, valid until the next pull
    bool have_ = false;
    int number_ = 0;
};

// The value as text: quoted-printable decoded when ENCODING says so, then
// converted from its CHARSET (UTF-8 when none is named, or the system code
// page for a 2.1 value that is no UTF-8). Empty when the bytes are no text
// in that charset: such a value is refused, never guessed at.
std::optional<std::u16string> decodedValue(const ContentLine& line);

// Backslash escapes of 3.0 / 4.0 / iCalendar texts: \n \N \\ \, \; (and
// \: which some writers add).
std::u16string unescapeText(std::u16string_view text);
// A structured or list value split at separators that are not escaped,
// each part unescaped.
std::vector<std::u16string> splitEscaped(std::u16string_view text, char16_t separator);
// The text escaped for a 3.0 / iCalendar value.
std::string escapeText(std::string_view utf8);

// "NAME...:value" folded at 75 bytes without splitting a UTF-8 character,
// ended by CRLF.
std::string foldedLine(std::string_view line);

std::string upperAscii(std::string_view s);

}  // namespace korven::store
