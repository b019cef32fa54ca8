#include "store/NameKey.h"

#include <algorithm>
#include <array>
#include <iconv.h>

namespace korven::store {
namespace {

struct InitialRange {
    int last;  // last zone-position number of the letter
    char16_t letter;
};

// First-level characters of GB2312 are ordered by reading; each letter
// starts where the previous one ends.
constexpr int kFirstZonePosition = 1601;
constexpr std::array<InitialRange, 23> kInitials{{
    {1636, u'A'}, {1832, u'B'}, {2077, u'C'}, {2273, u'D'}, {2301, u'E'}, {2432, u'F'},
    {2593, u'G'}, {2786, u'H'}, {3105, u'J'}, {3211, u'K'}, {3471, u'L'}, {3634, u'M'},
    {3721, u'N'}, {3729, u'O'}, {3857, u'P'}, {4026, u'Q'}, {4085, u'R'}, {4389, u'S'},
    {4557, u'T'}, {4683, u'W'}, {4924, u'X'}, {5248, u'Y'}, {5589, u'Z'},
}};

// One converter per thread: iconv_t keeps state and must not be shared.
class Cp936 {
public:
    Cp936() : cd_(iconv_open("CP936", "UTF-16LE")) {}
    ~Cp936() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    Cp936(const Cp936&) = delete;
    Cp936& operator=(const Cp936&) = delete;

    // The two bytes of c in the page, or false when c is not a double-byte
    // character there.
    bool doubleByte(char16_t c, unsigned char& b1, unsigned char& b2) {
        if (cd_ == iconv_t(-1)) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[2] = {char(c & 0xFF), char(c >> 8)};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 2;
        std::size_t outLeft = sizeof out;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1)) return false;
        if (sizeof out - outLeft != 2) return false;
        b1 = static_cast<unsigned char>(out[0]);
        b2 = static_cast<unsigned char>(out[1]);
        return true;
    }

private:
    iconv_t cd_;
};

Cp936& converter() {
    thread_local Cp936 c;
    return c;
}

char16_t foldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

} // namespace

char16_t initialForZonePosition(int q) {
    if (q < kFirstZonePosition) return 0;
    auto it = std::lower_bound(kInitials.begin(), kInitials.end(), q,
                               [](const InitialRange& r, int value) { return r.last < value; });
    return it == kInitials.end() ? 0 : it->letter;
}

std::u16string nameKey(std::u16string_view name) {
    constexpr std::size_t kMaxNameChars = 255;
    name = name.substr(0, std::min(name.size(), kMaxNameChars));
    std::u16string key;
    key.reserve(name.size());
    for (char16_t c : name) {
        if (c < 256) {
            if (c != u'(' && c != u')') key.push_back(c);
            continue;
        }
        if (c == u'\xFF08' || c == u'\xFF09') continue;  // full-width parentheses
        unsigned char b1 = 0, b2 = 0;
        if (converter().doubleByte(c, b1, b2) && b1 >= 0xA1 && b2 >= 0xA1) {
            char16_t letter = initialForZonePosition((b1 - 160) * 100 + (b2 - 160));
            key.push_back(letter ? letter : c);
        } else {
            key.push_back(c);
        }
    }
    return key;
}

int compareNameKeys(std::u16string_view a, std::u16string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = foldCase(a[i]), y = foldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace korven::store
