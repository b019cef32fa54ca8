#pragma once
// Where the user's archive lives and whether it is wanted.
#include <filesystem>
#include <optional>

namespace korven::archive {

// $XDG_DATA_HOME/korven/archive.sqlite, else ~/.local/share/korven/archive.sqlite;
// nullopt when neither variable names a folder.
std::optional<std::filesystem::path> defaultArchivePath();

// The archive is off when KORVEN_ARCHIVE is "0" in the environment or
// [Setting] Archive=0 in the given KORVEN.ini; on by default.
bool archiveWanted(const std::filesystem::path& iniFile);

}  // namespace korven::archive
