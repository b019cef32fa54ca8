#pragma once
// The binary records the simulated card serves over AT##MMI, and its clock
// text, encoded and decoded by the card's own code (see CardText.h).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cardsim/wire/CardText.h"

namespace korven::cardsim::wire {

// 16-bit words in the card's byte order; the phonebook and memo records
// are always big-endian, the group commands follow [Endian] Endian.
class ByteWriter {
public:
    explicit ByteWriter(bool bigEndian = true) : bigEndian_(bigEndian) {}
    ByteWriter& byte(unsigned value);
    ByteWriter& word(unsigned value);
    ByteWriter& text16(std::u16string_view text);  // one word per UTF-16 unit
    ByteWriter& fill(std::size_t count);           // zero bytes
    const Bytes& bytes() const { return bytes_; }

private:
    bool bigEndian_;
    Bytes bytes_;
};

// Reading past the end marks the reader short; callers check once at the end.
class ByteReader {
public:
    explicit ByteReader(const Bytes& bytes, bool bigEndian = true) : bytes_(bytes), bigEndian_(bigEndian) {}
    unsigned byte();
    unsigned word();
    std::u16string text16(std::size_t units);
    std::string text8(std::size_t count);
    void skip(std::size_t count);
    bool complete() const { return !short_ && at_ == bytes_.size(); }
    bool isShort() const { return short_; }

private:
    const Bytes& bytes_;
    bool bigEndian_;
    std::size_t at_ = 0;
    bool short_ = false;
};

// Card-memory phonebook record (AT##MMI70/71).
struct CardContact {
    int index = 0;
    int group = 0;
    std::u16string name;
    std::string mobile, office, home, fax;
    std::u16string email;
    bool operator==(const CardContact&) const = default;
};
// nullopt when a field does not fit its length octet.
std::optional<Bytes> encodeContact(const CardContact& contact);
// The record must be used up exactly.
std::optional<CardContact> decodeContact(const Bytes& bytes);

// Memo record (AT##MMI81/82).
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
std::optional<Bytes> encodeMemo(const CardMemo& memo);
std::optional<CardMemo> decodeMemo(const Bytes& bytes);

// Group wire record (AT##MMI61/63/64), 28 bytes.
struct CardGroup {
    int id = 0;
    int attribute = 0;
    int members = 0;
    std::u16string name;
    bool operator==(const CardGroup&) const = default;
};
inline constexpr std::size_t kGroupRecordSize = 28;
inline constexpr std::size_t kGroupNameBytes = 20;
// Names of plain ASCII go as coding 0 (single bytes), others as UCS2; a
// name is cut to the 20 bytes of its field.
Bytes encodeGroupRecord(const CardGroup& group, bool bigEndian);
// Coding 0 is read as Latin-1. nullopt for a record that is not 28 bytes,
// an unknown coding, a length over 20 (or odd in UCS2) or an id below 1.
std::optional<CardGroup> decodeGroupRecord(const Bytes& bytes, bool bigEndian);

// The clock of +CCLK: "yy/MM/dd,hh:mm:ss" and an optional zone in quarter
// hours ("+32"), with or without its quotes.
struct ClockText {
    std::array<int, 6> fields{};  // two-digit year, month, day, hour, minute, second
    int zoneQuarters = 0;
    bool operator==(const ClockText&) const = default;
};
std::optional<ClockText> parseClockText(std::string_view text);

} // namespace korven::cardsim::wire
