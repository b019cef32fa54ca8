// The archive on a real SQLite file in a temporary folder.
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "archive/Archive.h"
#include "archive/MessagesSeen.h"
#include "archive/tests/ArchiveTestFiles.h"
#include "platform/tests/TempDir.h"
#include "contracts/StorageLocation.h"

namespace korven::archive {
namespace {

namespace fs = std::filesystem;

// Each test drives the archive through a real file: records built by cardRecord or sentMessage
// pass through seenInList or seenMessage into store, and come back through conversation, search or
// count. Inner blocks end the life of one archive or connection before the next opens the same
// path, so what is read afterwards must have come from disk. The tests for damage and newer
// schemas go round Archive, altering the file through a plain Connection or a stream, and then
// open it again to see what was set aside. openOk serves the ordinary cases and also checks that
// nothing was set aside.
std::unique_ptr<Archive> openOk(const fs::path& path, const ArchiveOptions& options = {}) {
    OpenedArchive opened = Archive::open(path, options);
    EXPECT_TRUE(opened.status.ok()) << opened.status.detail;
    EXPECT_FALSE(opened.setAside);
    return std::move(opened.archive);
}

// Starts at -1, so a failed count cannot pass for an empty archive: EXPECT_TRUE records the
// failure but lets the test go on.
std::int64_t countOf(Archive& a) {
    std::int64_t n = -1;
    EXPECT_TRUE(a.count(n).ok());
    return n;
}

// What one card's list gave (SIM1): a message, the three parts of a long
// one out of order, a delivered status report.
std::vector<SmsRecord> simList() {
    // The last three records share sender, reference 42 and a count of 3, but come in the order 2,
    // 1, 3. Grouping them yields two messages from four records, and the text must be joined by
    // sequence, not by position in the list.
    std::vector<SmsRecord> list = {
        cardRecord(u"+8613800138000", u"26-12-17 09:15:02", u"明天见 see you"),
        cardRecord(u"+8613900139000", u"26-12-17 10:00:03", u"second part ", 1, 42, 3, 2),
        cardRecord(u"+8613900139000", u"26-12-17 10:00:01", u"first part ", 1, 42, 3, 1),
        cardRecord(u"+8613900139000", u"26-12-17 10:00:04", u"third part", 1, 42, 3, 3),
    };
    return list;
}

TEST(ArchiveFile, AMessageSeenAgainAddsNothingAndOutlivesTheCard) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "korven" / "archive.sqlite";
    {
        // The block closes this archive, so the checks after it read what a second open finds on
        // disk.
        auto a = openOk(path);
        // The second argument says where the list was read: the stores with 1 here and 0 below
        // must each leave their own bit in seenIn.
        const SeenOnCard seen = seenInList(simList(), 1);
        ASSERT_EQ(seen.messages.size(), 2u);
        StoreOutcome first = a->store(seen.messages);
        ASSERT_TRUE(first.status.ok()) << first.status.detail;
        EXPECT_EQ(first.added, 2);
        // The same messages from the card memory, by +CMT, from a backup.
        StoreOutcome again = a->store(seenInList(simList(), 0).messages);
        EXPECT_EQ(again.added, 0);
        EXPECT_EQ(again.known, 2);
        // The same message with a trunk 0 in place of +86 and status 0 in place of 1; neither
        // difference may make it a new one.
        const SmsRecord delivered = cardRecord(u"013800138000", u"26-12-17 09:15:02", u"明天见 see you", 0);
        EXPECT_EQ(a->store(std::vector{seenMessage(delivered, -1)}).known, 1);
        EXPECT_EQ(countOf(*a), 2);
    }
    // A new run: the card may have deleted them; the archive has them.
    auto a = openOk(path);
    std::vector<ArchivedMessage> thread;
    // Asked for without the country code, though the parts were stored with +86.
    ASSERT_TRUE(a->conversation(u"13900139000", thread).ok());
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(thread[0].text(), u"first part second part third part");
    EXPECT_EQ(thread[0].parts.size(), 3u);
    // The second store added no message, yet it still had to record the second place where the
    // message was seen.
    EXPECT_EQ(thread[0].seenIn, kStorageSim1 | kStoragePhoneMemory);

