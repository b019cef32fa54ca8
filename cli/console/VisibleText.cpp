/*
 * Turns arbitrary bytes into text that can be printed or put in JSON. decodeOne takes one UTF-8
 * sequence off the front; rewrite loops over it, writes each byte that does not decode as \xNN and
 * leaves each decoded code point to the function its caller passes. visibleText escapes controls
 * in that function, utf8OrEscaped copies them through, and visibleLines splits at line breaks and
 * hands the pieces to visibleText. No state is kept between calls.
 */
#include "cli/console/VisibleText.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace korven::cli {
namespace {

struct Decoded {
    char32_t code;
    std::size_t length;
};

// One well-formed UTF-8 sequence at the start of bytes, or nullopt.
std::optional<Decoded> decodeOne(std::string_view bytes) {
    // bytes must not be empty: the first byte is read without a test, and the callers loop only
    // while bytes are left.
    const auto b0 = static_cast<std::uint8_t>(bytes[0]);
    if (b0 < 0x80) return Decoded{b0, 1};
    std::size_t length;
    char32_t code, minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, code = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, code = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, code = b0 & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (bytes.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (b & 0x3F);
    }
    // minimum refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte sequence
    // has to reach, so it is not taken for a slash.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return Decoded{code, length};
}

std::string hexByte(unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", b);
    return text;
}

template <typename ShowCode>
std::string rewrite(std::string_view bytes, ShowCode show) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto one = decodeOne(bytes);
        if (!one) {
            out += hexByte(static_cast<unsigned char>(bytes[0]));
            // Only one byte is given up, so decoding starts again at the next: FF 41 comes out as
            // \xff followed by A.
            bytes.remove_prefix(1);
            continue;
        }
        show(out, one->code, bytes.substr(0, one->length));
        bytes.remove_prefix(one->length);
    }
    return out;
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto one = decodeOne(bytes);
        if (!one) return false;
        bytes.remove_prefix(one->length);
    }
    return true;
}

std::string visibleText(std::string_view bytes) {
    return rewrite(bytes, [](std::string& out, char32_t code, std::string_view raw) {
        switch (code) {
        case U'\n': out += "\\n"; return;
        case U'\r': out += "\\r"; return;
        case U'\t': out += "\\t"; return;
        }
        if (code < 0x20 || code == 0x7F) {
            out += hexByte(static_cast<unsigned char>(code));
        } else if (code >= 0x80 && code <= 0x9F) {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(code));
            out += text;
        } else {
            out += raw;
        }
    });
}

std::string visibleLines(std::string_view bytes) {
    std::string out;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A \r counts as part of the break only before \n; on a last line without one it stays and
        // is shown as \r.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += visibleText(line);
        if (end == std::string_view::npos) break;
        out += '\n';
        bytes.remove_prefix(end + 1);
    }
    return out;
}

std::string utf8OrEscaped(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    return rewrite(bytes, [](std::string& out, char32_t, std::string_view raw) { out += raw; });
}

} // namespace korven::cli
