/*
 * Checks how the ini file becomes start-up settings: the defaults, the corrected values and the
 * section each key belongs to. Every test writes its text into a temporary folder and reads it
 * back through readStartupSettings, and two of them also ask readLogEnable. The expected numbers
 * are written out, so changing a default or a correction means changing them here too.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "platform/tests/TempDir.h"

namespace korven {
namespace {

TEST(SettingsTest, MissingEmptyOrGarbledFileGivesEveryDefault) {
    test::TempDir dir;
    const StartupSettings d;
    for (const std::string& content : {std::string(), std::string("\x01\x02\xff garbage [[[ =", 16)}) {
        auto file = dir.write("KORVEN.ini", content);
        StartupSettings s = readStartupSettings(file);
        EXPECT_EQ(s.mutex, 1);
        EXPECT_EQ(s.retryTimes, 1);
        EXPECT_EQ(s.retryInternal, 1000);
        EXPECT_EQ(s.lang, 0);
        EXPECT_EQ(s.useMux, 0);
        EXPECT_EQ(s.manual, 0);
        EXPECT_EQ(s.port, 12);
        EXPECT_EQ(s.baud, 115200);
        EXPECT_EQ(s.calendarEnable, 0);
        EXPECT_EQ(s.syncEnable, 1);
        EXPECT_EQ(s.loadDialPage, 1);
        EXPECT_EQ(s.codePage, 936);
    }
    // A file that does not exist must give the same baud as a default-built StartupSettings, and
    // logging stays off.
    EXPECT_EQ(readStartupSettings(dir.path() / "absent.ini").baud, d.baud);
    EXPECT_FALSE(readLogEnable(dir.path() / "absent.ini"));
}

TEST(SettingsTest, CorrectionsOfTheTable) {
    struct Row {
        const char* ini;
        int retryTimes;
        int retryInternal;
        int lang;
    };
    // Retry counts of 0 and -3 both become 1. An interval of -5 becomes 10, yet 0 is kept, and
    // "abc" reads as 0 rather than the default 1000. Language 2 is kept, while 3 and -1 fall back
    // to 0.
    const Row rows[] = {
        {"[PortOpenRetry]\nRetryTimes=0\n", 1, 1000, 0},
        {"[PortOpenRetry]\nRetryTimes=-3\nRetryInternal=-5\n", 1, 10, 0},
        {"[PortOpenRetry]\nRetryTimes=4\nRetryInternal=0\n", 4, 0, 0},
        {"[PortOpenRetry]\nRetryInternal=abc\n", 1, 0, 0},
        {"[Lang]\nlang=2\n", 1, 1000, 2},
        {"[Lang]\nlang=3\n", 1, 1000, 0},
        {"[Lang]\nlang=-1\n", 1, 1000, 0},
    };
    test::TempDir dir;
    for (const auto& row : rows) {
        StartupSettings s = readStartupSettings(dir.write("KORVEN.ini", row.ini));
        EXPECT_EQ(s.retryTimes, row.retryTimes) << row.ini;
        EXPECT_EQ(s.retryInternal, row.retryInternal) << row.ini;
        EXPECT_EQ(s.lang, row.lang) << row.ini;
    }
}

// Each value differs from its default, so a key looked up in the wrong section would fall back and
// fail the test.
TEST(SettingsTest, EveryKeyIsReadFromItsSection) {
    test::TempDir dir;
    auto file = dir.write("KORVEN.ini",
                          "[Window]\nMutex=0\n[MUX]\nUseMux=1\n[Setting]\nmanual=1\nport=3\nbaud=9600\n"
                          "CalendarEnable=1\nSyncEnable=0\nLoadDialPage=0\nCodePage=1252\n[Log]\nEnable=1\n");
    StartupSettings s = readStartupSettings(file);
    EXPECT_EQ(s.mutex, 0);
    EXPECT_EQ(s.useMux, 1);
    EXPECT_EQ(s.manual, 1);
    EXPECT_EQ(s.port, 3);
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(s.calendarEnable, 1);
    EXPECT_EQ(s.syncEnable, 0);
    EXPECT_EQ(s.loadDialPage, 0);
    EXPECT_EQ(s.codePage, 1252);
    EXPECT_TRUE(readLogEnable(file));
}

} // namespace
} // namespace korven
