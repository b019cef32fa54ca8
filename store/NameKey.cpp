#include "store/NameKey.h"

#include <algorithm>
#include <array>
#include <vector>
#include <iconv.h>

#include "store/UnicodeRules.h"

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

// The initial letter of every first-level character of code page 936, by
// UTF-16 code unit (0: none). Built once by decoding the page's double-byte
// codes of the table's range, so that keys need no conversion per
// character.
class InitialTable {
public:
    InitialTable() : letters_(0x10000, 0) {
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        if (cd == iconv_t(-1)) return;
        for (int q = kFirstZonePosition; q <= kInitials.back().last; ++q) {
            const int zone = q / 100, position = q % 100;
            if (position < 1 || position > 94) continue;
            char in[2] = {char(zone + 160), char(position + 160)};
            char out[8];
            char* inPtr = in;
            char* outPtr = out;
            std::size_t inLeft = 2, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || sizeof out - outLeft != 2) continue;
            const char16_t c = char16_t(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
            if (c >= 256) letters_[c] = char(initialForZonePosition(q));
        }
        iconv_close(cd);
    }
    char16_t letter(char16_t c) const { return char16_t(letters_[c]); }

private:
    std::vector<char> letters_;
};

const InitialTable& initials() {
    static const InitialTable table;
    return table;
}

} // namespace

char16_t initialForZonePosition(int q) {
    if (q < kFirstZonePosition) return 0;
    auto it = std::lower_bound(kInitials.begin(), kInitials.end(), q,
                               [](const InitialRange& r, int value) { return r.last < value; });
    return it == kInitials.end() ? 0 : it->letter;
}

namespace {

constexpr std::size_t kMaxNameChars = 255;

// Writes the key of name to out (room for kMaxNameChars) and returns its length.
std::size_t nameKeyInto(std::u16string_view name, char16_t* out) {
    name = name.substr(0, std::min(name.size(), kMaxNameChars));
    const InitialTable& table = initials();
    std::size_t n = 0;
    for (char16_t c : name) {
        if (c < 256) {
            if (c != u'(' && c != u')') out[n++] = c;
            continue;
        }
        if (c == u'\xFF08' || c == u'\xFF09') continue;  // full-width parentheses
        const char16_t letter = table.letter(c);
        out[n++] = letter ? letter : c;
    }
    return n;
}

}  // namespace

std::u16string nameKey(std::u16string_view name) {
    char16_t key[kMaxNameChars];
    return {key, nameKeyInto(name, key)};
}

std::size_t sortKeyInto(std::u16string_view name, std::span<char16_t, kSortKeyCapacity> out) {
    const std::size_t n = nameKeyInto(name, out.data());
    if (std::all_of(out.begin(), out.begin() + std::ptrdiff_t(n), [](char16_t c) { return c < 0x80; })) {
        for (std::size_t i = 0; i < n; ++i)
            if (out[i] >= u'A' && out[i] <= u'Z') out[i] = char16_t(out[i] + 32);
        return n;
    }
    // ICU's full folding, or the key as it is when ICU fails.
    char16_t key[kMaxNameChars];
    std::copy_n(out.begin(), n, key);
    const std::optional<std::size_t> folded = foldCaseInto({key, n}, out.data(), out.size());
    if (!folded) {
        std::copy_n(key, n, out.begin());
        return n;
    }
    return *folded;
}

} // namespace korven::store
