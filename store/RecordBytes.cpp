/*
 * Converts each kind of store record to and from a byte block of fixed size. The order of the
 * calls on the byte writer or reader is the file format itself, so a writer and its reader must
 * list the same fields in the same order and widths. Every reader starts from a zeroed record and,
 * after the last field, sees to it that the texts end inside their fields. The older phonebook
 * layout has a reader but no writer.
 */
#include "store/RecordBytes.h"

#include "store/ByteOrder.h"
#include "store/FixedText.h"

namespace korven::store {

// The numbers take 28 bytes (six of four bytes, two of two), which leaves 888 of the 916 for the
// four texts. The span's fixed extent makes the compiler refuse a buffer declared with another
// size.
void writeRecord(const MessageEntry& m, std::span<std::uint8_t, kMessageRecordBytes> out) {
    ByteWriter w(out);
    w.u32(m.previousPart);
    w.u32(m.nextPart);
    w.u16(m.location);
    w.u16(m.state);
    w.u32(m.index);
    w.u32(m.validityHours);
    w.u32(m.ucs2);
    w.u32(m.hasSmsc);
    w.text(m.name);
    w.text(m.address);
    w.text(m.timestamp);
    w.text(m.text);
}

MessageEntry readMessageRecord(std::span<const std::uint8_t, kMessageRecordBytes> in) {
    ByteReader r(in);
    MessageEntry m{};
    m.previousPart = r.u32();
    m.nextPart = r.u32();
    m.location = r.u16();
    m.state = r.u16();
    m.index = r.u32();
    m.validityHours = r.u32();
    m.ucs2 = r.u32();
    m.hasSmsc = r.u32();
    r.text(m.name);
    r.text(m.address);
    r.text(m.timestamp);
    r.text(m.text);
    // Done only after all fields are read, since it changes the record in memory and not the
    // reader's position.
    terminate(m.name);
    // The address may fill its field: "+" and 20 digits, read with textOf.
    terminate(m.timestamp);
    terminate(m.text);
    return m;
}

void writeRecord(const PhonebookEntry& e, std::span<std::uint8_t, kPhonebookRecordBytes> out) {
    ByteWriter w(out);
    // Reserved bytes are written as the record holds them, so what was read from a file goes back
    // unchanged.
    w.bytes(e.componentReserved);
    w.u16(e.location);
    w.bytes(e.reserved10);
    w.u32(e.groupId);
    w.text(e.name);
    w.text(e.mobile);
    w.text(e.office);
    w.text(e.home);
    w.text(e.fax);
    w.text(e.email);
    w.u16(e.reserved982);
}

PhonebookEntry readPhonebookRecord(std::span<const std::uint8_t, kPhonebookRecordBytes> in) {
    ByteReader r(in);
    PhonebookEntry e{};
    r.bytes(e.componentReserved);
    e.location = r.u16();
    r.bytes(e.reserved10);
    e.groupId = r.u32();
    r.text(e.name);
    r.text(e.mobile);
    r.text(e.office);
    r.text(e.home);
    r.text(e.fax);
    r.text(e.email);
    e.reserved982 = r.u16();
    terminate(e.name);
    terminate(e.mobile);
    terminate(e.office);
    terminate(e.home);
    terminate(e.fax);
    terminate(e.email);
    return e;
}

// The texts start at byte 20 and take 26 + 3 * 42 = 152 bytes, so reading stops at byte 172 of the
// 296.
PhonebookEntry readOldPhonebookRecord(std::span<const std::uint8_t, kOldPhonebookRecordBytes> in) {
    ByteReader r(in);
    PhonebookEntry e{};
    r.bytes(e.componentReserved);
    e.location = r.u16();
    r.bytes(e.reserved10);
    e.groupId = r.u32();
    // Older records held 13 name and 21 number units each.
    char16_t name[13];
    // The old fields are narrower than those of the entry, so they are read into arrays of their
    // own size first; reading straight into the entry would consume too many bytes and shift every
    // later field.
    char16_t mobile[21];
    char16_t office[21];
    char16_t home[21];
    r.text(name);
    r.text(mobile);
    r.text(office);
    r.text(home);
    // textOf() stops at the end of the array, so an old text that fills its field needs no
    // terminator.
    setText(e.name, textOf(name));
    setText(e.mobile, textOf(mobile));
    setText(e.office, textOf(office));
    setText(e.home, textOf(home));
    return e;
}

void writeRecord(const MemoEntry& m, std::span<std::uint8_t, kMemoRecordBytes> out) {
    ByteWriter w(out);
    w.bytes(m.componentReserved);
    w.u16(m.location);
    w.bytes(m.reserved10);
    w.u16(m.cycle);
    w.u16(m.alarmYear);
    w.u8(m.alarmMonth);
    w.u8(m.alarmDay);
    w.u8(m.alarmHour);
    w.u8(m.alarmMinute);
    w.u16(m.startYear);
    w.u8(m.startMonth);
    w.u8(m.startDay);
    w.u8(m.startHour);
    w.u8(m.startMinute);
    w.u16(m.endYear);
    w.u8(m.endMonth);
    w.u8(m.endDay);
    w.u8(m.endHour);
    w.u8(m.endMinute);
    w.u8(m.weekdays);
    w.bytes(m.reserved37);
    w.u32(m.fromEditor);
    w.u32(m.wideText);
    w.text(m.title);
}

// Only the title is adjusted after reading; the date and time numbers come back exactly as stored.
MemoEntry readMemoRecord(std::span<const std::uint8_t, kMemoRecordBytes> in) {
    ByteReader r(in);
    MemoEntry m{};
    r.bytes(m.componentReserved);
    m.location = r.u16();
    r.bytes(m.reserved10);
    m.cycle = r.u16();
    m.alarmYear = r.u16();
    m.alarmMonth = r.u8();
    m.alarmDay = r.u8();
    m.alarmHour = r.u8();
    m.alarmMinute = r.u8();
    m.startYear = r.u16();
    m.startMonth = r.u8();
    m.startDay = r.u8();
    m.startHour = r.u8();
    m.startMinute = r.u8();
    m.endYear = r.u16();
    m.endMonth = r.u8();
    m.endDay = r.u8();
    m.endHour = r.u8();
    m.endMinute = r.u8();
    m.weekdays = r.u8();
    r.bytes(m.reserved37);
    m.fromEditor = r.u32();
    m.wideText = r.u32();
    r.text(m.title);
    terminate(m.title);
    return m;
}

// 8 reserved bytes, 51 * 2 = 102 for the name and 141 * 2 = 282 for the text make up the 392,
// matching the offsets asserted for the struct.
void writeRecord(const PresetRecord& p, std::span<std::uint8_t, kPresetRecordBytes> out) {
    ByteWriter w(out);
    w.bytes(p.reserved);
    w.text(p.name);
    w.text(p.text);
}

PresetRecord readPresetRecord(std::span<const std::uint8_t, kPresetRecordBytes> in) {
    ByteReader r(in);
    PresetRecord p{};
    r.bytes(p.reserved);
    r.text(p.name);
    r.text(p.text);
    terminate(p.name);
    terminate(p.text);
    return p;
}

} // namespace korven::store
