#pragma once
// Helpers the fuzzers share: slicing the input into the pieces a port would
// hand over, and a scratch file for the readers that take a path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace korven::fuzz {

// Cuts bytes into chunks whose sizes come from the seed byte, cycling
// through 1..16 and a whole-rest chunk, so a reply is also seen split inside
// its framing.
inline std::vector<std::string> chunked(std::string_view bytes, std::uint8_t seed) {
    std::vector<std::string> out;
    std::size_t i = 0;
    unsigned step = seed;
    while (i < bytes.size()) {
        step = step * 33u + 7u;
        const std::size_t size = (step % 17u) == 0 ? bytes.size() - i : 1 + step % 16u;
        out.emplace_back(bytes.substr(i, size));
        i += out.back().size();
    }
    return out;
}

// A file of this process only, rewritten for every input and removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const char* suffix) {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                ("korven-fuzz-" + std::to_string(::getpid()) + "-" + suffix);
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& write(std::string_view bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path_;
    }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Stops the fuzzer with a report when a property breaks: abort() gives the
// crash file and the stack.
inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace korven::fuzz
