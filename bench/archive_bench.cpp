// The message archive with 100,000 messages: archiving them into a new
// file (goals: at most 1 s) against plain SQLite inserts of the same rows
// without identity checks or text index; a search over them (goal: at most
// 10 ms median) against a plain scan of the same texts in memory; and the
// process's peak memory before and after. Arguments: messages rounds.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "archive/Archive.h"
#include "archive/MessagesSeen.h"
#include "archive/Sqlite.h"
#include "bench/SideBySide.h"

using namespace korven;

namespace {

// User plus kernel time of the whole process, all its threads included. The absolute value says
// little, so main takes the difference of two calls around one store.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The kernel keeps this as a high-water mark that never falls, so the difference of two readings
// shows only growth beyond the earlier peak, not memory in use.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Decimal text is plain ASCII, so widening it char by char gives correct UTF-16.
std::u16string digits(long n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Received and sent, singles and long messages, Chinese and Latin, from a
// few hundred numbers over a year, each text unique.
std::vector<archive::ArchivedMessage> makeMessages(int count) {
    std::vector<archive::ArchivedMessage> all;
    all.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // The remainder gives 400 different numbers, 10000000 to 10000399 after the prefix, so
        // message 400 has the same number as message 0.
        const std::u16string number = u"+86138" + digits(10000000 + i % 400);
        // Offsets of 10 keep the fields two digits wide without padding; the hour gets a literal 0
        // instead. Message 0 is stamped 26-10-10 00:10:10.
        const std::u16string time = u"26-" + digits(10 + i % 3) + u"-" + digits(10 + i % 18) + u" 0" + digits(i % 10) +
                                    u":" + digits(10 + i % 50) + u":" + digits(10 + i % 49);
        // The running number makes each body different, which main relies on when it expects the
        // archive to add as many messages as it was given.
        const std::u16string body =
            u"短消息 " + digits(i) + u" 明天上午开会 message body text, long enough to look real";
        // Every third message is a sent one; the received ones are built below.
        if (i % 3 == 0) {
            all.push_back(archive::sentMessage(number, {body}, {i % 256}, -1, i % 2 == 0, time));
            continue;
        }
        archive::ArchivedMessage m;
        m.state = kMessageReceivedRead;
        m.number = number;
        // Only received messages get here, so 1, 11 and 31 become two-part messages while 21,
        // divisible by 3, was already made a sent one.
        if (i % 10 == 1) {
            m.concatReference = i % 256;
            m.partCount = 2;
            m.parts = {{1, body, time, -1, Delivery::None},
                       {2, u" second part " + digits(i), time, -1, Delivery::None}};
        } else {
            m.parts = {{1, body, time, -1, Delivery::None}};
        }
        all.push_back(std::move(m));
    }
    return all;
}

void removeArchive(const std::filesystem::path& path) {
    // SQLite keeps the -wal and -shm files beside a database in WAL mode, so they must go with it.
    // The empty suffix is the database itself, and removing a file that does not exist is no
    // error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

// The baseline: the same rows into a bare table, one transaction.
double plainInserts(const std::filesystem::path& path, const std::vector<archive::ArchivedMessage>& messages) {
    // A table left from the previous round would make CREATE TABLE fail.
    removeArchive(path);
    archive::Connection db(path.string());
    db.exec("PRAGMA journal_mode = WAL");
    // In WAL mode FULL syncs the log at each commit, so the timed part below includes one flush to
    // disk.
    db.exec("PRAGMA synchronous = FULL");
    db.exec("CREATE TABLE m(number TEXT, timestamp TEXT, body TEXT)");
    return bench::timed([&] {
        // Without an open transaction each insert would commit, and sync, on its own.
        db.exec("BEGIN");
        archive::Statement insert(db, "INSERT INTO m VALUES (?1, ?2, ?3)");
        for (const auto& m : messages) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
            insert.bind(1, m.number).bind(2, m.timestamp()).bind(3, m.text()).run();
        }
        db.exec("COMMIT");
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : bench::kMinRounds;
    // The process id keeps runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korven-archive-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "archive.sqlite";
    const std::filesystem::path plain = dir / "plain.sqlite";

    const std::vector<archive::ArchivedMessage> messages = makeMessages(count);
    // Read after the messages are built, so their memory belongs to the baseline and not to
    // archiving.
    const long before = peakKiB();
    bool ok = true;
    std::vector<double> storeCpu;
    const auto stores = bench::alternate(
        rounds,
        [&] {
            // Each round starts without a file, because messages already archived would not count
            // as added again. Removing and opening stay outside both clocks.
            removeArchive(path);
            auto opened = archive::Archive::open(path);
            ok = ok && opened.archive;
            const double cpu = cpuSeconds();
            // The old value of ok comes last, so the store still runs after an earlier round has
            // failed.
            const double wall = bench::timed([&] { ok = opened.archive->store(messages).added == count && ok; });
            storeCpu.push_back(cpuSeconds() - cpu);
            return wall;
        },
        [&] { return plainInserts(plain, messages); });
    const long afterStore = peakKiB();

    // The last round's file is still there, since files are removed only at the start of a round;
    // the searches run on it.
    auto opened = archive::Archive::open(path);
    // Copied before any timing, but after the second memory reading, so these texts count towards
    // the growth reported for searching.
    std::vector<std::u16string> texts;
    texts.reserve(messages.size());
    for (const auto& m : messages) texts.push_back(m.text());
    // A word in one message in a thousand.
    const std::u16string query = u"短消息 4242";
    // Carries the hit count from the indexed search to the scan, which must find the same number.
    // With 100,000 messages the query matches 4242 and 42420 to 42429, 11 in all.
    std::size_t found = 0;
    const auto searches = bench::alternate(
        std::max(rounds, 21),
        [&] {
            std::vector<archive::ArchivedMessage> hits;
            const double s = bench::timed([&] { ok = opened.archive->search(query, hits).ok() && ok; });
            found = hits.size();
            return s;
        },
        [&] {
            return bench::timed([&] {
                std::size_t n = 0;
                for (const auto& t : texts) n += t.find(query) != std::u16string::npos;
                ok = ok && n == found;
            });
        });
    const auto shortSearches = bench::alternate(
        std::max(rounds, 21),
        [&] {
            std::vector<archive::ArchivedMessage> hits;
            // Two characters are too short for a trigram index. Every body contains this word, so
            // the scan below checks only that it found some, not that the counts agree.
            return bench::timed([&] { ok = opened.archive->search(u"开会", hits, 20).ok() && ok; });
        },
        [&] {
            return bench::timed([&] {
                std::size_t n = 0;
                for (const auto& t : texts) n += t.find(u"开会") != std::u16string::npos;
                ok = ok && n > 0;
            });
        });
    const long afterSearch = peakKiB();
    const std::string n = std::to_string(count);
    // The size is that of the main database file alone, without a -wal file beside it.
    std::printf(
        "archive of %d messages: %ju bytes; peak memory %ld KiB before, %ld after archiving (+%ld), %ld after "
        "searching (+%ld); search found %zu\n",
        count, std::uintmax_t(std::filesystem::file_size(path)), before, afterStore, afterStore - before, afterSearch,
        afterSearch - afterStore, found);
    std::printf("archiving %d messages took %.3f s CPU at least, %.3f s median\n", count, bench::minOf(storeCpu),
                bench::medianOf(storeCpu));
    bench::printRow("archive " + n, "archive store", "plain inserts", stores);
    bench::printRow("archive search " + n, "trigram search", "in-memory scan", searches);
    bench::printRow("archive 2-char search", "LIKE scan, 20", "in-memory scan", shortSearches);
    // Closes the archive before its folder is deleted.
    opened.archive.reset();
    std::filesystem::remove_all(dir);
    if (!ok) std::fprintf(stderr, "archive_bench: a store or search FAILED\n");
    return ok ? 0 : 1;
}