    struct stat info {};
    // The test does not create the "korven" folder itself, so opening the archive has to make both
    // folder and file. The 0777 mask drops the file type bits and leaves the permissions, which
    // admit the owner alone.
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::string check;
    ASSERT_TRUE(a->integrityCheck(check).ok());
    EXPECT_EQ(check, "ok");
}

TEST(ArchiveFile, PartsDeliveredOneByOneMakeOneMessage) {
    korven::test::TempDir folder;
    auto a = openOk(folder.path() / "archive.sqlite");
    const auto part = [](int seq) {
        // The sequence number becomes a digit in both the seconds and the text, so part(2) is "p2"
        // at 10:00:02. This works only for 1 to 9.
        return seenMessage(cardRecord(u"+8613900139000", u"26-12-17 10:00:0" + std::u16string(1, char16_t(u'0' + seq)),
                                      std::u16string(u"p") + char16_t(u'0' + seq), 0, 300, 3, seq),
                           -1);
    };
    // The middle part comes first and counts as added. Each later new part counts as completed,
    // even part 1, after which only two of the three are held; a repeated part is merely known.
    EXPECT_EQ(a->store(std::vector{part(2)}).added, 1);
    EXPECT_EQ(a->store(std::vector{part(1)}).completed, 1);
    EXPECT_EQ(a->store(std::vector{part(3)}).completed, 1);
    EXPECT_EQ(a->store(std::vector{part(3)}).known, 1);
    std::vector<ArchivedMessage> found;
    // The query spans all three parts, so it can match only the joined text.
    ASSERT_TRUE(a->search(u"p1p2p3", found).ok());
    ASSERT_EQ(found.size(), 1u);
    // The time is that of part 1, although part 2 was stored first.
    EXPECT_EQ(found[0].timestamp(), u"26-12-17 10:00:01");
    EXPECT_TRUE(found[0].complete());
    // The text index follows the whole text, not its first part's.
    ASSERT_TRUE(a->search(u"p2", found).ok());
    EXPECT_EQ(found.size(), 1u);
    ASSERT_TRUE(a->search(u"p2p3", found).ok());
    EXPECT_EQ(found.size(), 1u);
    // The index agrees with the texts it was built from.
    Connection check((folder.path() / "archive.sqlite").string());
    // This INSERT is an FTS5 command and adds no row. It fails when the index is inconsistent, and
    // rank 1 extends the check to the content table. It runs on a second connection while the
    // archive is still open.
    EXPECT_TRUE(check.exec("INSERT INTO message_text(message_text, rank) VALUES ('integrity-check', 1)").ok());
}

TEST(ArchiveFile, SearchFindsWordsOfAnyLengthAndTakesTheQueryLiterally) {
    korven::test::TempDir folder;
    auto a = openOk(folder.path() / "archive.sqlite");
    std::vector<ArchivedMessage> messages;
    const std::u16string texts[] = {u"明天上午十点开会", u"Meeting at 10% off", u"say \"hello\" AND bye", u"见",
                                    u"plain text"};
    // Gives the messages the seconds 10 to 14; being a single digit, it allows for ten texts at
    // most.
    int second = 0;
    for (const std::u16string& t : texts)
        messages.push_back(seenMessage(
            cardRecord(u"+8613800138000", u"26-12-17 10:00:1" + std::u16string(1, char16_t(u'0' + second++)), t), 0));
    ASSERT_TRUE(a->store(messages).status.ok());
    // Each count tells a literal search from an interpreted one. As wildcards, "%" and "_" would
    // match all five texts; as query syntax, the OR line would find two. The "e" is in the second,
    // third and last texts. Queries under three characters cannot use a trigram index.
    const std::pair<std::u16string, std::size_t> queries[] = {
        {u"十点开", 1},  // Chinese through the trigram index
        {u"开会", 1},  // two characters: a scan
        {u"见", 1},  // one character
        {u"MEETING", 1},  // ASCII case folded either way
        {u"10%", 1},  // not a wildcard
        {u"%", 1},
        {u"_", 0},
        {u"\"hello\"", 1},  // quotes are text, not query syntax
        {u"hello\" OR \"plain", 0},
        {u"AND", 1},
        {u"e", 3},
        {u"nowhere", 0},
    };
    for (const auto& [query, expected] : queries) {
        std::vector<ArchivedMessage> found;
        ASSERT_TRUE(a->search(query, found).ok()) << std::string(query.begin(), query.end());
        // Narrowing each unit to a char garbles Chinese in the failure message, so the length is
        // printed too.
        EXPECT_EQ(found.size(), expected)
            << "query of " << query.size() << " units: " << std::string(query.begin(), query.end());
    }
}

TEST(ArchiveFile, ConversationsGroupNumbersByTheOneRule) {
    korven::test::TempDir folder;
    auto a = openOk(folder.path() / "archive.sqlite");
    // Three spellings of one mobile number, then a short code with and without +86, which must
    // stay two separate threads.
    std::vector<ArchivedMessage> m = {
        seenMessage(cardRecord(u"+8613800138000", u"26-12-17 09:00:00", u"hi", 0), 0),
        sentMessage(u"13800138000", {u"hello back"}, {5}, -1, false, u"26-12-17 09:01:00"),
        seenMessage(cardRecord(u"008613800138000", u"26-12-17 09:02:00", u"ok"), 0),
        seenMessage(cardRecord(u"10086", u"26-12-16 08:00:00", u"balance"), 0),
        seenMessage(cardRecord(u"+8610086", u"26-12-15 08:00:00", u"roaming"), 0),
    };
    ASSERT_TRUE(a->store(m).status.ok());
    std::vector<Conversation> threads;
    ASSERT_TRUE(a->conversations(threads).ok());
    ASSERT_EQ(threads.size(), 3u);
    // Threads come newest first, by their last message: the 17th, the 16th, the 15th. Only "hi"
    // has status 0, hence one unread.
    EXPECT_EQ(threads[0].messages, 3);
    EXPECT_EQ(threads[0].unread, 1);
    EXPECT_EQ(threads[0].lastText, u"ok");
    EXPECT_EQ(threads[1].number, u"10086");
    EXPECT_EQ(threads[2].number, u"+8610086");

    std::vector<ArchivedMessage> thread;
    // Spaces and hyphens in the number asked for are ignored. Within a thread the oldest message
    // comes first.
    ASSERT_TRUE(a->conversation(u"+86 138-0013-8000", thread).ok());
    ASSERT_EQ(thread.size(), 3u);
    EXPECT_EQ(thread[0].text(), u"hi");
    EXPECT_EQ(thread[1].direction, Direction::Outgoing);
    EXPECT_EQ(thread[2].text(), u"ok");
}

TEST(ArchiveFile, StatusReportsSetTheDeliveryOfTheirPartAcrossRuns) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "archive.sqlite";
    {
        auto a = openOk(path);
        // The same text sent twice: two messages, told apart by their references.
        ASSERT_TRUE(
            a->store(std::vector{sentMessage(u"+8613800138000", {u"OK"}, {7}, -1, true, u"26-12-17 09:00:00"),
                                 sentMessage(u"+8613800138000", {u"OK"}, {8}, -1, true, u"26-12-17 09:00:05"),
                                 sentMessage(u"+8613900139000", {u"a", u"b"}, {-1, -1}, 9, true, u"26-12-17 09:01:00")})
                .status.ok());
        // Both sends to this number have the text "OK", so only reference 8 can point to the
        // second one. The report also gives the number without +86.
        const ReportOutcome r = a->storeReport({u"13800138000", u"26-12-17(09:00:09)", u"00", 8});
        ASSERT_TRUE(r.status.ok());
        EXPECT_TRUE(r.matched);
        EXPECT_FALSE(r.known);
        // Listed again from the card: kept once, applied once.
        EXPECT_TRUE(a->storeReport({u"13800138000", u"26-12-17(09:00:09)", u"00", 8}).known);
        // Another recipient with the same reference is no match.
        EXPECT_FALSE(a->storeReport({u"13700137000", u"26-12-17(09:00:10)", u"00", 7}).matched);
        // A card that gave no references: the message as a whole.
        EXPECT_TRUE(a->storeReport({u"+8613900139000", u"26-12-17(09:01:09)", u"41", 200}).matched);
    }
    auto a = openOk(path);
    std::vector<ArchivedMessage> thread;
    ASSERT_TRUE(a->conversation(u"+8613800138000", thread).ok());
    ASSERT_EQ(thread.size(), 2u);
    // Still pending: the only report with reference 7 came from another recipient and must not
    // have touched this message.
    EXPECT_EQ(thread[0].delivery(), Delivery::Pending);
    EXPECT_EQ(thread[1].delivery(), Delivery::Delivered);
    ASSERT_TRUE(a->conversation(u"13900139000", thread).ok());
    ASSERT_EQ(thread.size(), 1u);
    // Status 41 counts as a failure, and one report settles both parts.
    EXPECT_EQ(thread[0].delivery(), Delivery::Failed);
}

