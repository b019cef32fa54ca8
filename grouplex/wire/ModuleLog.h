#pragma once
// A library's own failure log: one line per failure, created (or emptied)
// when the program names the file, closed on request or at release.
#include <cstdio>
#include <memory>
#include <string_view>

#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/LogFile.h"

namespace korven::mmi {

class ModuleLog {
public:
    // Null or empty path: no log. Returns false when the file cannot be made.
    bool open(const char16_t* path) {
        close();
        if (!path || !*path) return false;
        // The failure lines quote the commands, names and numbers with them.
        const int fd = platform::openLogFile(platform::toUtf8(path), platform::LogAccess::Private, platform::LogStart::Empty);
        if (fd < 0) return false;
        file_.reset(::fdopen(fd, "wb"));
        if (!file_) ::close(fd);
        return file_ != nullptr;
    }
    void close() { file_.reset(); }
    void line(std::string_view text) {
        if (!file_) return;
        std::fwrite(text.data(), 1, text.size(), file_.get());
        std::fflush(file_.get());
    }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

} // namespace korven::mmi
