#pragma once
// Where the program's libraries are loaded from by name: its own folder (the
// build tree keeps everything there) and, once installed, lib/korven beside
// its bin folder. Never the loader's search path.
#include <array>
#include <filesystem>

namespace korven {

inline std::array<std::filesystem::path, 2> libraryFolders(const std::filesystem::path& programFolder) {
    return {programFolder, programFolder.parent_path() / "lib" / "korven"};
}

} // namespace korven
