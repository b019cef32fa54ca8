/*
 * Checks which paths openLogFile accepts, what happens to earlier content and which permissions
 * the file ends up with. Links, pipes and devices must be refused with -1; for regular files the
 * access and start arguments are combined in a table and the result is read back from disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LogFile.h"
#include "platform/tests/TempDir.h"

namespace korven::platform {
namespace {

using test::readAll;
using test::TempDir;

// The mask drops the file type bits and keeps the permission, set-id and sticky bits.
mode_t permissions(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Takes over the descriptor and closes it, so the caller must not use it again.
void writeThrough(int fd, const std::string& text) {
    EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
    ::close(fd);
}

TEST(LogFile, PlantedNamesAreRefusedAndTheirTargetsUntouched) {
    TempDir dir;
    const auto victim = dir.write("victim", "precious");
    std::filesystem::create_symlink(victim, dir.path() / "link.log");
    // Opening a pipe for writing normally waits for a reader, so the refusal must also come
    // without blocking.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.log").c_str(), 0600), 0);
    for (const char* name : {"link.log", "fifo.log"}) {
        for (LogStart start : {LogStart::Empty, LogStart::Append}) {
            // Cleared first, so that a value left by an earlier call cannot pass for the reason of
            // this refusal.
            errno = 0;
            EXPECT_EQ(openLogFile(dir.path() / name, LogAccess::Private, start), -1) << name;
            EXPECT_NE(errno, 0) << name;
        }
    }
    EXPECT_EQ(readAll(victim), "precious");
    EXPECT_EQ(openLogFile("/dev/null", LogAccess::Shared, LogStart::Append), -1);
}

TEST(LogFile, StartAndPermissions) {
    struct Row {
        LogAccess access;
        LogStart start;
        mode_t before;  // 0: no file yet
        std::string expected;
        mode_t after;
    } rows[] = {
        {LogAccess::Private, LogStart::Empty, 0, "new", 0600},
        {LogAccess::Private, LogStart::Append, 0644, "oldnew", 0600},
        {LogAccess::Private, LogStart::Empty, 0644, "new", 0600},
        {LogAccess::Shared, LogStart::Empty, 0, "new", 0644},
        {LogAccess::Shared, LogStart::Append, 0640, "oldnew", 0640},
    };
    // New files are subject to the umask, so it is set to a known value: with 022 a new shared
    // file can come out as 0644 whatever the user's own setting is.
    const mode_t mask = ::umask(022);
    for (const Row& row : rows) {
        TempDir dir;
        const auto path = dir.path() / "a.log";
        if (row.before) {
            dir.write("a.log", "old");
            ::chmod(path.c_str(), row.before);
        }
        const int fd = openLogFile(path, row.access, row.start);
        ASSERT_GE(fd, 0);
        writeThrough(fd, "new");
        EXPECT_EQ(readAll(path), row.expected);
        EXPECT_EQ(permissions(path), row.after) << row.expected;
    }
    ::umask(mask);
}

} // namespace
} // namespace korven::platform
