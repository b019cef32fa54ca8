/*
 * Turns contact, memo and group structs into byte records and back, and parses the card's clock
 * text. An encoder appends its fields to a ByteWriter, and its decoder must pull them from a
 * ByteReader in the same order, since the records carry no tags. A read past the end does not stop
 * a decoder: the reader remembers it and yields zeros. complete(), tested after the last field,
 * then rejects the record, as it does one with bytes left over.
 */
#include "cardsim/wire/CardRecords.h"

#include <algorithm>

namespace korven::cardsim::wire {
namespace {

constexpr std::size_t kLengthOctetMax = 255;

bool isAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

void writeTime(ByteWriter& w, const CardDateTime& t) {
    w.word(static_cast<unsigned>(t.year)).byte(static_cast<unsigned>(t.month)).byte(static_cast<unsigned>(t.day));
    w.byte(static_cast<unsigned>(t.hour)).byte(static_cast<unsigned>(t.minute));
}

CardDateTime readTime(ByteReader& r) {
    CardDateTime t;
    t.year = static_cast<int>(r.word());
    t.month = static_cast<int>(r.byte());
    t.day = static_cast<int>(r.byte());
    t.hour = static_cast<int>(r.byte());
    t.minute = static_cast<int>(r.byte());
    return t;
}

// A position past the end gives nullopt, so callers need no length check first. A blank or a minus
// sign is refused too, which parseInt would let through.
std::optional<int> twoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

} // namespace

ByteWriter& ByteWriter::byte(unsigned value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    return *this;
}

ByteWriter& ByteWriter::word(unsigned value) {
    const unsigned high = (value >> 8) & 0xFF, low = value & 0xFF;
    return bigEndian_ ? byte(high).byte(low) : byte(low).byte(high);
}

ByteWriter& ByteWriter::text16(std::u16string_view text) {
    for (const char16_t unit : text) word(unit);
    return *this;
}

ByteWriter& ByteWriter::fill(std::size_t count) {
    bytes_.resize(bytes_.size() + count, 0);
    return *this;
}

unsigned ByteReader::byte() {
    if (at_ >= bytes_.size()) {
        // Sticky: once set, the text and skip loops stop and complete() stays false.
        short_ = true;
        return 0;
    }
    return bytes_[at_++];
}

unsigned ByteReader::word() {
    // Two separate initialisers fix the order of the reads; inside one expression with | it would
    // be unspecified.
    const unsigned first = byte(), second = byte();
    return bigEndian_ ? (first << 8 | second) : (second << 8 | first);
}

std::u16string ByteReader::text16(std::size_t units) {
    std::u16string text;
    for (std::size_t i = 0; i < units && !short_; ++i) text += static_cast<char16_t>(word());
    // Half-read text is dropped, so a length octet larger than the rest of the record yields an
    // empty string.
    return short_ ? std::u16string() : text;
}

std::string ByteReader::text8(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && !short_; ++i) text += static_cast<char>(byte());
    return short_ ? std::string() : text;
}

void ByteReader::skip(std::size_t count) {
    for (std::size_t i = 0; i < count && !short_; ++i) byte();
}

std::optional<Bytes> encodeContact(const CardContact& c) {
    ByteWriter w;
    w.word(static_cast<unsigned>(c.index)).word(static_cast<unsigned>(c.group));
    // Lengths count UTF-16 units, not bytes, so a name of 255 units passes and takes 510 bytes.
    if (c.name.size() > kLengthOctetMax || c.email.size() > kLengthOctetMax) return std::nullopt;
    w.byte(static_cast<unsigned>(c.name.size())).text16(c.name);
    // Same order as decodeContact reads them; swapping two would still decode, but into the wrong
    // fields.
    for (const std::string& number : {c.mobile, c.office, c.home, c.fax}) {
        if (number.size() > kLengthOctetMax) return std::nullopt;
        w.byte(static_cast<unsigned>(number.size()));
        for (const char digit : number) w.byte(static_cast<unsigned char>(digit));
    }
    w.byte(static_cast<unsigned>(c.email.size())).text16(c.email);
    return w.bytes();
}

std::optional<CardContact> decodeContact(const Bytes& bytes) {
    ByteReader r(bytes);
    CardContact c;
    c.index = static_cast<int>(r.word());
    c.group = static_cast<int>(r.word());
    // The length octet is read as the argument, before the text: 02 5f20 0041 gives the two units
    // of 张A.
    c.name = r.text16(r.byte());
    c.mobile = r.text8(r.byte());
    c.office = r.text8(r.byte());
    c.home = r.text8(r.byte());
    c.fax = r.text8(r.byte());
    c.email = r.text16(r.byte());
    if (!r.complete()) return std::nullopt;
    return c;
}

