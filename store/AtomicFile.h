#pragma once
// Replaces a file only once its new contents are wholly on disk: the bytes
// go to a temporary file in the same folder, which is flushed and then
// renamed over the old file. A failure part way (disk full, a crash) leaves
// the old file as it was, so a user's previous backup is never lost.
//
// The temporary file is readable by the user alone until it is renamed, and
// is locked while a writer holds it: a later open removes the temporaries
// of the same target that no living writer holds (a kill during the sync
// leaves one behind). Going over the file-size limit fails the write
// instead of killing the process with SIGXFSZ.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korven::store {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // discards the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside target; false when it cannot.
    bool open(const std::filesystem::path& target);
    // Buffered; false once any write failed.
    bool write(const void* data, std::size_t size);
    bool writeU32(std::uint32_t value);
    // Flushes, syncs and renames over the target; false on any failure,
    // in which case the target is untouched.
    bool commit();

    int error() const { return error_; }  // errno of the first failure

private:
    bool flush();
    void fail(int err);
    void discard();
    bool createTemporary();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    int error_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// The system's text of an errno value, as UTF-16.
std::u16string systemErrorText(int err);

} // namespace korven::store
