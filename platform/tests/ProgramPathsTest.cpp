/*
 * Checks the file names and folders the program derives from its own path, the clock and the
 * environment. Settings and log names are built from the program path, logs move to the user's
 * state folder when the program's folder cannot be written to, and the runtime folder must be
 * private to the user. Several tests change environment variables, which the whole process shares,
 * so they must not run in parallel with others in one process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/LocalTime.h"
#include "platform/ProgramPaths.h"
#include "platform/RuntimeFolder.h"
#include "platform/tests/TempDir.h"

using namespace korven::platform;
using korven::test::TempDir;

namespace {

TEST(ProgramPathsTest, DerivedNames) {
    struct Row {
        const char* program;
        const char* suffix;
        const char* expected;
    };
    // Just a final ".exe" is dropped before the suffix is added, so "KORVEN.bin.exe" keeps its
    // ".bin". The dot in "/opt/my.apps" belongs to a folder and must not be taken for an
    // extension.
    const Row rows[] = {
        {"/opt/korven/KORVEN", ".ini", "/opt/korven/KORVEN.ini"},
        {"/opt/korven/KORVEN.exe", ".ini", "/opt/korven/KORVEN.ini"},
        {"/opt/korven/KORVEN.bin.exe", ".log", "/opt/korven/KORVEN.bin.log"},
        {"/opt/my.apps/KORVEN", ".ini", "/opt/my.apps/KORVEN.ini"},
        {"/opt/korven/KORVEN", "_com.log", "/opt/korven/KORVEN_com.log"},
        {"/opt/korven/KORVEN.exe", "_sms.log", "/opt/korven/KORVEN_sms.log"},
        {"/opt/korven/KORVEN", "_pb.log", "/opt/korven/KORVEN_pb.log"},
    };
    for (const auto& row : rows) {
        auto path = derivedPath(row.program, row.suffix);
        ASSERT_TRUE(path) << row.program;
        EXPECT_EQ(path->string(), row.expected) << row.program << " + " << row.suffix;
    }
}

TEST(ProgramPathsTest, EveryProgramReadsTheSameSettingsFile) {
    // The program's own name does not matter, only its folder: the settings file is KORVEN.ini
    // there.
    for (const char* program : {"/opt/korven/KORVEN", "/opt/korven/korven", "/opt/korven/korvenctl", "/opt/korven/KORVEN.exe"})
        EXPECT_EQ(configPathFor(program)->string(), "/opt/korven/KORVEN.ini") << program;
}

TEST(ProgramPathsTest, NamesLongerThanTheBufferAreRefusedNotCut) {
    // 259 units fit with the terminating zero; 260 do not.
    const std::string folder = "/" + std::string(247, 'f');  // + "/KORVEN.ini" = 259 units
    // 1 + 247 + 11 = 259. If this sum were off, the two checks below would no longer sit on either
    // side of the limit.
    ASSERT_EQ(folder.size() + 11, 259u);
    EXPECT_TRUE(configPathFor(folder + "/korven"));
    EXPECT_FALSE(configPathFor(folder + "f/korven"));
    // Units are UTF-16 units, not bytes: 200 Chinese characters are 600 bytes.
    std::string chinese;
    // The resulting path has 1 + 200 + 11 = 212 units, which fits, but 612 bytes, which would not
    // if bytes were counted.
    for (int i = 0; i < 200; ++i) chinese += "\xE4\xB8\xAD";
    EXPECT_TRUE(configPathFor("/" + chinese + "/KORVEN"));
}

TEST(ProgramPathsTest, MuxLogNamesPadWithBlanks) {
    LocalTime t{2016, 3, 2, 9, 5, 3, 7};
    // Fields after the year are padded to two places with blanks, milliseconds included: 7 becomes
    // " 7", while 123 simply takes three.
    EXPECT_EQ(muxLogSuffix(t, MuxPort::Main), "_2016_ 3_ 2_ 9_ 5_ 3_ 7_com_main.log");
    LocalTime u{2026, 12, 15, 23, 59, 58, 123};
    EXPECT_EQ(muxLogSuffix(u, MuxPort::Sub), "_2026_12_15_23_59_58_123_com_sub.log");
}

TEST(ProgramPathsTest, LogStampCarriesMilliseconds) {
    // Unlike the log name above, the stamp pads with zeros and gives milliseconds three places.
    EXPECT_EQ(logStamp(LocalTime{2016, 3, 2, 9, 5, 3, 7}), "[2016-03-02 09:05:03:007]");
    LocalTime now = localNow();
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
}

TEST(ProgramPathsTest, ProgramPathIsThisTestProgram) {
    // This ties the test to the name of its executable; renaming the build target means changing
    // it here too.
    EXPECT_EQ(programPath().filename(), "korven_platform_tests");
    EXPECT_EQ(timeoutIniPath(), programFolder() / "Timeout.ini");
}

TEST(ProgramPathsTest, LogsGoBesideTheProgramOnlyWhenItsFolderIsWritable) {
    TempDir dir;
    EXPECT_EQ(logBaseFor(dir.path() / "KORVEN"), dir.path() / "KORVEN");
    // A folder we cannot write to (here: one that is gone) sends the logs to
    // the user's state folder under the same name.
    setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
    EXPECT_EQ(logBaseFor(dir.path() / "gone" / "KORVEN"), dir.path() / "state" / "korven" / "KORVEN");
    // Asking for the log base also creates the missing folders on the way.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "state" / "korven"));
    unsetenv("XDG_STATE_HOME");
}

TEST(RuntimeFolderTest, OnlyAPrivateFolderOfTheUserIsTrusted) {
    TempDir dir;
    auto priv = dir.path() / "priv";
    auto open = dir.path() / "open";
    mkdir(priv.c_str(), 0700);
    mkdir(open.c_str(), 0700);
    // A separate chmod is needed because the mode passed to mkdir is reduced by the umask.
    chmod(open.c_str(), 0755);
    std::filesystem::create_directory_symlink(priv, dir.path() / "link");
    EXPECT_TRUE(isPrivateFolder(priv));
    EXPECT_FALSE(isPrivateFolder(open));
    // The link points to a folder that passes on its own, so the refusal comes from the link
    // itself.
    EXPECT_FALSE(isPrivateFolder(dir.path() / "link"));
    EXPECT_FALSE(isPrivateFolder(dir.path() / "absent"));

    // Copied into a string because the setenv calls below may invalidate what getenv returned. An
    // unset and an empty variable both end up unset at the end.
    std::string saved = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", priv.c_str(), 1);
    EXPECT_EQ(runtimeFolder(), priv);
    // A folder others may enter is not used; the private /tmp one is.
    setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    auto fallback = runtimeFolder();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(*fallback, "/tmp/korven-" + std::to_string(getuid()));
    EXPECT_TRUE(isPrivateFolder(*fallback));
    if (saved.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

} // namespace
