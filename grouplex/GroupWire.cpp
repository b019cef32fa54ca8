/*
 * Converts group records and id lists between structs and the card's fixed-size binary layout. The
 * byte order is the caller's choice and must match on both sides. Decoding reads every field first
 * and asks the reader once at the end whether the payload was long enough.
 */
#include "grouplex/GroupWire.h"

#include <algorithm>
#include <string>

#include "platform/CodePage.h"

namespace korven::groups {

std::optional<mmi::Bytes> encodeWireRecord(const GroupRecord& record, bool bigEndian) {
    const std::u16string_view name = mmi::fieldText(record.name);
    // UCS2 also when the code page cannot carry a Latin letter ("Straße"):
    // the page would turn it into "?".
    const bool wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; }) || !platform::ansiCarries(name);
    mmi::RecordWriter w(bigEndian);
    // The layout is id 2, attribute 1, coding 1, length 2, name 20 and member count 2 bytes, 28 in
    // all. The name is padded with zeros so that the count keeps its place.
    w.u16(static_cast<std::uint16_t>(record.id));
    w.u8(static_cast<std::uint8_t>(record.attribute));
    if (wide) {
        if (name.size() * 2 > kWireNameBytes) return std::nullopt;
        w.u8(1);
        w.u16(static_cast<std::uint16_t>(name.size() * 2));
        w.utf16(name);
        w.zeros(kWireNameBytes - name.size() * 2);
    } else {
        const std::string bytes = platform::toAnsi(name);
        if (bytes.size() > kWireNameBytes) return std::nullopt;
        w.u8(0);
        w.u16(static_cast<std::uint16_t>(bytes.size()));
        w.raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        w.zeros(kWireNameBytes - bytes.size());
    }
    w.u16(static_cast<std::uint16_t>(record.memberCount));
    return w.bytes();
}

std::optional<GroupRecord> decodeRecordReply(const mmi::Bytes& payload, bool bigEndian, std::uint32_t storage) {
    mmi::RecordReader r(payload, bigEndian);
    // Also catches the wrong byte order: 28 is 001c, which reads as 7168 when swapped.
    if (r.u16() != kRecordLengthWord) return std::nullopt;
    GroupRecord rec{};
    rec.id = r.u16();
    rec.attribute = r.u8();
    const std::uint8_t coding = r.u8();
    const std::size_t length = std::min<std::size_t>(r.u16(), kWireNameBytes);
    std::u16string name;
    if (coding == 1) {
        name = r.utf16(length / 2);
        // An odd length is rounded down to whole characters: 5 gives 2 characters, 4 bytes read
        // and 16 skipped, so the member count is still read from its own place.
        r.skip(kWireNameBytes - (length / 2) * 2);
    } else {
        name = platform::fromAnsi(r.ascii(length));
        r.skip(kWireNameBytes - length);
    }
    rec.memberCount = r.u16();
    if (r.failed()) return std::nullopt;
    while (!name.empty() && name.back() == u'\0') name.pop_back();
    if (name.size() > kMaxNameChars) name.resize(kMaxNameChars);
    mmi::setFieldText(rec.name, name);
    rec.wideName = coding == 1 ? 1 : 0;
    rec.storage = storage;
    return rec;
}

std::optional<GroupList> decodeListReply(const mmi::Bytes& payload, bool bigEndian) {
    mmi::RecordReader r(payload, bigEndian);
    // 46 bytes are three words, 6 bytes, and 20 id slots of 2 bytes.
    if (r.u16() != kListLengthWord) return std::nullopt;
    r.u16();  // storage word, not used
    GroupList list;
    list.capacity = r.u16();
    // The cap keeps a larger count from reading past the 20 slots.
    const std::size_t count = std::min<std::size_t>(r.u16(), kMaxListedGroups);
    for (std::size_t i = 0; i < count; ++i) list.ids.push_back(r.u16());
    if (r.failed()) return std::nullopt;
    return list;
}

int lowestFreeId(const std::vector<int>& ids) {
    int id = 1;
    while (std::find(ids.begin(), ids.end(), id) != ids.end()) ++id;
    return id;
}

} // namespace korven::groups
