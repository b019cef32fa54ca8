#pragma once
// The program log: one text file of time-stamped lines in the ANSI code
// page, filtered by level. The application core owns the one writer; the
// connection and port discovery write to it.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace korven {

// Configured level 4 lets only level-4 lines through; any other level L lets
// lines of level 1..L through.
bool logLevelPasses(int configuredLevel, int lineLevel);

class CLogWriter {
public:
    // Longest formatted text of one line, in UTF-16 units.
    static constexpr std::size_t kMaxText = 4095;

    CLogWriter() = default;
    ~CLogWriter();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // Closes an open file and keeps level. With level 0 no file is made.
    // Otherwise the file is created anew (".log" added when the name has no
    // extension). Returns 1, or 0 when it cannot be created or its name does
    // not fit 260 UTF-16 units; the writer then writes nothing.
    int Open(const std::filesystem::path& path, int level);
    // Formats as printf into UTF-16 (see platform/WideFormat.h for %s),
    // filters by level and writes one line with one write. Returns 1 also
    // when the line is filtered out or there is no file.
    int Write(int level, const char16_t* format, ...);
    // The same for a text that is already formatted.
    int WriteText(int level, std::u16string_view text);
    void Close();

    void SetTimeStamps(bool on) { timeStamps_ = on; }
    bool IsOpen() const { return fd_ >= 0; }
    const std::u16string& FileName() const { return fileName_; }
    int Level() const { return level_; }

private:
    int fd_ = -1;
    std::u16string fileName_;
    int level_ = 3;
    bool timeStamps_ = true;
    std::array<char, 30> stamp_{};
};

} // namespace korven
