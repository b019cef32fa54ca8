/*
 * Runs the log writer on real files in a temporary folder and compares the bytes read back with
 * what should be there. The cases are the level filter, the form of a line, the making of the
 * file, the states in which no file is open, the cut of long texts and a symbolic link in the
 * log's place.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/LogWriter.h"
#include "platform/tests/TempDir.h"

namespace korven {
namespace {

using test::readAll;
using test::TempDir;

TEST(LogWriterTest, LevelFilter) {
    struct Row {
        int configured;
        int line;
        bool passes;
    };
    // The pairs 4/3 and 5/4 show that only a configured 4 is exact; 0/1 and 3/0 try both ends of
    // the range.
    const Row rows[] = {
        {3, 3, true},  {3, 1, true},  {3, 4, false}, {4, 4, true}, {4, 2, false}, {4, 3, false},
        {5, 5, true},  {5, 4, true},  {1, 2, false}, {0, 1, false}, {3, 0, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(logLevelPasses(r.configured, r.line), r.passes) << r.configured << "/" << r.line;
}

TEST(LogWriterTest, LinesCarryAStampWithMillisecondsAndEndInCrLf) {
    TempDir dir;
    CLogWriter log;
    ASSERT_EQ(log.Open(dir.path() / "KORVEN.log", 3), 1);
    EXPECT_EQ(log.Write(3, u"m_pPortAttrMain->ComName = %s ", u"COM12"), 1);
    // Returns 1 though nothing is written. The pattern below must match the whole file, so a stray
    // line would fail it.
    EXPECT_EQ(log.Write(4, u"filtered"), 1);
    EXPECT_EQ(log.Write(3, u"端口 %d", 7), 1);
    // Takes effect on the open file from the next line on.
    log.SetTimeStamps(false);
    log.Write(2, u"plain");
    log.Close();
    std::string content = readAll(dir.path() / "KORVEN.log");
    std::regex expected(
        "\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\\] m_pPortAttrMain->ComName = COM12 \r\n"
        "\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\\] \xB6\xCB\xBF\xDA 7\r\n"  // GBK
        "plain\r\n");
    EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

TEST(LogWriterTest, OpenRecreatesTheFileAndAddsLogToANameWithoutExtension) {
    TempDir dir;
    {
        // The inner scope ends this writer, and its destructor closes the file before the second
        // one opens it.
        CLogWriter first;
        ASSERT_EQ(first.Open(dir.path() / "KORVEN", 3), 1);
        first.Write(3, u"first run");
    }
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "KORVEN.log"));
    CLogWriter second;
    ASSERT_EQ(second.Open(dir.path() / "KORVEN", 3), 1);
    EXPECT_EQ(second.FileName(), (dir.path() / "KORVEN.log").u16string());
    second.Write(3, u"second run");
    second.Close();
    std::string content = readAll(dir.path() / "KORVEN.log");
    EXPECT_EQ(content.find("first run"), std::string::npos);
    EXPECT_NE(content.find("second run"), std::string::npos);
}

TEST(LogWriterTest, AFileThatCannotBeCreatedMakesWritesSucceedSilently) {
    TempDir dir;
    CLogWriter log;
    // A good open comes first, so the failing one must also drop this file and its name.
    ASSERT_EQ(log.Open(dir.path() / "first.log", 3), 1);
    EXPECT_EQ(log.Open(dir.path() / "no" / "such" / "folder.log", 3), 0);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.FileName().empty());
    EXPECT_EQ(log.Write(3, u"nowhere %d", 1), 1);
    // A name that does not fit the 260-unit buffer is refused, not cut.
    EXPECT_EQ(log.Open(dir.path() / (std::string(300, 'x') + ".log"), 3), 0);
    EXPECT_EQ(log.Write(3, u"still nowhere"), 1);
    // Level 0 makes no file and writes nothing.
    EXPECT_EQ(log.Open(dir.path() / "zero.log", 0), 1);
    EXPECT_EQ(log.Write(1, u"x"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "zero.log"));
}

TEST(LogWriterTest, TextIsCutAt4095Characters) {
    TempDir dir;
    CLogWriter log;
    // Without stamps the file is just text and line end: 4095 + 2 = 4097 bytes, with 905 of the
    // 5000 characters dropped.
    log.SetTimeStamps(false);
    ASSERT_EQ(log.Open(dir.path() / "long.log", 3), 1);
    std::u16string text(5000, u'a');
    log.Write(3, u"%s", text.c_str());
    log.Close();
    EXPECT_EQ(readAll(dir.path() / "long.log"), std::string(4095, 'a') + "\r\n");
}

TEST(LogWriterTest, APlantedSymbolicLinkIsNotWrittenThrough) {
    TempDir dir;
    const auto victim = dir.write("victim", "precious");
    std::filesystem::create_symlink(victim, dir.path() / "KORVEN.log");
    CLogWriter log;
    // The open has to fail on the link itself; following it would empty the target even before a
    // line is written.
    EXPECT_EQ(log.Open(dir.path() / "KORVEN.log", 3), 0);
    log.Write(3, u"line");
    log.Close();
    EXPECT_EQ(readAll(victim), "precious");
}

} // namespace
} // namespace korven
