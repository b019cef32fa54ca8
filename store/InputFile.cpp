#include "store/InputFile.h"

#include <array>
#include <cerrno>

#include "store/ByteOrder.h"

namespace korven::store {

InputFile::~InputFile() {
    if (file_) std::fclose(file_);
}

bool InputFile::open(const std::filesystem::path& path) {
    file_ = std::fopen(path.c_str(), "rbe");
    if (!file_) {
        error_ = errno;
        return false;
    }
    return true;
}

bool InputFile::read(std::span<std::uint8_t> out) {
    if (!file_) return false;
    std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    if (got == out.size()) return true;
    if (std::ferror(file_)) error_ = errno ? errno : EIO;
    return false;
}

std::optional<std::uint32_t> InputFile::readU32() {
    std::uint8_t bytes[4];
    if (!read(bytes)) return std::nullopt;
    return readLe32(bytes);
}

bool InputFile::skip(std::uint64_t n) {
    std::array<std::uint8_t, 4096> scratch;
    while (n > 0) {
        std::size_t chunk = n < scratch.size() ? std::size_t(n) : scratch.size();
        if (!read(std::span(scratch.data(), chunk))) return false;
        n -= chunk;
    }
    return true;
}

} // namespace korven::store
