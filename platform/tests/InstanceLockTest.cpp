#include <gtest/gtest.h>

#include <optional>

#include "platform/InstanceLock.h"
#include "platform/tests/TempDir.h"

using korven::platform::InstanceLock;
using korven::test::TempDir;

namespace {

// Each acquire opens its own descriptor, so two in one process contend as
// two programs would.
TEST(InstanceLockTest, BehavesLikeTheNamedMutex) {
    TempDir dir;
    std::optional<InstanceLock> first = InstanceLock::acquire(dir.path(), "KORVEN");
    EXPECT_EQ(first->state(), InstanceLock::State::First);
    std::optional<InstanceLock> second = InstanceLock::acquire(dir.path(), "KORVEN");
    EXPECT_EQ(second->state(), InstanceLock::State::AlreadyRunning);
    // Another name is another mutex.
    EXPECT_EQ(InstanceLock::acquire(dir.path(), "OTHER").state(), InstanceLock::State::First);
    // The second instance still holds the name when the first has gone.
    first.reset();
    EXPECT_EQ(InstanceLock::acquire(dir.path(), "KORVEN").state(), InstanceLock::State::AlreadyRunning);
    second.reset();
    EXPECT_EQ(InstanceLock::acquire(dir.path(), "KORVEN").state(), InstanceLock::State::First);
}

TEST(InstanceLockTest, NoFolderMeansUnavailable) {
    TempDir dir;
    EXPECT_EQ(InstanceLock::acquire(dir.path() / "absent", "KORVEN").state(), InstanceLock::State::Unavailable);
    // A planted link is not followed.
    std::filesystem::create_symlink(dir.path() / "elsewhere", dir.path() / "KORVEN");
    EXPECT_EQ(InstanceLock::acquire(dir.path(), "KORVEN").state(), InstanceLock::State::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
}

} // namespace
