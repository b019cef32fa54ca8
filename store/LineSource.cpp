/*
 * Splits text into lines, from memory or from a file read in 64 KiB chunks. For a file, next
 * searches the buffer and calls fill while it finds no line end; both share start_. The views
 * point into that buffer, which fill shifts and may reallocate, so a line must be used before the
 * next call.
 */
#include "store/LineSource.h"

#include <cerrno>

#include "store/InputFile.h"

namespace korven::store {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

bool TextLines::next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    // A final "\n" opens no further empty line: "a\n" gives "a", then the end.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return true;
}

bool FileLines::fill() {
    if (ended_) return false;
    // What was given out goes; the line being read moves to the front.
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kChunkBytes);
    const std::size_t got =
        file_.readSome(std::span(reinterpret_cast<std::uint8_t*>(buffer_.data()) + had, kChunkBytes));
    buffer_.resize(had + got);
    read_ += got;
    if (got == 0) {
        ended_ = true;
        error_ = file_.error();
        return false;
    }
    // The chunk that passes the limit is dropped whole, with the unfinished line before it.
    if (read_ > maxBytes_) {
        ended_ = true;
        error_ = EFBIG;
        buffer_.clear();
        return false;
    }
    return true;
}

bool FileLines::next(std::string_view& line) {
    std::size_t searched = start_;
    for (;;) {
        const std::size_t end = buffer_.find('\n', searched);
        if (end != std::string::npos) {
            line = std::string_view(buffer_).substr(start_, end - start_);
            start_ = end + 1;
            return true;
        }
        searched = buffer_.size() - start_;  // relative: fill moves the line to the front
        if (!fill()) break;
    }
    // After an error the partial line is withheld, so it cannot pass for a complete one.
    if (error_ != 0 || start_ >= buffer_.size()) return false;
    // The last line, without a line end.
    line = std::string_view(buffer_).substr(start_);
    start_ = buffer_.size();
    return true;
}

}  // namespace korven::store
