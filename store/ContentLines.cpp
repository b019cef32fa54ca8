/*
 * Reads vCard-style text as logical lines and prepares text for writing in the same form. Physical
 * lines are pulled one ahead, joined while they continue the line before, and then cut into name,
 * parameters and raw value. The value stays undecoded until decodedValue undoes its transfer
 * encoding and charset; backslash escapes are left to unescapeText or splitEscaped, which work on
 * that result. For writing, escapeText comes before foldedLine, since folding counts the bytes
 * that are finally written.
 */
#include "store/ContentLines.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/CodePage.h"
#include "store/QuotedPrintable.h"

namespace korven::store {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Counted without the line end, but with the space that opens a continuation.
constexpr std::size_t kFoldBytes = 75;

// The position of the first c outside double quotes, or npos.
std::size_t findUnquoted(std::string_view s, char c, std::size_t from = 0) {
    bool quoted = false;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        else if (s[i] == c && !quoted) return i;
    }
    return std::string_view::npos;
}

// Empty pieces are kept, so "a;;b" gives three and even an empty text gives one; parseLine relies
// on that for head.front(). The pieces are views into s.
std::vector<std::string_view> splitUnquoted(std::string_view s, char c) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = findUnquoted(s, c);
        out.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

std::string unquoted(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

// Searches the whole head, because the word may stand bare or after "ENCODING=", and lines must be
// joined before the parameters are parsed.
bool quotedPrintable(std::string_view head) { return upperAscii(head).find("QUOTED-PRINTABLE") != std::string::npos; }

// The line must hold an unquoted colon, which next() checks first. "item1.tel;type=home,cell:123"
// gives the name TEL, one TYPE parameter with the values "home" and "cell", and the value "123".
ContentLine parseLine(std::string_view logical) {
    ContentLine line;
    const std::size_t colon = findUnquoted(logical, ':');
    const std::vector<std::string_view> head = splitUnquoted(logical.substr(0, colon), ';');
    std::string_view name = head.front();
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    line.name = upperAscii(name);
    for (std::size_t i = 1; i < head.size(); ++i) {
        ContentParam param;
        std::string_view values = head[i];
        // A parameter without "=", as in "TEL;CELL", keeps an empty name; param() counts it as a
        // TYPE.
        if (const std::size_t eq = values.find('='); eq != std::string_view::npos) {
            param.name = upperAscii(values.substr(0, eq));
            values.remove_prefix(eq + 1);
        }
        for (std::string_view v : splitUnquoted(values, ',')) param.values.push_back(unquoted(v));
        line.params.push_back(std::move(param));
    }
    line.value = std::string(logical.substr(colon + 1));
    return line;
}

// Strict conversion: nullopt when a byte is no character of the charset.
std::optional<std::string> toUtf8From(const std::string& charset, std::string_view bytes) {
    iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1)) return std::nullopt;  // NOLINT(performance-no-int-to-ptr): iconv's own failure value
    // Four output bytes for each input byte; should that not suffice, iconv reports failure and
    // the result is nullopt.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    ::iconv_close(cd);
    if (done == std::size_t(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - toLeft);
    return out;
}

// Bytes count as UTF-8 when converting them to UTF-16 and back reproduces them exactly.
bool validUtf8(std::string_view bytes) {
    const std::string copy(bytes);
    return platform::toUtf8(platform::fromUtf8(copy)) == copy;
}

}  // namespace

// Changes a to z only, so the bytes of multi-byte characters stay intact and the locale has no
// say.
std::string upperAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
    return out;
}

// Gathers the values of every parameter with this name, so "TYPE=home;TYPE=cell" and
// "TYPE=home,cell" give the same list. Names are stored in upper case, so wanted must be upper
// case too.
std::vector<std::string> ContentLine::param(std::string_view wanted, bool upper) const {
    std::vector<std::string> out;
    for (const ContentParam& p : params) {
        const bool bareType = wanted == "TYPE" && p.name.empty();
        if (p.name != wanted && !bareType) continue;
        // 4.0 quotes lists: TYPE="cell,voice".
        for (const std::string& v : p.values)
            for (std::string_view part : splitUnquoted(v, ','))
                out.push_back(upper ? upperAscii(part) : std::string(part));
    }
    return out;
}

bool ContentLine::hasType(std::string_view type) const {
    const std::vector<std::string> types = param("TYPE");
    return std::find(types.begin(), types.end(), upperAscii(type)) != types.end();
}

namespace {

// The first unquoted colon of a line that grows at its end: each byte is
// looked at once, however many continuations the line has.
class ColonScan {
public:
    // Must be given the same line each time, grown only at its end. Once the colon is found no
    // more bytes are looked at, which is why next() may then drop a trailing "=" without upsetting
    // the scan.
    std::size_t find(std::string_view line) {
        for (; colon_ == std::string_view::npos && scanned_ < line.size(); ++scanned_) {
            if (line[scanned_] == '"') quoted_ = !quoted_;
            else if (line[scanned_] == ':' && !quoted_) colon_ = scanned_;
        }
        return colon_;
    }

private:
    std::size_t scanned_ = 0;
    std::size_t colon_ = std::string_view::npos;
    // Carried from call to call, as a quoted text may run over a fold.
    bool quoted_ = false;
};

}  // namespace

std::vector<ContentLine> readContentLines(std::string_view bytes) {
    std::vector<ContentLine> out;
    forEachContentLine(bytes, [&](ContentLine&& line) {
        out.push_back(std::move(line));
        return true;
    });
    return out;
}

