/*
 * Expands a printf-style UTF-16 format in one pass: plain units are copied, and a % specification
 * is parsed into flags, width, precision and length before its argument is taken. Numbers go
 * through snprintf with a narrow conversion rebuilt from those parts, and the result is widened.
 * Text is cut, decoded and padded here, because char and char16_t strings need different handling.
 * Arguments are taken strictly in order, so one read with the wrong type also spoils those after
 * it.
 */
#include "platform/WideFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/CodePage.h"

namespace korven::platform {
namespace {

enum class Length { None, Char, Short, Long, LongLong, Size, Max, PtrDiff, LongDouble };

// Pads a piece of text to the field width, as printf does for strings.
void appendPadded(std::u16string& out, std::u16string_view text, int width, bool left) {
    // A width of -1 means none was given. Width 5 with "abc" gives 2 blanks; text longer than the
    // width is kept whole, not cut.
    std::size_t pad = width > 0 && std::size_t(width) > text.size() ? std::size_t(width) - text.size() : 0;
    if (!left) out.append(pad, u' ');
    out.append(text);
    if (left) out.append(pad, u' ');
}

// The returned view points into store, so store must stay alive and unchanged until the view has
// been used.
std::u16string_view wideArg(const char16_t* s, int precision, std::u16string& store) {
    if (!s) s = u"(null)";
    std::size_t n = 0;
    while (s[n] && (precision < 0 || n < std::size_t(precision))) ++n;
    store.assign(s, n);
    return store;
}

std::u16string narrowArg(const char* s, int precision) {
    if (!s) s = "(null)";
    // Precision counts bytes before decoding, and strnlen reads no further than that. In page 936
    // a limit that falls inside a two-byte character leaves a lone lead byte, which fromAnsi turns
    // into U+FFFD.
    std::size_t n = precision < 0 ? std::strlen(s) : strnlen(s, std::size_t(precision));
    return fromAnsi(std::string_view(s, n));
}

template <typename T>
void appendNumber(std::u16string& out, const std::string& conversion, T value) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
    if (n < 0) return;
    // snprintf returns the full length even when it had to cut, so the second call can get an
    // exact buffer. 511 characters still fit in the first one; 512 do not, because the terminating
    // zero needs a byte.
    if (std::size_t(n) >= sizeof buffer) {
        std::string big(std::size_t(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), conversion.c_str(), value);
        big.resize(std::size_t(n));
        for (char c : big) out.push_back(char16_t(static_cast<unsigned char>(c)));
        return;
    }
    for (int i = 0; i < n; ++i) out.push_back(char16_t(static_cast<unsigned char>(buffer[i])));
}

std::string lengthText(Length length) {
    switch (length) {
    case Length::None: return "";
    case Length::Char: return "hh";
    case Length::Short: return "h";
    case Length::Long: return "l";
    case Length::LongLong: return "ll";
    case Length::Size: return "z";
    case Length::Max: return "j";
    case Length::PtrDiff: return "t";
    case Length::LongDouble: return "L";
    }
    return "";
}

} // namespace

