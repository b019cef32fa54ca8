#pragma once
// Sequential, buffered reading of a binary file, for the store's readers. A
// read either delivers all the bytes asked for or reports a short read; the
// reader never allocates by a size taken from the file.
//
// Only regular files are read, and only up to a size the caller bounds: a
// name that leads to a device (/dev/zero) or a FIFO would otherwise feed or
// block the reader without end.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace korven::store {

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False (error() tells why) for a file that cannot be opened, one that
    // is not a regular file (EINVAL) and one larger than maxBytes (EFBIG).
    bool open(const std::filesystem::path& path, std::uint64_t maxBytes);
    // False on a short read (end of file or an error).
    bool read(std::span<std::uint8_t> out);
    // As many bytes as there are, up to out's size; 0 at the end or on an
    // error (error() tells).
    std::size_t readSome(std::span<std::uint8_t> out);
    std::optional<std::uint32_t> readU32();
    // Passes over n bytes; false when the file ends first.
    bool skip(std::uint64_t n);
    // Everything from here to the end, within the bound given to open.
    std::optional<std::string> readRest();
    // errno of a read error, 0 when the file merely ended.
    int error() const { return error_; }
    // Whether open refused the file for what it is or for its size.
    bool refused() const { return error_ == EINVAL || error_ == EFBIG; }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t maxBytes_ = 0;
    int error_ = 0;
};

} // namespace korven::store
