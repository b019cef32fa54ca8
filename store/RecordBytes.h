#pragma once
// The store's records as the bytes of the message store file and the preset
// file: written and read field by field, little-endian. Texts read from a
// file always end inside their field, whatever the file held.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "contracts/MemoEntry.h"
#include "contracts/PhonebookEntry.h"
#include "store/MessageEntry.h"
#include "store/PresetRecord.h"

namespace korven::store {

inline constexpr std::size_t kMessageRecordBytes = 916;
inline constexpr std::size_t kPhonebookRecordBytes = 984;
inline constexpr std::size_t kOldPhonebookRecordBytes = 296;
inline constexpr std::size_t kMemoRecordBytes = 156;
inline constexpr std::size_t kPresetRecordBytes = 392;

void writeRecord(const MessageEntry& m, std::span<std::uint8_t, kMessageRecordBytes> out);
void writeRecord(const PhonebookEntry& e, std::span<std::uint8_t, kPhonebookRecordBytes> out);
void writeRecord(const MemoEntry& m, std::span<std::uint8_t, kMemoRecordBytes> out);
void writeRecord(const PresetRecord& p, std::span<std::uint8_t, kPresetRecordBytes> out);

MessageEntry readMessageRecord(std::span<const std::uint8_t, kMessageRecordBytes> in);
PhonebookEntry readPhonebookRecord(std::span<const std::uint8_t, kPhonebookRecordBytes> in);
MemoEntry readMemoRecord(std::span<const std::uint8_t, kMemoRecordBytes> in);
PresetRecord readPresetRecord(std::span<const std::uint8_t, kPresetRecordBytes> in);
// The older 296-byte phonebook record: the first 20 bytes, name and the
// mobile, office and home numbers; fax and e-mail stay empty.
PhonebookEntry readOldPhonebookRecord(std::span<const std::uint8_t, kOldPhonebookRecordBytes> in);

} // namespace korven::store