std::u16string formatUtf16V(const char16_t* format, va_list args) {
    std::u16string out;
    if (!format) return out;
    va_list ap;
    // Reading from a copy leaves the caller's list where it was, even where va_list is an array
    // type that would otherwise be advanced through the parameter.
    va_copy(ap, args);
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        const char16_t* start = p++;
        std::string flags;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') flags.push_back(char(*p++));
        int width = -1;
        if (*p == u'*') {
            width = va_arg(ap, int);
            // As in C, a negative width from "*" means left-justified: "%*d" with -6 becomes
            // "%-6d".
            if (width < 0) {
                flags.push_back('-');
                width = -width;
            }
            ++p;
        } else {
            for (; *p >= u'0' && *p <= u'9'; ++p) width = (width < 0 ? 0 : width) * 10 + (*p - u'0');
        }
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            if (*p == u'*') {
                // A negative value here counts as no precision, since the later tests treat
                // anything below 0 that way.
                precision = va_arg(ap, int);
                ++p;
            } else {
                for (; *p >= u'0' && *p <= u'9'; ++p) precision = precision * 10 + (*p - u'0');
            }
        }
        Length length = Length::None;
        bool wideString = false;  // "ls" / "ws" / "lc"
        bool narrowString = false;  // "hs" / "hc"
        if (*p == u'h') {
            ++p;
            if (*p == u'h') {
                length = Length::Char;
                ++p;
            } else {
                length = Length::Short;
                // Whether h means a short or narrow text depends on the conversion letter, which
                // is not read yet, so both are noted.
                narrowString = true;
            }
        } else if (*p == u'l') {
            ++p;
            if (*p == u'l') {
                length = Length::LongLong;
                ++p;
            } else {
                length = Length::Long;
                wideString = true;
            }
        } else if (*p == u'w') {
            ++p;
            wideString = true;
        } else if (*p == u'z') {
            length = Length::Size;
            ++p;
        } else if (*p == u'j') {
            length = Length::Max;
            ++p;
        } else if (*p == u't') {
            length = Length::PtrDiff;
            ++p;
        } else if (*p == u'L') {
            length = Length::LongDouble;
            ++p;
        } else if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
            length = Length::LongLong;
            p += 3;
        }
        char16_t conv = *p;
        bool left = flags.find('-') != std::string::npos;
        // Width and precision are written out as digits, so a "*" from the format never reaches
        // snprintf, which is passed just the one value.
        std::string conversion = "%" + flags + (width >= 0 ? std::to_string(width) : "") +
                           (precision >= 0 ? "." + std::to_string(precision) : "");
        std::u16string store;
        switch (conv) {
        case u'%': out.push_back(u'%'); break;
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            std::string s = conversion + lengthText(length) + char(conv);
            bool isSigned = conv == u'd' || conv == u'i';
            switch (length) {
            case Length::Long:
                isSigned ? appendNumber(out, s, va_arg(ap, long)) : appendNumber(out, s, va_arg(ap, unsigned long));
                break;
            case Length::LongLong:
            case Length::Max:
                isSigned ? appendNumber(out, s, va_arg(ap, long long))
                         : appendNumber(out, s, va_arg(ap, unsigned long long));
                break;
            case Length::Size:
            case Length::PtrDiff:
                isSigned ? appendNumber(out, s, va_arg(ap, std::ptrdiff_t)) : appendNumber(out, s, va_arg(ap, std::size_t));
                break;
            // char and short arrive promoted to int, so int is what must be read. The hh or h in
            // the conversion then narrows it: 300 under "%hhu" prints 44.
            case Length::None:
            case Length::Char:
            case Length::Short:
            case Length::LongDouble:
                isSigned ? appendNumber(out, s, va_arg(ap, int)) : appendNumber(out, s, va_arg(ap, unsigned));
                break;
            }
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (length == Length::LongDouble)
                appendNumber(out, conversion + "L" + char(conv), va_arg(ap, long double));
            else
                appendNumber(out, conversion + char(conv), va_arg(ap, double));
            break;
        case u'p': appendNumber(out, conversion + "p", va_arg(ap, void*)); break;
        case u'c':
        case u'C': {
            int c = va_arg(ap, int);
            char16_t unit = (conv == u'C' || narrowString) ? fromAnsi(std::string(1, char(c))).front() : char16_t(c);
            appendPadded(out, std::u16string_view(&unit, 1), width, left);
            break;
        }
        case u's':
        case u'S': {
            // "%hs", "%hS" and "%S" are narrow; "%s", "%ls", "%ws" and "%lS" are wide.
            bool narrow = narrowString || (conv == u'S' && !wideString);
            if (narrow)
                appendPadded(out, narrowArg(va_arg(ap, const char*), precision), width, left);
            else
                appendPadded(out, wideArg(va_arg(ap, const char16_t*), precision, store), width, left);
            break;
        }
        // The pointer is still taken, so that the arguments after it stay in step with the format.
        case u'n': (void)va_arg(ap, void*); break;
        case u'\0':  // a lone "%" at the end: keep it as text
            out.append(start, p);
            // Steps back so that the loop's ++p lands on the terminating zero again instead of
            // beyond it.
            --p;
            break;
        default:  // not a conversion: copy it as written
            // "%5y" comes out as "%5y", and no argument is taken for the y.
            out.append(start, p + 1);
            break;
        }
    }
    va_end(ap);
    return out;
}

std::u16string formatUtf16(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string out = formatUtf16V(format, args);
    va_end(args);
    return out;
}

} // namespace korven::platform