std::optional<Bytes> encodeMemo(const CardMemo& m) {
    if (m.title.size() > kLengthOctetMax) return std::nullopt;
    ByteWriter w;
    w.word(static_cast<unsigned>(m.index)).word(static_cast<unsigned>(m.cycle));
    writeTime(w, m.alarm);
    writeTime(w, m.start);
    writeTime(w, m.end);
    // Bit 0 is fromEditor and bit 1 wideText, so both set give 03. The title goes out as 16-bit
    // units whatever wideText says.
    w.byte(static_cast<unsigned>(m.weekdays)).byte((m.fromEditor ? 0x01u : 0u) | (m.wideText ? 0x02u : 0u));
    w.byte(static_cast<unsigned>(m.title.size())).text16(m.title);
    return w.bytes();
}

std::optional<CardMemo> decodeMemo(const Bytes& bytes) {
    ByteReader r(bytes);
    CardMemo m;
    m.index = static_cast<int>(r.word());
    m.cycle = static_cast<int>(r.word());
    m.alarm = readTime(r);
    m.start = readTime(r);
    m.end = readTime(r);
    m.weekdays = static_cast<int>(r.byte());
    const unsigned flags = r.byte();
    m.fromEditor = (flags & 0x01) != 0;
    m.wideText = (flags & 0x02) != 0;
    m.title = r.text16(r.byte());
    if (!r.complete()) return std::nullopt;
    return m;
}

// The sizes add up as 2 id + 1 attribute + 1 coding + 2 length + 20 name + 2 members = 28; zero
// fill after a short name keeps the member count at a fixed place.
Bytes encodeGroupRecord(const CardGroup& g, bool bigEndian) {
    ByteWriter w(bigEndian);
    w.word(static_cast<unsigned>(g.id)).byte(static_cast<unsigned>(g.attribute));
    if (isAscii(g.name)) {
        const std::size_t length = std::min(g.name.size(), kGroupNameBytes);
        w.byte(0).word(static_cast<unsigned>(length));
        for (std::size_t i = 0; i < length; ++i) w.byte(g.name[i]);
        w.fill(kGroupNameBytes - length);
    } else {
        // The length word counts bytes in both codings: 家人 is two units, so length 4 and then 16
        // zero bytes.
        const std::size_t units = std::min(g.name.size(), kGroupNameBytes / 2);
        w.byte(1).word(static_cast<unsigned>(units * 2)).text16(std::u16string_view(g.name).substr(0, units));
        w.fill(kGroupNameBytes - units * 2);
    }
    w.word(static_cast<unsigned>(g.members));
    return w.bytes();
}

std::optional<CardGroup> decodeGroupRecord(const Bytes& bytes, bool bigEndian) {
    if (bytes.size() != kGroupRecordSize) return std::nullopt;
    ByteReader r(bytes, bigEndian);
    CardGroup g;
    g.id = static_cast<int>(r.word());
    g.attribute = static_cast<int>(r.byte());
    const unsigned coding = r.byte();
    const std::size_t length = r.word();
    // Must come before the name is read: a length over 20 would make the count given to skip()
    // wrap around.
    if (coding > 1 || length > kGroupNameBytes || (coding == 1 && length % 2 != 0) || g.id < 1) return std::nullopt;
    if (coding == 1) {
        g.name = r.text16(length / 2);
    } else {
        for (std::size_t i = 0; i < length; ++i) g.name += static_cast<char16_t>(r.byte());  // Latin-1
    }
    r.skip(kGroupNameBytes - length);
    g.members = static_cast<int>(r.word());
    if (!r.complete()) return std::nullopt;
    return g;
}

std::optional<ClockText> parseClockText(std::string_view text) {
    // Quotes go as a pair; a lone one stays and fails the digit or zone test below.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    // yy/MM/dd,hh:mm:ss: each field two digits at a fixed place.
    static constexpr char kAfter[] = {'/', '/', ',', ':', ':'};
    static constexpr std::array<std::pair<int, int>, 6> kRange = {{{0, 99}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}}};
    ClockText clock;
    for (std::size_t f = 0; f < 6; ++f) {
        // Two digits and a separator put the fields three places apart, so the hour, field 3,
        // starts at 9.
        const auto value = twoDigits(text, f * 3);
        if (!value || *value < kRange[f].first || *value > kRange[f].second) return std::nullopt;
        if (f < 5 && (text.size() <= f * 3 + 2 || text[f * 3 + 2] != kAfter[f])) return std::nullopt;
        clock.fields[f] = *value;
    }
    // The loop has proved 17 characters, so substr cannot throw; with exactly 17 the zone is empty
    // and stays 0.
    std::string_view zone = text.substr(17);
    if (zone.empty()) return clock;
    const bool negative = zone.front() == '-';
    if (!negative && zone.front() != '+') return std::nullopt;
    zone.remove_prefix(1);
    // Digits are checked here because parseInt would also take a minus sign or blanks, as in
    // "+-8".
    if (zone.empty() || zone.size() > 2 || zone.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const auto quarters = parseInt(zone);
    if (!quarters || *quarters > 96) return std::nullopt;
    clock.zoneQuarters = negative ? -*quarters : *quarters;
    return clock;
}

} // namespace korven::cardsim::wire