std::string contents(const fs::path& p) {
    // Reads raw bytes, whitespace included. A file that cannot be opened gives an empty string, so
    // a comparison with real contents fails.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ArchiveFile, ADamagedFileIsSetAsideAndANewOneStarted) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "archive.sqlite";
    const std::string garbage(8192, '\x5a');
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the archive opens it.
    std::ofstream(path, std::ios::binary) << garbage;
    OpenedArchive opened = Archive::open(path);
    ASSERT_TRUE(opened.status.ok()) << opened.status.detail;
    ASSERT_TRUE(opened.setAside);
    EXPECT_EQ(opened.setAside->why, ArchiveFault::Damaged);
    EXPECT_EQ(contents(opened.setAside->movedTo), garbage);
    EXPECT_NE(opened.setAside->movedTo.filename().string().find("archive.sqlite.damaged-"), std::string::npos);
    EXPECT_TRUE(opened.archive->store(seenInList(simList(), 0).messages).status.ok());
}

TEST(ArchiveFile, APageDamagedInsideIsFoundBeforeUse) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "archive.sqlite";
    {
        auto a = openOk(path);
        std::vector<ArchivedMessage> many;
        // Texts repeat every 26 messages and references every 256, so a pair of both recurs only
        // after 3328. All 400 therefore stay distinct messages, although they share one time.
        for (int i = 0; i < 400; ++i)
            many.push_back(sentMessage(u"+8613800138000",
                                       {u"message number " + std::u16string(1, char16_t(u'A' + i % 26))}, {i % 256}, -1,
                                       false, u"26-12-17 09:00:00"));
        ASSERT_TRUE(a->store(many).status.ok());
    }
    // Folded into the file, then the middle pages overwritten.
    {
        Connection c(path.string());
        ASSERT_TRUE(c.exec("PRAGMA wal_checkpoint(TRUNCATE)").ok());
    }
    const std::uintmax_t size = fs::file_size(path);
    // The noise covers bytes 12288 to 28671, which must lie inside the file. The first page stays
    // intact, so the header still looks like a database and only a check of the pages can find the
    // damage.
    ASSERT_GT(size, 8 * 4096u);
    {
        // Opening for both reading and writing keeps the existing contents; output alone would
        // truncate the file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(3 * 4096);
        const std::string noise(4 * 4096, '\x7f');
        f.write(noise.data(), std::streamsize(noise.size()));
    }
    const std::string damaged = contents(path);
    OpenedArchive opened = Archive::open(path);
    ASSERT_TRUE(opened.status.ok()) << opened.status.detail;
    ASSERT_TRUE(opened.setAside);
    EXPECT_EQ(contents(opened.setAside->movedTo), damaged);
    std::int64_t n = -1;
    ASSERT_TRUE(opened.archive->count(n).ok());
    EXPECT_EQ(n, 0);
}

