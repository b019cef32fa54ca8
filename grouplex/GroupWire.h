#pragma once
// The group commands' binary payloads as pure functions: the 28-byte wire
// record, the id list of AT##MMI60 and the record reply of AT##MMI64.
#include <cstdint>
#include <optional>
#include <vector>

#include "contracts/IGroups.h"
#include "grouplex/wire/MmiCodec.h"

namespace korven::groups {

inline constexpr std::size_t kWireRecordSize = 28;
inline constexpr std::size_t kWireNameBytes = 20;
inline constexpr std::uint16_t kListLengthWord = 46;    // bytes behind the length word of a list
inline constexpr std::uint16_t kRecordLengthWord = 28;  // bytes behind the length word of a record
inline constexpr std::size_t kMaxListedGroups = 20;
inline constexpr std::size_t kMaxNameChars = 17;

// Coding 1 (UCS2 in the record's byte order) when a character has a nonzero
// high byte, else 0 (the ANSI code page). A name whose bytes do not fit the
// 20-byte field gives nullopt: cutting it would store a different name.
std::optional<mmi::Bytes> encodeWireRecord(const GroupRecord& record, bool bigEndian);

// A reply payload of AT##MMI64: length word 28, then a wire record.
// storage is the one the caller has selected.
std::optional<GroupRecord> decodeRecordReply(const mmi::Bytes& payload, bool bigEndian, std::uint32_t storage);

struct GroupList {
    int capacity = 0;
    std::vector<int> ids;  // at most 20
};
// A reply payload of AT##MMI60: words 46, (unused), capacity, count, ids.
std::optional<GroupList> decodeListReply(const mmi::Bytes& payload, bool bigEndian);

// The lowest positive id not in ids.
int lowestFreeId(const std::vector<int>& ids);

} // namespace korven::groups
