#pragma once
// Physical lines of a text file, one at a time, for the line-based readers
// (vCard, iCalendar, vCalendar). A file is read in chunks: what is held is
// the chunk and the line being read, never the whole file.
#include <cstdint>
#include <string>
#include <string_view>

namespace korven::store {

class InputFile;

class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line without its "\n" (a "\r" before it stays); false at the
    // end. The view stays valid until the next call.
    virtual bool next(std::string_view& line) = 0;
};

// The lines of bytes already in memory.
class TextLines final : public LineSource {
public:
    explicit TextLines(std::string_view bytes) : rest_(bytes) {}
    bool next(std::string_view& line) override;

private:
    std::string_view rest_;
};

// The lines of an open file, read chunk by chunk up to maxBytes: a file
// that grew past it since it was opened ends the lines with EFBIG.
class FileLines final : public LineSource {
public:
    FileLines(InputFile& file, std::uint64_t maxBytes) : file_(file), maxBytes_(maxBytes) {}
    bool next(std::string_view& line) override;
    // errno of a read error or EFBIG once the lines ended early; 0 when the
    // file merely ended.
    int error() const { return error_; }

private:
    bool fill();

    InputFile& file_;
    std::uint64_t maxBytes_;
    std::uint64_t read_ = 0;
    std::string buffer_;
    std::size_t start_ = 0;  // first byte of buffer_ not yet given out
    bool ended_ = false;
    int error_ = 0;
};

}  // namespace korven::store
