#pragma once
// The router's whole vocabulary as one table: what line an identifier makes,
// how long its reply may take and whether the reply arrives as a
// notification. Pure data and pure functions; no port here.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korven::atorix {

// A finished line plus the terminating zero must fit this buffer.
inline constexpr std::size_t kLineBufferSize = 260;
// Longest parameter the callers may pass, in UTF-16 characters.
inline constexpr int kMaxParameterChars = 259;
// The free-text identifier: sends its parameter as the whole line.
inline constexpr int kFreeTextId = 62;
inline constexpr int kLastCatalogueId = 65;

enum class LineShape {
    Constant,       // text is the whole line
    WithParameter,  // text + converted parameter + suffix
    Empty,          // nothing at all, not even "\r\n"
};

struct CatalogueRow {
    LineShape shape;
    std::string_view text;    // line, or the part before the parameter
    std::string_view suffix;  // after the parameter (WithParameter only)
    int replyMs;
    bool replyAsNotification;  // goes to the second port whatever its reply time
};

// The row of an identifier; ids above the catalogue share one empty row.
// Null for negative ids, which no caller can mean.
const CatalogueRow* catalogueRow(int id);

// Second port when the reply is not read back: no reply time, or a row
// whose reply (network list, call progress) comes as a notification.
bool usesSecondPort(const CatalogueRow& row);

enum class BuildError {
    MissingParameter,   // identifier takes a parameter and none was given
    ParameterTooLong,   // over kMaxParameterChars or the line would overflow
    LineBreakInParameter,  // CR, LF, Ctrl-Z or Esc would end the line early
};

struct BuiltLine {
    std::optional<BuildError> error;
    std::string line;  // without terminating zero; valid when !error
};

// Builds the line of a row from an already converted 8-bit parameter.
// Parameter bytes after an embedded zero are dropped, as the C formatting
// of the line would. freeText allows any bytes in the parameter.
BuiltLine buildLine(const CatalogueRow& row, std::optional<std::string_view> ansiParameter, bool freeText);

} // namespace korven::atorix
