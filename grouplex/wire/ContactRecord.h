#pragma once
// The card-memory phonebook record of AT##MMI70/71 (big-endian):
//   index u16 (0 in a write: first free), group u16,
//   name: u8 length in UTF-16 units + UCS2,
//   mobile, office, home, fax: u8 length + dial-string bytes each,
//   e-mail: u8 length in UTF-16 units + UCS2.
#include <optional>
#include <string>
#include <string_view>

#include "grouplex/wire/MmiCodec.h"

namespace korven::mmi {

struct CardContact {
    int index = 0;
    int group = 0;
    std::u16string name;
    std::string mobile, office, home, fax;
    std::u16string email;

    bool operator==(const CardContact&) const = default;
};

// Digits and the dial modifiers "+", "*", "#", "P" (pause), "W" (wait) and
// "N"; nothing else may reach a command line as a number.
inline bool isDialString(std::u16string_view number) {
    for (char16_t c : number) {
        const bool ok = (c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#' || c == u'P' || c == u'W' ||
                        c == u'N';
        if (!ok) return false;
    }
    return true;
}
inline bool isDialString(std::string_view number) {
    return isDialString(std::u16string(number.begin(), number.end()));
}

inline constexpr std::size_t kMaxContactField = 255;

// nullopt when a field is longer than its length octet can say.
inline std::optional<Bytes> encodeContact(const CardContact& c) {
    RecordWriter w;
    w.u16(static_cast<std::uint16_t>(c.index));
    w.u16(static_cast<std::uint16_t>(c.group));
    if (c.name.size() > kMaxContactField || c.email.size() > kMaxContactField) return std::nullopt;
    w.u8(static_cast<std::uint8_t>(c.name.size()));
    w.utf16(c.name);
    for (const std::string* number : {&c.mobile, &c.office, &c.home, &c.fax}) {
        if (number->size() > kMaxContactField) return std::nullopt;
        w.u8(static_cast<std::uint8_t>(number->size()));
        w.raw(reinterpret_cast<const std::uint8_t*>(number->data()), number->size());
    }
    w.u8(static_cast<std::uint8_t>(c.email.size()));
    w.utf16(c.email);
    return w.bytes();
}

// The whole record must be consumed: a short or long record is refused.
inline std::optional<CardContact> decodeContact(const Bytes& bytes) {
    RecordReader r(bytes);
    CardContact c;
    c.index = r.u16();
    c.group = r.u16();
    c.name = r.utf16(r.u8());
    for (std::string* number : {&c.mobile, &c.office, &c.home, &c.fax}) *number = r.ascii(r.u8());
    c.email = r.utf16(r.u8());
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return c;
}

} // namespace korven::mmi
