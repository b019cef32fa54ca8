/*
 * Gives tests a uniquely named folder to fill with files, and a way to read a file back byte for
 * byte.
 */
#pragma once
// A private temporary folder that is removed with the test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korven::test {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "korven-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // With an error code remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path file = path_ / name;
        // The unnamed stream is closed at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace korven::test
