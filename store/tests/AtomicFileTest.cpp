/*
 * Checks how AtomicFile replaces a target: open() starts a hidden temporary beside it, write()
 * fills that, and commit() leaves the new contents under the target's name. The tests look from
 * outside, at the folder's names, the permission bits and the bytes left behind. Each works in its
 * own scratch folder, so a full listing can be compared exactly and one stray temporary fails it.
 */
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "store/AtomicFile.h"
#include "store/tests/StoreTestSupport.h"

namespace korven::store {
namespace {

using namespace test;

// lstat reports on the name itself rather than on what a link points to, and the mask drops the
// file type bits so that the result compares with plain octal modes.
mode_t permissions(const std::filesystem::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Directory order is unspecified, so the names are sorted before comparing. Names starting with a
// dot are listed too, which is how a temporary shows up.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, TemporaryIsPrivateUntilRenamed) {
    ScratchFolder dir;
    // A fixed mask makes the mode of a new target predictable: 0666 without 022 is 0644. It is
    // process-wide, so the old one is put back at the end.
    const mode_t mask = ::umask(022);
    // Mode 0 stands for a target that does not exist yet; 0640 must survive the replacement.
    for (mode_t existing : {mode_t(0), mode_t(0640)}) {
        const auto target = dir / "b.msf";
        std::filesystem::remove(target);
        if (existing) {
            writeBytes(target, {1});
            ::chmod(target.c_str(), existing);
        }
        AtomicFile file;
        ASSERT_TRUE(file.open(target));
        ASSERT_TRUE(file.write("abc", 3));
        std::vector<std::string> names = namesIn(dir.path());
        names.erase(std::remove(names.begin(), names.end(), "b.msf"), names.end());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(permissions(dir / names[0]), 0600u);
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(permissions(target), existing ? existing : 0644u);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"b.msf"});
    }
    ::umask(mask);
}

TEST(AtomicFile, AbandonedTemporariesOfTheTargetAreRemoved) {
    ScratchFolder dir;
    writeBytes(dir / ".b.msf.abcd1234.tmp", {1, 2});   // a killed writer's
    writeBytes(dir / ".b.msf.held5678.tmp", {3});      // a living writer's, locked
    writeBytes(dir / ".c.msf.abcd1234.tmp", {4});      // another target's
    writeBytes(dir / ".b.msf.short.tmp", {5});         // not a name we make
    const int held = ::open((dir / ".b.msf.held5678.tmp").c_str(), O_RDONLY);
    // A flock belongs to the open file description, so this lock also holds against another open
    // of the same file within this process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    AtomicFile file;
    ASSERT_TRUE(file.open(dir / "b.msf"));
    ASSERT_TRUE(file.commit());
    ::close(held);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{".b.msf.held5678.tmp", ".b.msf.short.tmp", ".c.msf.abcd1234.tmp", "b.msf"}));
}

TEST(AtomicFile, FileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
    ScratchFolder dir;
    writeBytes(dir / "b.msf", {9, 9});
    // The statement runs in a child process, so the lowered limit and the signal setting do not
    // reach the other tests. SIGXFSZ is put back to its default, which ends the process, so exit
    // code 0 needs the writer itself to survive the limit.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            auto failsWithEfbig = [&] {
                std::vector<char> big(256 * 1024, 'x');
                // Destroyed when the lambda returns, before _Exit, which runs no destructors. The
                // parent's listing below therefore sees the folder after the writer's own cleanup,
                // while the child leaves dir in place.
                AtomicFile file;
                const bool written = file.open(dir / "b.msf") && file.write(big.data(), big.size()) && file.commit();
                return !written && file.error() == EFBIG;
            };
            std::_Exit(failsWithEfbig() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(dir / "b.msf"), (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"b.msf"});
}

} // namespace
} // namespace korven::store
