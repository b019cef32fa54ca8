/*
 * Converts UTF-16 text to and from the process-wide ANSI page and UTF-8. The page conversions use
 * iconv with one descriptor per thread and direction, reopened when a call finds that the page has
 * changed since that thread's last one. Input that cannot be converted gets one substitute
 * character, and the loop goes on behind it. The UTF-8 functions are written out by hand and do
 * not depend on the page.
 */
#include "platform/CodePage.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include <iconv.h>

namespace korven::platform {
namespace {

std::atomic<int> g_codePage{kDefaultCodePage};

// iconv's names for the Windows pages we may meet; others as "CP<n>".
std::string iconvName(int codePage) {
    switch (codePage) {
    case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 54936: return "GB18030";
    default: return "CP" + std::to_string(codePage);
    }
}

// One converter per thread and direction: iconv_t carries state and must not
// be shared between threads.
class Converter {
public:
    Converter(bool toPage) : toPage_(toPage) {}
    ~Converter() { reset(); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The descriptor stays owned by this object and is valid until a call with another page closes
    // it, so callers must not keep or close it.
    iconv_t get(int codePage) {
        if (cd_ != iconv_t(-1) && page_ == codePage) {
            // Back to the initial shift state, so nothing left by the previous text affects this
            // one.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            return cd_;
        }
        reset();
        std::string page = iconvName(codePage);
        // iconv_open takes the target first. Naming the byte order keeps a byte order mark out of
        // the result.
        cd_ = toPage_ ? iconv_open(page.c_str(), "UTF-16LE") : iconv_open("UTF-16LE", page.c_str());
        page_ = codePage;
        return cd_;
    }

private:
    void reset() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
        cd_ = iconv_t(-1);
    }
    bool toPage_;
    iconv_t cd_ = iconv_t(-1);
    int page_ = 0;
};

Converter& toPageConverter() {
    thread_local Converter c(true);
    return c;
}
Converter& fromPageConverter() {
    thread_local Converter c(false);
    return c;
}

// Writes the low byte first whatever the machine's own order, to match UTF-16LE: 0x4E2D becomes 2D
// 4E.
std::string utf16leBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

bool setAnsiCodePage(int codePage) {
    std::string page = iconvName(codePage);
    iconv_t probe = iconv_open(page.c_str(), "UTF-16LE");
    if (probe == iconv_t(-1)) return false;
    iconv_close(probe);
    g_codePage.store(codePage);
    return true;
}

int ansiCodePage() { return g_codePage.load(); }

std::string toAnsi(std::u16string_view text) {
    iconv_t cd = toPageConverter().get(ansiCodePage());
    std::string out;
    if (cd == iconv_t(-1)) {  // cannot happen after setAnsiCodePage's probe; stay defined anyway
        for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
        return out;
    }
    std::string in = utf16leBytes(text);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char chunk[256];
    while (inLeft > 0) {
        char* outPtr = chunk;
        std::size_t outLeft = sizeof chunk;
        std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(chunk, outPtr);
        // E2BIG just means chunk is full; iconv has moved inPtr and inLeft on, so the next round
        // continues with an empty chunk.
        if (rc != std::size_t(-1) || errno == E2BIG) continue;
        // EILSEQ or EINVAL: the unit at inPtr (or its pair) has no place in the page.
        std::size_t index = (in.size() - inLeft) / 2;
        // A pair is skipped whole and gives one '?'. For "A" and an emoji the page lacks, 4 of 6
        // bytes are left, index is 1 and skip is 4.
        std::size_t skip = (isHigh(text[index]) && index + 1 < text.size() && isLow(text[index + 1])) ? 4 : 2;
        out.push_back('?');
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::u16string fromAnsi(std::string_view bytes) {
    iconv_t cd = fromPageConverter().get(ansiCodePage());
    std::u16string out;
    if (cd == iconv_t(-1)) {
        for (char c : bytes) out.push_back(static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'\uFFFD');
        return out;
    }
    std::string in(bytes);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char chunk[512];
    while (inLeft > 0) {
        char* outPtr = chunk;
        std::size_t outLeft = sizeof chunk;
        std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // 512 bytes hold whole 2-byte units, so no unit is split between rounds.
        for (char* p = chunk; p + 1 < outPtr; p += 2)
            out.push_back(char16_t(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
        if (rc != std::size_t(-1) || errno == E2BIG) continue;
        out.push_back(u'\uFFFD');
        // Just one byte is dropped, so an ASCII byte after a bad lead byte is still read as
        // itself.
        ++inPtr;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isHigh(text[i]) || isLow(text[i])) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Counts the continuation bytes the lead byte calls for; 9 marks a byte that cannot start
        // a character.
        std::size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra != 9 && i + extra < bytes.size() + (extra == 0);
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(bytes[i + k]);
            if ((n & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (n & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0 with one extra byte, below 0x80, and is refused. Testing ok first
        // keeps the mark 9 from indexing kMin.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Moves on by one byte only: E4 B8 41 gives U+FFFD twice and then A.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += extra + 1;
    }
    return out;
}

// A lost character comes back as '?' and differs from the original, while a real '?' survives the
// round trip.
bool ansiCarries(std::u16string_view text) { return fromAnsi(toAnsi(text)) == text; }

} // namespace korven::platform