TEST(ArchiveFile, ANewerSchemaIsSetAsideUntouched) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "archive.sqlite";
    {
        auto a = openOk(path);
        ASSERT_TRUE(a->store(seenInList(simList(), 0).messages).status.ok());
    }
    {
        Connection c(path.string());
        ASSERT_TRUE(c.exec("PRAGMA user_version = 99").ok());
        // Moves the new version number out of the write-ahead log, so that the main file alone
        // carries it and can be compared byte for byte.
        ASSERT_TRUE(c.exec("PRAGMA wal_checkpoint(TRUNCATE)").ok());
    }
    const std::string before = contents(path);
    OpenedArchive opened = Archive::open(path);
    ASSERT_TRUE(opened.status.ok());
    ASSERT_TRUE(opened.setAside);
    EXPECT_EQ(opened.setAside->why, ArchiveFault::Newer);
    EXPECT_NE(opened.setAside->movedTo.string().find(".newer-"), std::string::npos);
    EXPECT_EQ(contents(opened.setAside->movedTo), before);
    // Set aside again the same second: a name of its own, the first kept.
    opened.archive.reset();
    {
        Connection c(path.string());
        ASSERT_TRUE(c.exec("PRAGMA user_version = 99").ok());
    }
    // The replacement archive now carries version 99 as well, so it is set aside in its turn.
    OpenedArchive second = Archive::open(path);
    ASSERT_TRUE(second.setAside);
    EXPECT_NE(second.setAside->movedTo, opened.setAside->movedTo);
    EXPECT_EQ(contents(opened.setAside->movedTo), before);
}

TEST(ArchiveFile, AFullDiskFailsTheWholeStoreAndSaysSo) {
    korven::test::TempDir folder;
    const fs::path path = folder.path() / "archive.sqlite";
    // With 4096-byte pages, 40 pages hold 163840 bytes, while the texts below come to 2000 × 150 =
    // 300000 characters. The two small messages fit; the large batch cannot.
    auto a = openOk(path, ArchiveOptions{.busyTimeoutMs = 1000, .pageLimit = 40});
    ASSERT_TRUE(a->store(seenInList(simList(), 0).messages).status.ok());
    std::vector<ArchivedMessage> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(sentMessage(u"+8613800138000", {std::u16string(150, char16_t(u'a' + i % 26))}, {i % 256}, -1,
                                   false, u"26-12-17 09:00:00"));
    const StoreOutcome full = a->store(many);
    EXPECT_EQ(full.status.fault, ArchiveFault::DiskFull) << full.status.detail;
    // One store is all or nothing: the messages that would have fitted are rolled back too, and
    // the count stays at the two stored before.
    EXPECT_EQ(full.added, 0);
    EXPECT_EQ(countOf(*a), 2);
    // Still usable for what fits.
    EXPECT_TRUE(a->store(std::vector{many.front()}).status.ok());
}

}  // namespace
}  // namespace korven::archive
