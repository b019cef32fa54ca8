#pragma once
// A text file opened for one of the line-based readers: the file, its
// lines read chunk by chunk, and the reader over them, as one owner.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "store/InputFile.h"
#include "store/LineSource.h"

namespace korven::store {

template <typename Reader>
class TextFileStream {
public:
    // False (error() tells why) for a file InputFile::open refuses.
    bool open(const std::filesystem::path& path, std::uint64_t maxBytes) {
        if (!in_.open(path, maxBytes)) return false;
        lines_ = std::make_unique<FileLines>(in_, maxBytes);
        reader_ = std::make_unique<Reader>(*lines_);
        return true;
    }
    Reader& reader() { return *reader_; }
    // Why the file could not be opened, or why its lines ended early; 0
    // when it was read to its end.
    int error() const { return lines_ && lines_->error() ? lines_->error() : in_.error(); }
    const InputFile& file() const { return in_; }

private:
    InputFile in_;
    std::unique_ptr<FileLines> lines_;
    std::unique_ptr<Reader> reader_;
};

}  // namespace korven::store
