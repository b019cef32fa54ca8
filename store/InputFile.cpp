/*
 * Opens a regular file read-only under a size limit and hands out its bytes in pieces, as a whole
 * or as a memory mapping. open must succeed first, as it sets the file_ and maxBytes_ the readers
 * depend on. The stream readers share one position and continue where the last one stopped, while
 * map covers the file from its first byte. Stream errors are kept in error_ as errno values; a
 * short read that sets none means the file ended.
 */
#include "store/InputFile.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/ByteOrder.h"

namespace korven::store {

InputFile::~InputFile() {
    if (file_) std::fclose(file_);
}

bool InputFile::open(const std::filesystem::path& path, std::uint64_t maxBytes) {
    // Non-blocking so that opening a FIFO returns at once; cleared again
    // once the file is known to be regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file tested is the one read. A size
    // equal to maxBytes is accepted.
    if (::fstat(fd, &st) != 0) error_ = errno;
    else if (!S_ISREG(st.st_mode)) error_ = EINVAL;
    else if (std::uint64_t(st.st_size) > maxBytes) error_ = EFBIG;
    if (error_) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns fd, and fclose closes both. If fdopen fails, fd is still ours to
    // close, after errno is saved, since close may overwrite it.
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        error_ = errno;
        ::close(fd);
        return false;
    }
    maxBytes_ = maxBytes;
    return true;
}

// All or nothing: false may leave out partly filled and the position advanced.
bool InputFile::read(std::span<std::uint8_t> out) {
    if (!file_) return false;
    std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    if (got == out.size()) return true;
    if (std::ferror(file_)) error_ = errno ? errno : EIO;
    return false;
}

std::size_t InputFile::readSome(std::span<std::uint8_t> out) {
    if (!file_) return 0;
    const std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    if (got < out.size() && std::ferror(file_)) error_ = errno ? errno : EIO;
    return got;
}

std::optional<std::uint32_t> InputFile::readU32() {
    std::uint8_t bytes[4];
    if (!read(bytes)) return std::nullopt;
    return readLe32(bytes);
}

// Reads instead of seeking, because a seek past the end would succeed. Skipping 10000 bytes reads
// 4096, 4096 and 1808.
bool InputFile::skip(std::uint64_t n) {
    std::array<std::uint8_t, 4096> scratch;
    while (n > 0) {
        std::size_t chunk = n < scratch.size() ? std::size_t(n) : scratch.size();
        if (!read(std::span(scratch.data(), chunk))) return false;
        n -= chunk;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> InputFile::readWhole() {
    if (!file_) return std::nullopt;
    struct stat st {};
    const long at = std::ftell(file_);
    if (::fstat(::fileno(file_), &st) != 0 || at < 0) {
        error_ = errno ? errno : EIO;
        return std::nullopt;
    }
    // What the file held when it was opened is bounded; what it gains while
    // it is read is not read.
    const std::uint64_t size = std::min(std::uint64_t(st.st_size), maxBytes_);
    // Covers only what lies past the current position: size 100 at position 12 gives 88 bytes, and
    // a position at or past the end gives none.
    std::vector<std::uint8_t> bytes(std::uint64_t(at) < size ? std::size_t(size - std::uint64_t(at)) : 0);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
    if (got < bytes.size() && std::ferror(file_)) {
        error_ = errno ? errno : EIO;
        return std::nullopt;
    }
    // Trims the buffer if the file shrank after fstat.
    bytes.resize(got);
    return bytes;
}

MappedBytes::~MappedBytes() {
    if (data_ && size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::optional<MappedBytes> InputFile::map() {
    if (!file_) return std::nullopt;
    struct stat st {};
    if (::fstat(::fileno(file_), &st) != 0 || std::uint64_t(st.st_size) > maxBytes_) return std::nullopt;
    const std::size_t size = std::size_t(st.st_size);
    // mmap rejects a zero length, so an empty file gets a null mapping, which the destructor
    // skips.
    if (size == 0) return MappedBytes(nullptr, 0);
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, ::fileno(file_), 0);
    if (at == MAP_FAILED) return std::nullopt;
    ::madvise(at, size, MADV_SEQUENTIAL);
    return MappedBytes(static_cast<const std::uint8_t*>(at), size);
}

// Reads on at exactly maxBytes_ to learn whether more follows. With a limit of 4096, a 10000-byte
// file stops at 8192 with EFBIG.
std::optional<std::string> InputFile::readRest() {
    if (!file_) return std::nullopt;
    std::string out;
    char chunk[4096];
    // The file may have grown since it was opened: the bound holds still.
    while (out.size() <= maxBytes_) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file_);
        out.append(chunk, got);
        if (got < sizeof chunk) break;
    }
    if (std::ferror(file_)) {
        error_ = errno ? errno : EIO;
        return std::nullopt;
    }
    if (out.size() > maxBytes_) {
        error_ = EFBIG;
        return std::nullopt;
    }
    return out;
}

} // namespace korven::store
