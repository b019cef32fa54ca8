#pragma once
// The next concatenation reference, kept in a small file between runs so
// that the program and korvenctl do not start again from 0 each time (a
// phone may merge long messages that share a reference).
#include <filesystem>
#include <optional>

namespace korven::sms {

// "sms-reference" in the user's state folder, or nullopt when there is none.
std::optional<std::filesystem::path> defaultReferenceFile();

// The reference stored in file: decimal 0..255; nullopt when the file is
// missing or holds anything else.
std::optional<int> loadReference(const std::filesystem::path& file);

// Replaces the file's content with reference (written beside it, then
// renamed over it). False when it could not be written.
bool saveReference(const std::filesystem::path& file, int reference);

} // namespace korven::sms
