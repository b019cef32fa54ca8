#pragma once
// The archive's tables, one migration per schema version; the version
// lives in PRAGMA user_version.
#include <span>
#include <string_view>

namespace korven::archive {

// migrations()[v] takes a database from version v to v + 1.
std::span<const std::string_view> migrations();
inline int currentSchemaVersion() { return int(migrations().size()); }

}  // namespace korven::archive
