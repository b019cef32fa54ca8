// Processes that write the archive: one killed with SIGKILL in the middle
// of its writes, two writing at once. Each is a forked child with its own
// connection, as the program and korvenctl are.
#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "archive/Archive.h"
#include "archive/MessagesSeen.h"
#include "archive/tests/ArchiveTestFiles.h"
#include "platform/tests/TempDir.h"

namespace korven::archive {
namespace {

namespace fs = std::filesystem;

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string tag(int writer, int i) { return wide("w" + std::to_string(writer) + "-" + std::to_string(i) + "."); }

// A long message of three parts, so a write has several rows to tear.
ArchivedMessage numbered(int writer, int i) {
    const std::u16string t = tag(writer, i);
    return sentMessage(u"+8613800138000", {t + u"第一部分", t + u"第二部分", t + u"third"}, {i % 256, -1, -1}, i % 256,
                       false, u"26-12-17 09:00:00");
}

// Writes batches of `batch` messages until `total`, telling the parent
// through `report` how many are stored after each commit. Never returns.
[[noreturn]] void writeInChild(const fs::path& path, int writer, int total, int batch, int report) {
    OpenedArchive opened = Archive::open(path, ArchiveOptions{.busyTimeoutMs = 30000});
    if (!opened.archive) ::_exit(3);
    for (int i = 0; i < total; i += batch) {
        std::vector<ArchivedMessage> messages;
        for (int k = i; k < i + batch && k < total; ++k) messages.push_back(numbered(writer, k));
        const StoreOutcome out = opened.archive->store(messages);
        if (!out.status.ok() || out.added != int(messages.size())) ::_exit(4);
        const int stored = i + int(messages.size());
        if (report >= 0 && ::write(report, &stored, sizeof stored) != sizeof stored) ::_exit(5);
    }
    ::_exit(0);
}

std::set<std::u16string> storedTexts(Archive& a) {
    std::set<std::u16string> texts;
    EXPECT_TRUE(a.forEach([&](const ArchivedMessage& m) {
                     texts.insert(m.text());
                     return true;
                 }).ok());
    return texts;
}

TEST(ArchiveCrash, KilledMidWriteKeepsEveryMessageReportedStored) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "archive.sqlite";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        writeInChild(path, 1, 1000000, 25, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    // Killed at some moment of its 40th batch or so: reports come after
    // commits, so the next batch is under way.
    int reported = 0;
    while (reported < 1000) {
        int stored = 0;
        ASSERT_EQ(::read(pipeEnds[0], &stored, sizeof stored), ssize_t(sizeof stored)) << "the writer ended early";
        reported = stored;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeEnds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    OpenedArchive opened = Archive::open(path);
    ASSERT_TRUE(opened.status.ok()) << opened.status.detail;
    EXPECT_FALSE(opened.setAside);
    std::string check;
    ASSERT_TRUE(opened.archive->integrityCheck(check).ok());
    EXPECT_EQ(check, "ok");
    const std::set<std::u16string> texts = storedTexts(*opened.archive);
    EXPECT_GE(texts.size(), std::size_t(reported));
    for (int i = 0; i < reported; ++i) EXPECT_TRUE(texts.contains(numbered(1, i).text())) << "message " << i << " lost";
    // Whatever else made it is whole: all three parts or none.
    EXPECT_TRUE(opened.archive
                    ->forEach([](const ArchivedMessage& m) {
                        EXPECT_EQ(m.parts.size(), 3u);
                        return true;
                    })
                    .ok());
}

TEST(ArchiveCrash, TwoWritersAtOnceLoseNothing) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "archive.sqlite";
    constexpr int kEach = 300;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) writeInChild(path, w + 1, kEach, 1, -1);
    }
    for (pid_t c : children) {
        int status = 0;
        ::waitpid(c, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    OpenedArchive opened = Archive::open(path);
    ASSERT_TRUE(opened.status.ok());
    const std::set<std::u16string> texts = storedTexts(*opened.archive);
    EXPECT_EQ(texts.size(), std::size_t(2 * kEach));
    for (int w = 1; w <= 2; ++w)
        for (int i = 0; i < kEach; ++i) EXPECT_TRUE(texts.contains(numbered(w, i).text())) << w << "/" << i;
}

}  // namespace
}  // namespace korven::archive
