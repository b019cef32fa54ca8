#pragma once
// The message store file (".msf", the user's "back up file"): the store's
// messages, phonebook entries and computer-side memos in one binary file.
//
//   68 bytes version text (UTF-16LE), M, P, N (32-bit little-endian),
//   916, M message records, phonebook record size, P records, 156, N memos.
//
// Long messages are written first part first, its next-part field holding
// the number of parts that follow. Files of the older version are read too,
// including their shorter phonebook records.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "store/FileResult.h"

namespace korven::store {

class CInfoStore;

inline constexpr std::u16string_view kMsfVersionCurrent = u"QLX_VANTOLKIRBEN_STORAGE_20080219";
inline constexpr std::u16string_view kMsfVersionOlder = u"QLX_VANTOLKIRBEN_STORAGE_20040907";
inline constexpr std::size_t kMsfVersionBytes = 68;
// The reader refuses larger files: what it reads stays in memory, and about
// a million phonebook entries fit.
inline constexpr std::uint64_t kMsfMaxBytes = std::uint64_t(1) << 30;

// Writes every message and phonebook entry and the computer's memos, all
// with location 1. A null store succeeds without writing. The old file is
// replaced only when the new one was written completely.
FileResult writeMessageStore(const CInfoStore* store, const std::filesystem::path& path);

// Adds what the file holds to the store. A record cut short ends the read
// with failure and no message; what was added before stays.
FileResult readMessageStore(CInfoStore* store, const std::filesystem::path& path);

} // namespace korven::store
