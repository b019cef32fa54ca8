#pragma once
// Sequential, buffered reading of a binary file, for the store's readers. A
// read either delivers all the bytes asked for or reports a short read; the
// reader never allocates by a size taken from the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>

namespace korven::store {

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool open(const std::filesystem::path& path);
    // False on a short read (end of file or an error).
    bool read(std::span<std::uint8_t> out);
    std::optional<std::uint32_t> readU32();
    // Passes over n bytes; false when the file ends first.
    bool skip(std::uint64_t n);
    // errno of a read error, 0 when the file merely ended.
    int error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    int error_ = 0;
};

} // namespace korven::store