// Stops as soon as take returns false. The one line object can be reused after being moved from,
// because next() assigns it afresh.
void forEachContentLine(std::string_view bytes, const std::function<bool(ContentLine&&)>& take) {
    TextLines lines(bytes);
    ContentLineReader reader(lines);
    ContentLine line;
    while (reader.next(line))
        if (!take(std::move(line))) return;
}

// Reads the first line ahead, as next() expects one waiting in current_. A byte order mark left in
// place would become part of the first line's name.
ContentLineReader::ContentLineReader(LineSource& lines) : lines_(lines) {
    have_ = pull(current_);
    if (have_ && current_.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        current_.remove_prefix(kByteOrderMark.size());
}

bool ContentLineReader::pull(std::string_view& line) {
    if (!lines_.next(line)) return false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counts physical lines, so a logical line can report where it began.
    ++number_;
    return true;
}

bool ContentLineReader::next(ContentLine& out) {
    // One physical line at a time: no table of the file's lines is kept.
    while (have_) {
        // Taken before the line ahead is pulled, since pull() advances number_.
        const int first = number_;
        // Copied before the next pull, so the view from the source need not outlive it.
        std::string logical(current_);
        ColonScan scan;
        std::string_view next;
        have_ = pull(next);
        while (have_) {
            const std::size_t colon = scan.find(logical);
            // Tested before ordinary folding: a soft break loses its "=" and all leading blanks of
            // the next line, a fold just one blank. With quoted-printable, "ab=" and "  cd" join
            // to "abcd".
            const bool softBreak = colon != std::string::npos &&
                                   quotedPrintable(std::string_view(logical).substr(0, colon)) && !logical.empty() &&
                                   logical.back() == '=';
            if (softBreak) {
                // 2.1: the value goes on; some writers indent the next line.
                logical.pop_back();
                // A next line of blanks only adds nothing: npos is cut down to its size.
                logical += next.substr(std::min(next.find_first_not_of(" \t"), next.size()));
            } else if (!next.empty() && (next.front() == ' ' || next.front() == '\t')) {
                // Only the fold's own blank goes; a second one belongs to the text, so "ab" and "
                // cd" give "ab cd".
                logical += next.substr(1);
            } else {
                break;
            }
            have_ = pull(next);
        }
        current_ = next;
        // Blank lines and others without an unquoted colon are skipped, not reported.
        if (scan.find(logical) == std::string::npos) continue;
        out = parseLine(logical);
        out.line = first;
        return true;
    }
    return false;
}

// Quoted-printable is undone first, because the charset describes the decoded bytes. Gives nullopt
// when the bytes do not fit the declared charset or, with none declared, neither UTF-8 nor the
// ANSI code page.
std::optional<std::u16string> decodedValue(const ContentLine& line) {
    std::string bytes = line.value;
    const std::vector<std::string> encoding = line.param("ENCODING");
    const std::vector<std::string> types = line.param("TYPE");
    const bool qp = std::find(encoding.begin(), encoding.end(), "QUOTED-PRINTABLE") != encoding.end() ||
                    std::find(types.begin(), types.end(), "QUOTED-PRINTABLE") != types.end();
    if (qp) bytes = decodeQuotedPrintable(bytes);
    const std::vector<std::string> charset = line.param("CHARSET");
    if (!charset.empty() && charset.front() != "UTF-8") {
        const std::optional<std::string> utf8 = toUtf8From(charset.front(), bytes);
        if (!utf8) return std::nullopt;
        return platform::fromUtf8(*utf8);
    }
    if (validUtf8(bytes)) return platform::fromUtf8(bytes);
    // A declared UTF-8 that does not hold is refused instead of being tried as the code page.
    if (!charset.empty()) return std::nullopt;
    // No charset and no UTF-8: old phones write their own code page.
    const std::u16string text = platform::fromAnsi(bytes);
    if (platform::toAnsi(text) != bytes) return std::nullopt;
    return text;
}

// "\n" and "\N" become a line feed; any other escaped character stands for itself, so "\;" gives
// ";". A lone backslash at the end is kept.
std::u16string unescapeText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char16_t next = text[++i];
        out += (next == u'n' || next == u'N') ? u'\n' : next;
    }
    return out;
}

// Splits before unescaping, so an escaped separator stays in its part: "a\;b;c" split at ";" gives
// "a;b" and "c".
std::vector<std::u16string> splitEscaped(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == u'\\') {
            ++i;
            continue;
        }
        if (i == text.size() || text[i] == separator) {
            out.push_back(unescapeText(text.substr(start, std::min(i, text.size()) - start)));
            start = i + 1;
        }
    }
    return out;
}

// Going byte by byte is sound in UTF-8, where bytes of multi-byte characters never equal these
// ASCII ones. Structured values must be escaped part by part before joining, or their separators
// are escaped as well.
std::string escapeText(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            ++i;  // a line end reads back as "\n"
            out += "\\n";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Takes a line without its end and adds CRLF. Breaks fall between UTF-8 characters: 80 ASCII bytes
// become 75, then a space and the remaining 5.
std::string foldedLine(std::string_view line) {
    std::string out;
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(line[i]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        // A character cut short at the end of the line must not push i past it.
        length = std::min(length, line.size() - i);
        if (width + length > kFoldBytes) {
            out += "\r\n ";
            width = 1;
        }
        out.append(line.substr(i, length));
        width += length;
        i += length;
    }
    return out + "\r\n";
}

}  // namespace korven::store
