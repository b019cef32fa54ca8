#pragma once
// The memo record of AT##MMI81/82 (big-endian):
//   index u16 (0 in a write: first free), cycle u16,
//   alarm, start, end: year u16, month, day, hour, minute u8 each,
//   weekday mask u8, flags u8 (bit 0 written by the editor, bit 1 wide text),
//   title: u8 length in UTF-16 units + UCS2.
#include <optional>
#include <string>

#include "grouplex/wire/MmiCodec.h"

namespace korven::mmi {

struct CardDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    bool operator==(const CardDateTime&) const = default;
};

struct CardMemo {
    int index = 0;
    int cycle = 0;
    CardDateTime alarm, start, end;
    int weekdays = 0;
    bool fromEditor = false;
    bool wideText = false;
    std::u16string title;

    bool operator==(const CardMemo&) const = default;
};

inline constexpr std::size_t kMaxMemoTitle = 51;

inline std::optional<Bytes> encodeMemo(const CardMemo& m) {
    if (m.title.size() > 255) return std::nullopt;
    RecordWriter w;
    w.u16(static_cast<std::uint16_t>(m.index));
    w.u16(static_cast<std::uint16_t>(m.cycle));
    for (const CardDateTime* t : {&m.alarm, &m.start, &m.end}) {
        w.u16(static_cast<std::uint16_t>(t->year));
        w.u8(static_cast<std::uint8_t>(t->month));
        w.u8(static_cast<std::uint8_t>(t->day));
        w.u8(static_cast<std::uint8_t>(t->hour));
        w.u8(static_cast<std::uint8_t>(t->minute));
    }
    w.u8(static_cast<std::uint8_t>(m.weekdays));
    w.u8(static_cast<std::uint8_t>((m.fromEditor ? 1 : 0) | (m.wideText ? 2 : 0)));
    w.u8(static_cast<std::uint8_t>(m.title.size()));
    w.utf16(m.title);
    return w.bytes();
}

inline std::optional<CardMemo> decodeMemo(const Bytes& bytes) {
    RecordReader r(bytes);
    CardMemo m;
    m.index = r.u16();
    m.cycle = r.u16();
    for (CardDateTime* t : {&m.alarm, &m.start, &m.end}) {
        t->year = r.u16();
        t->month = r.u8();
        t->day = r.u8();
        t->hour = r.u8();
        t->minute = r.u8();
    }
    m.weekdays = r.u8();
    const int flags = r.u8();
    m.fromEditor = flags & 1;
    m.wideText = flags & 2;
    m.title = r.utf16(r.u8());
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return m;
}

} // namespace korven::mmi
