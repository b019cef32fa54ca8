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
#include <vector>

namespace korven::store {

// A file's bytes mapped read-only into memory, unmapped with it.
class MappedBytes {
public:
    MappedBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    ~MappedBytes();
    MappedBytes(MappedBytes&& other) noexcept : data_(other.data_), size_(other.size_) { other.data_ = nullptr; }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    MappedBytes& operator=(MappedBytes&&) = delete;
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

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
    // The rest of the file as it was when opened (within the bound), in one
    // read into memory of its size; nullopt on a read error.
    std::optional<std::vector<std::uint8_t>> readWhole();
    // The whole file as it is now (within the bound), mapped; nullopt when
    // it cannot be mapped (readWhole then reads it). Only for files the
    // program replaces whole, never shortens in place: a file cut short
    // under a mapping cannot be read on.
    std::optional<MappedBytes> map();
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
