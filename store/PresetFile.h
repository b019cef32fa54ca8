#pragma once
// "PresetSMS.dat": the preset messages between runs.
//
//   80 bytes version text (UTF-16LE), count, record size (392), records.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "store/FileResult.h"

namespace korven::store {

class CInfoStore;

inline constexpr std::u16string_view kPresetVersion = u"QLX_VANTOLKIRBEN_STG_PRESETSMS_20041117";
inline constexpr std::size_t kPresetVersionBytes = 80;
inline constexpr char kPresetFileName[] = "PresetSMS.dat";
// Larger files are refused: about ten thousand presets.
inline constexpr std::uint64_t kPresetMaxBytes = 4u << 20;

// Writes every preset in list order; a null store succeeds without writing.
// The old file is replaced only when the new one was written completely.
FileResult writePresetFile(const CInfoStore* store, const std::filesystem::path& path);
// Appends the file's presets to the store. A file that cannot be opened
// (the first run) fails without a message.
FileResult readPresetFile(CInfoStore* store, const std::filesystem::path& path);

// Beside the program when its folder is writable, else in the user's data
// folder ($XDG_DATA_HOME/korven or ~/.local/share/korven, made on demand).
std::filesystem::path presetFileForWriting(const std::filesystem::path& programFolder);
// Where writing would go; when that is the data folder and holds no file yet,
// the one beside the program.
std::filesystem::path presetFileForReading(const std::filesystem::path& programFolder);

} // namespace korven::store
