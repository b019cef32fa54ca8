/*
 * Keeps messages and delivery reports in an SQLite database and merges repeated sightings of a
 * message into one row. open() creates, checks and migrates the file, then prepares the statements
 * that storing and loading share, which is why each use resets its statement first. store() takes
 * a batch through one write transaction: storeOne() matches or inserts each message, and
 * indexTexts() then updates the full-text index, with reindex_ carrying the older rows whose text
 * changed. Conversation and search queries collect ids first and load the messages afterwards.
 */
#include "archive/Archive.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/Schema.h"
#include "contracts/PhoneNumber.h"

namespace korven::archive {
namespace {

namespace fs = std::filesystem;

// messageOfRow() reads these by position, 0 to 7, so the order here and there must change
// together. load() and forEach() both select them.
constexpr std::string_view kMessageColumns = "id, direction, state, number, concat_ref, part_count, sent_here, seen_in";

// The key stored in number_tail and used for every lookup by number. It only narrows the search:
// different numbers can share a tail, so callers compare further.
std::u16string tailOf(std::u16string_view number) { return std::u16string(PhoneNumber(number).tail()); }

// When neither side holds a usable phone number the texts must be equal as written; otherwise
// sameNumber() decides.
bool sameCorrespondent(std::u16string_view a, std::u16string_view b) {
    if (PhoneNumber(a).empty() && PhoneNumber(b).empty()) return a == b;
    return sameNumber(a, b);
}

// The file exists before SQLite opens it, so it never exists with a wider
// mode; SQLite gives its -wal and -shm files the same mode.
ArchiveStatus makeFile(const fs::path& path) {
    std::error_code ec;
    const fs::path folder = path.parent_path();
    if (!folder.empty() && !fs::exists(folder, ec)) {
        // Missing parents get the default mode; only the last folder is made with 0700. EEXIST is
        // accepted because another process may create it after the check above.
        fs::create_directories(folder.parent_path(), ec);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return {ArchiveFault::Unavailable, "cannot create " + folder.string()};
    }
    // Without O_TRUNC or O_EXCL an existing archive is opened with its content intact. A new one
    // starts as an empty file, which SQLite accepts as an empty database.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return {ArchiveFault::Unavailable, "cannot open " + path.string()};
    ::fchmod(fd, 0600);
    ::close(fd);
    return {};
}

// UTC keeps the names in order whatever the local time zone, and the format has no colons. The
// result takes 16 characters, such as 20261218T081500Z, so 32 bytes are ample.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// archive.sqlite -> archive.sqlite.damaged-20261218T081500Z (-2, -3, ...
// when taken), its -wal and -shm beside it under the same name.
std::optional<fs::path> setAsideFile(const fs::path& path, ArchiveFault why) {
    const std::string base = path.string() + (why == ArchiveFault::Newer ? ".newer-" : ".damaged-") + utcStamp();
    std::error_code ec;
    fs::path target = base;
    // The -wal name is tested too, so a leftover log from an earlier move is not paired with this
    // file. A second move within the same second gets the ending -2.
    for (int n = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    // link + unlink: an existing name is never replaced, even in a race.
    if (::link(path.c_str(), target.c_str()) != 0) return std::nullopt;
    ::unlink(path.c_str());
    // SQLite finds these files by the database's name. Left behind, they would lie next to the
    // fresh database that open() creates at the old path.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = path.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
    }
    return target;
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The parts by sequence, each once.
ArchivedMessage normalised(const ArchivedMessage& m) {
    ArchivedMessage out = m;
    // The sort is stable, so of two parts with the same sequence the one given first survives: 2,
    // 1, 2 becomes 1, 2 with the earlier 2 kept.
    std::stable_sort(out.parts.begin(), out.parts.end(),
                     [](const ArchivedPart& a, const ArchivedPart& b) { return a.sequence < b.sequence; });
    out.parts.erase(std::unique(out.parts.begin(), out.parts.end(),
                                [](const ArchivedPart& a, const ArchivedPart& b) { return a.sequence == b.sequence; }),
                    out.parts.end());
    // The count may exceed the parts at hand, as when 2 of 3 have arrived, but it is raised when
    // it is smaller than their number.
    out.partCount = std::max<int>(out.partCount, int(out.parts.size()));
    return out;
}

// Characters as people count them: a surrogate pair is one.
std::size_t characters(std::u16string_view text) {
    std::size_t n = 0;
    // Masking with 0xFC00 turns every low surrogate into 0xDC00, and those are not counted. The
    // pair D83D DE00 therefore adds one, for its first half.
    for (char16_t c : text) n += (c & 0xFC00) != 0xDC00;
    return n;
}

// A trigram index cannot find fewer than three characters; a LIKE
// pattern finds them, its own wildcards taken literally.
std::u16string likePattern(std::u16string_view query) {
    // Works only with the ESCAPE clause in search(). The query 5% becomes %5\%%, which finds a
    // literal percent sign after a 5.
    std::u16string p = u"%";
    for (char16_t c : query) {
        if (c == u'%' || c == u'_' || c == u'\\') p += u'\\';
        p += c;
    }
    return p + u"%";
}

// The query as one FTS5 phrase: its own quotes doubled, so no text the
// user types is read as FTS5 syntax.
std::u16string ftsPhrase(std::u16string_view query) {
    // The query say "hi" becomes "say ""hi""", a single phrase whose inner quotes FTS5 reads as
    // text.
    std::u16string p = u"\"";
    for (char16_t c : query) {
        if (c == u'"') p += u'"';
        p += c;
    }
    return p + u"\"";
}

}  // namespace

// The statements are prepared once per connection, after migrate(), because preparing them needs
// the tables to exist. The first three only propose candidates for storeOne(). NULLIF stores a
// missing concatenation reference, -1, as NULL, and OR IGNORE leaves a part alone that is already
// there. The insert with 'delete' is FTS5's own way to remove an entry, and it has to be given the
// old text.
struct Archive::Statements {
    explicit Statements(Connection& db)
        : byIdentity(db, "SELECT id FROM messages WHERE number_tail = ?1 AND direction = ?2 AND timestamp = ?3"),
          byConcat(db,
                   "SELECT id FROM messages WHERE number_tail = ?1 AND concat_ref = ?3 AND part_count = ?4 "
                   "AND direction = ?2 ORDER BY id DESC LIMIT 16"),
          byBody(db, "SELECT id FROM messages WHERE number_tail = ?1 AND sent_here = 1 AND body = ?2"),
          message(db, "SELECT " + std::string(kMessageColumns) + " FROM messages WHERE id = ?1"),
          parts(db,
                "SELECT sequence, text, timestamp, sent_ref, delivery FROM parts WHERE message_id = ?1 "
                "ORDER BY sequence"),
          insertMessage(
              db,
              "INSERT INTO messages(direction, state, number, number_tail, timestamp, body, concat_ref, "
              "part_count, sent_here, seen_in, archived_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULLIF(?7, -1), ?8, ?9, "
              "?10, ?11)"),
          insertPart(db,
                     "INSERT OR IGNORE INTO parts(message_id, sequence, text, timestamp, sent_ref, delivery) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
          updateSeen(db, "UPDATE messages SET seen_in = seen_in | ?2, state = ?3 WHERE id = ?1"),
          updateWhole(db, "UPDATE messages SET timestamp = ?2, body = ?3 WHERE id = ?1"),
          unindex(db, "INSERT INTO message_text(message_text, rowid, body) VALUES ('delete', ?1, ?2)"),
          indexOne(db, "INSERT INTO message_text(rowid, body) SELECT id, body FROM messages WHERE id = ?1"),
          indexFrom(db, "INSERT INTO message_text(rowid, body) SELECT id, body FROM messages WHERE id >= ?1") {}

    Statement byIdentity, byConcat, byBody, message, parts, insertMessage, insertPart, updateSeen, updateWhole, unindex,
        indexOne, indexFrom;

    ArchiveStatus status() const {
        for (const Statement* s :
             {&byIdentity, &byConcat, &message, &parts, &insertMessage, &insertPart, &updateSeen, &updateWhole})
            if (!s->status().ok()) return s->status();
        return {};
    }
};

// Only opens the connection. A constructor cannot return a status, so prepare() looks at the
// connection's status first.
Archive::Archive(const fs::path& path, const ArchiveOptions&) : db_(path.string()) {}

// Defined here, where Statements is a complete type, as the unique_ptr that holds it needs that to
// delete it.
Archive::~Archive() = default;

OpenedArchive Archive::open(const fs::path& path, const ArchiveOptions& options) {
    OpenedArchive out;
    // The second attempt is for the case where the first found a damaged or newer file and moved
    // it away; it then starts with an empty file. A caller can get a working archive and a filled
    // setAside together.
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.status = makeFile(path);
        if (!out.status.ok()) return out;
        std::unique_ptr<Archive> archive(new Archive(path, options));
        out.status = archive->prepare(options);
        if (out.status.ok()) {
            out.archive = std::move(archive);
            return out;
        }
        // Only what the file itself says is wrong moves it; a busy or
        // unreadable file stays where it is.
        const bool damaged = out.status.fault == ArchiveFault::Damaged || out.status.fault == ArchiveFault::Newer;
        if (!damaged || attempt > 0) return out;
        archive.reset();  // closed before it moves
        const std::optional<fs::path> moved = setAsideFile(path, out.status.fault);
        if (!moved) {
            // The fault changes to Unavailable, since the file is still in place and no new
            // archive could be started; the first finding is kept in the text.
            out.status = {ArchiveFault::Unavailable, "cannot move the damaged archive aside: " + out.status.detail};
            return out;
        }
        // Copied now because the next attempt overwrites out.status.
        out.setAside = SetAside{*moved, out.status.fault, out.status.detail};
    }
    return out;
}

// The order matters: the timeout comes first so that later steps wait for a lock, the checks come
// before anything that changes the file, and the statements are prepared only once the schema is
// current.
ArchiveStatus Archive::prepare(const ArchiveOptions& options) {
    if (!db_.status().ok()) return db_.status();
    ArchiveStatus s = db_.exec("PRAGMA busy_timeout = " + std::to_string(options.busyTimeoutMs));
    if (!s.ok()) return s;
    std::string check;
    s = db_.queryText("PRAGMA quick_check", check);
    if (!s.ok()) return s;
    // quick_check answers with the row "ok" or with a description of the problem, which becomes
    // the detail. A file that cannot be read as a database fails through the status above instead.
    if (check != "ok") return {ArchiveFault::Damaged, check};
    std::string version;
    s = db_.queryText("PRAGMA user_version", version);
    if (!s.ok()) return s;
    // Tested before WAL mode and migration, so a file written by a newer program is turned away
    // without being altered.
    if (std::stoi(version) > currentSchemaVersion())
        return {ArchiveFault::Newer,
                "schema version " + version + ", this program knows " + std::to_string(currentSchemaVersion())};
    std::string mode;
    s = db_.queryText("PRAGMA journal_mode = WAL", mode);
    if (!s.ok()) return s;
    // A message reported stored stays stored, through a crash or a power cut.
    for (const std::string& pragma : {std::string("PRAGMA synchronous = FULL"), std::string("PRAGMA foreign_keys = ON"),
                                      std::string("PRAGMA cache_size = -32768")})
        if (s = db_.exec(pragma); !s.ok()) return s;
    if (options.pageLimit > 0) {
        std::string ignored;
        if (s = db_.queryText("PRAGMA max_page_count = " + std::to_string(options.pageLimit), ignored); !s.ok())
            return s;
    }
    if (s = migrate(); !s.ok()) return s;
    s_ = std::make_unique<Statements>(db_);
    return s_->status();
}

ArchiveStatus Archive::migrate() {
    std::string version;
    ArchiveStatus s = db_.queryText("PRAGMA user_version", version);
    // A current file returns here without taking the write lock, which is the usual case.
    if (!s.ok() || std::stoi(version) == currentSchemaVersion()) return s;
    WriteTransaction t(db_);
    if (!t.status().ok()) return t.status();
    // Another process may have migrated while this one waited.
    if (s = db_.queryText("PRAGMA user_version", version); !s.ok()) return s;
    // Entry v of migrations() leads from version v to v + 1: a file at 1 with a program at 3 runs
    // entries 1 and 2. The version number is written in the same transaction as the tables, so the
    // two cannot drift apart.
    for (int v = std::stoi(version); v < currentSchemaVersion(); ++v) {
        if (s = db_.exec(migrations()[std::size_t(v)]); !s.ok()) return s;
        if (s = db_.exec("PRAGMA user_version = " + std::to_string(v + 1)); !s.ok()) return s;
    }
    return t.commit();
}

// Fills the parts for the id already set in m, replacing those it had. It uses the one shared
// statement, so it must not be called while another read of that statement is under way.
ArchiveStatus Archive::loadParts(ArchivedMessage& m) {
    Statement& q = s_->parts;
    q.reset();
    q.bind(1, m.id);
    m.parts.clear();
    while (q.step()) {
        ArchivedPart p;
        p.sequence = int(q.integer(0));
        p.text = q.text(1);
        p.timestamp = q.text(2);
        p.sentReference = int(q.integer(3));
        p.delivery = static_cast<Delivery>(q.integer(4));
        m.parts.push_back(std::move(p));
    }
    // step() returns false both at the last row and on an error; the status tells them apart.
    return q.status();
}

namespace {
ArchivedMessage messageOfRow(const Statement& q) {
    ArchivedMessage m;
    m.id = q.integer(0);
    m.direction = static_cast<Direction>(q.integer(1));
    m.state = std::uint16_t(q.integer(2));
    m.number = q.text(3);
    m.concatReference = int(q.integer(4));
    m.partCount = int(q.integer(5));
    m.sentHere = q.integer(6) != 0;
    m.seenIn = std::uint16_t(q.integer(7));
    return m;
}
}  // namespace

ArchiveStatus Archive::load(std::int64_t id, ArchivedMessage& out) {
    Statement& q = s_->message;
    q.reset();
    q.bind(1, id);
    // A missing row is reported as Failed, while an SQL error passes on its own status. In both
    // cases out is left as it was.
    if (!q.step())
        return q.status().ok() ? ArchiveStatus{ArchiveFault::Failed, "no message " + std::to_string(id)} : q.status();
    out = messageOfRow(q);
    // Ends the read once the row is copied, so the shared statement holds no open cursor while the
    // parts are read.
    q.reset();
    return loadParts(out);
}

// Gathers candidates by several keys, lets matchMessage() judge them in id order and updates the
// first that fits; without one it inserts a new message. It relies on store() for the transaction
// and for outcome.firstNewId.
ArchiveStatus Archive::storeOne(const ArchivedMessage& given, StoreOutcome& outcome) {
    const ArchivedMessage seen = normalised(given);
    const std::u16string tail = tailOf(seen.number);
    std::vector<std::int64_t> candidates;
    const auto collect = [&](Statement& q) {
        while (q.step()) candidates.push_back(q.integer(0));
        return q.status();
    };
    const auto byTime = [&](std::u16string_view timestamp) {
        Statement& q = s_->byIdentity;
        q.reset();
        q.bind(1, tail).bind(2, std::int64_t(seen.direction)).bind(3, timestamp);
        return collect(q);
    };
    if (ArchiveStatus s = byTime(seen.timestamp()); !s.ok()) return s;
    // A send made here and the card's copy of it, which has no time.
    if (seen.sentHere && seen.state == kMessageStoredSent)
        if (ArchiveStatus s = byTime(u""); !s.ok()) return s;
    // The reverse case: the card's copy arrives after the send was archived. Having no time to
    // compare, it is looked up by its full text among the messages sent here.
    if (!seen.sentHere && seen.state == kMessageStoredSent && seen.timestamp().empty()) {
        Statement& q = s_->byBody;
        q.reset();
        q.bind(1, tail).bind(2, seen.text());
        if (ArchiveStatus s = collect(q); !s.ok()) return s;
    }
    // The other parts of a long message: among the latest few with that
    // sender and reference, as a reference comes back every 256 messages.
    if (seen.concatReference >= 0) {
        Statement& q = s_->byConcat;
        q.reset();
        q.bind(1, tail).bind(2, std::int64_t(seen.direction)).bind(3, std::int64_t(seen.concatReference));
        q.bind(4, std::int64_t(seen.partCount));
        if (ArchiveStatus s = collect(q); !s.ok()) return s;
    }
    // Several lookups can return the same id. Sorting lets the duplicates be dropped and has the
    // oldest message tried first.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    for (std::int64_t id : candidates) {
        ArchivedMessage archived;
        if (ArchiveStatus s = load(id, archived); !s.ok()) return s;
        const Match match = matchMessage(archived, seen);
        if (match == Match::Different) continue;
        // Once read, read: a later list that says unread is older news.
        const bool nowRead = archived.state == kMessageReceivedUnread && seen.state == kMessageReceivedRead;
        Statement& u = s_->updateSeen;
        u.reset();
        // seen_in is combined with OR in SQL, so places add up: 1 stored and 2 seen gives 3. Apart
        // from the step from unread to read, the archived state is written back unchanged.
        u.bind(1, id).bind(2, std::int64_t(seen.seenIn)).bind(3, std::int64_t(nowRead ? seen.state : archived.state));
        if (ArchiveStatus s = u.run(); !s.ok()) return s;
        if (match == Match::Completes) {
            // Rows of this batch are indexed at its end; older ones leave
            // the index with their old text and come back with the new.
            if (id < outcome.firstNewId) {
                // Must come before updateWhole, while archived still holds the text read before
                // the new parts go in.
                Statement& f = s_->unindex;
                f.reset();
                f.bind(1, id).bind(2, archived.text());
                if (ArchiveStatus s = f.run(); !s.ok()) return s;
                reindex_.push_back(id);
            }
            // All parts seen are offered, and OR IGNORE drops those already stored: with 1 and 3
            // archived, seeing 2 and 3 adds only 2.
            for (const ArchivedPart& p : seen.parts) {
                Statement& i = s_->insertPart;
                i.reset();
                i.bind(1, id).bind(2, std::int64_t(p.sequence)).bind(3, p.text).bind(4, p.timestamp);
                i.bind(5, std::int64_t(p.sentReference)).bind(6, std::int64_t(p.delivery));
                if (ArchiveStatus s = i.run(); !s.ok()) return s;
            }
            // Reads the merged set back in order, so that the time and the joined text written
            // below cover old and new parts alike.
            if (ArchiveStatus s = loadParts(archived); !s.ok()) return s;
            Statement& w = s_->updateWhole;
            w.reset();
            w.bind(1, id).bind(2, archived.timestamp()).bind(3, archived.text());
            if (ArchiveStatus s = w.run(); !s.ok()) return s;
            ++outcome.completed;
        } else {
            ++outcome.known;
        }
        // Each message stored adds exactly one id, whether known, completed or new, so ids follows
        // the order of the batch.
        outcome.ids.push_back(id);
        return {};
    }

    Statement& m = s_->insertMessage;
    m.reset();
    m.bind(1, std::int64_t(seen.direction)).bind(2, std::int64_t(seen.state)).bind(3, seen.number).bind(4, tail);
    // The joined text is kept in the message row besides the parts, because byBody, the short
    // search and the full-text index read it there.
    m.bind(5, seen.timestamp()).bind(6, seen.text()).bind(7, std::int64_t(seen.concatReference));
    m.bind(8, std::int64_t(seen.partCount)).bind(9, std::int64_t(seen.sentHere)).bind(10, std::int64_t(seen.seenIn));
    m.bind(11, nowSeconds());
    if (ArchiveStatus s = m.run(); !s.ok()) return s;
    // Read straight after the message insert, since the part inserts below would change it.
    const std::int64_t id = db_.lastInsertId();
    for (const ArchivedPart& p : seen.parts) {
        Statement& i = s_->insertPart;
        i.reset();
        i.bind(1, id).bind(2, std::int64_t(p.sequence)).bind(3, p.text).bind(4, p.timestamp);
        i.bind(5, std::int64_t(p.sentReference)).bind(6, std::int64_t(p.delivery));
        if (ArchiveStatus s = i.run(); !s.ok()) return s;
    }
    ++outcome.added;
    outcome.ids.push_back(id);
    return {};
}

// All or nothing: the first error stops the batch before the commit, and the caller then gets an
// outcome with the status alone, without ids or counts that were not kept.
StoreOutcome Archive::store(std::span<const ArchivedMessage> messages) {
    StoreOutcome outcome;
    WriteTransaction t(db_);
    outcome.status = t.status();
    reindex_.clear();
    if (outcome.status.ok()) {
        std::string last;
        // Read inside the write transaction, so no other writer can add rows in between. A highest
        // id of 41 gives 42, and an empty table gives 1. storeOne() uses it to tell rows of this
        // batch from older ones.
        outcome.status = db_.queryText("SELECT COALESCE(MAX(id), 0) FROM messages", last);
        if (outcome.status.ok()) outcome.firstNewId = std::stoll(last) + 1;
    }
    for (const ArchivedMessage& m : messages) {
        if (!outcome.status.ok()) break;
        outcome.status = storeOne(m, outcome);
    }
    // The index is updated before the commit, so messages and index become visible together.
    if (outcome.status.ok()) outcome.status = indexTexts(outcome.firstNewId);
    if (outcome.status.ok()) outcome.status = t.commit();
    if (!outcome.status.ok()) {
        StoreOutcome failed;
        failed.status = outcome.status;
        return failed;
    }
    return outcome;
}

// Older rows in reindex_ are added one by one, new ones by range. The two groups do not overlap,
// since reindex_ only takes ids below firstNewId.
ArchiveStatus Archive::indexTexts(std::int64_t firstNewId) {
    for (std::int64_t id : reindex_) {
        Statement& q = s_->indexOne;
        q.reset();
        q.bind(1, id);
        if (ArchiveStatus s = q.run(); !s.ok()) return s;
    }
    Statement& q = s_->indexFrom;
    q.reset();
    q.bind(1, firstNewId);
    return q.run();
}

// Records the report, then moves the parts it speaks of out of Pending. A report already on record
// changes nothing more, and one that matches no message is still kept.
ReportOutcome Archive::storeReport(const ReportSeen& report) {
    ReportOutcome out;
    WriteTransaction t(db_);
    if (out.status = t.status(); !out.status.ok()) return out;
    Statement keep(db_,
                   "INSERT OR IGNORE INTO status_reports(recipient, discharge, status, reference) "
                   "VALUES (?1, ?2, ?3, ?4)");
    keep.bind(1, report.recipient)
        .bind(2, report.discharge)
        .bind(3, report.status)
        .bind(4, std::int64_t(report.reference));
    if (out.status = keep.run(); !out.status.ok()) return out;
    // Must directly follow the insert: zero changed rows means that OR IGNORE found the same
    // report already stored.
    out.known = db_.changes() == 0;
    const Delivery delivery = deliveryOfReportStatus(report.status);
    if (!out.known && delivery != Delivery::None) {
        // The part sent under that reference, the latest send first.
        Statement byRef(db_,
                        "SELECT p.message_id, p.sequence, m.number FROM parts p JOIN messages m ON m.id = "
                        "p.message_id WHERE p.sent_ref = ?1 AND p.delivery = ?2 AND m.sent_here = 1 "
                        "ORDER BY m.id DESC");
        byRef.bind(1, std::int64_t(report.reference)).bind(2, std::int64_t(Delivery::Pending));
        // An id of 0 means no message found. A sequence of -1 means that no single part is known,
        // which the update below takes as all pending parts.
        std::int64_t id = 0, sequence = -1;
        // A negative reference skips this search, so a report without one goes straight to the
        // fallback below.
        while (report.reference >= 0 && byRef.step())
            if (sameCorrespondent(byRef.text(2), report.recipient)) {
                id = byRef.integer(0);
                sequence = byRef.integer(1);
                break;
            }
        if (out.status = byRef.status(); !out.status.ok()) return out;
        // Also reached when a reference was given but matched nothing. Only parts stored without a
        // reference are considered, so a part with a different one is not marked by mistake.
        if (!id) {
            // A card that gave no references: the oldest message waiting.
            Statement unreferenced(db_,
                                   "SELECT DISTINCT m.id, m.number FROM messages m JOIN parts p ON p.message_id "
                                   "= m.id WHERE m.sent_here = 1 AND p.delivery = ?1 AND p.sent_ref < 0 "
                                   "ORDER BY m.id");
            unreferenced.bind(1, std::int64_t(Delivery::Pending));
            while (unreferenced.step())
                if (sameCorrespondent(unreferenced.text(1), report.recipient)) {
                    id = unreferenced.integer(0);
                    break;
                }
            if (out.status = unreferenced.status(); !out.status.ok()) return out;
        }
        if (id) {
            Statement set(db_,
                          "UPDATE parts SET delivery = ?1 WHERE message_id = ?2 AND delivery = ?3 "
                          "AND (?4 < 0 OR sequence = ?4)");
            // With sequence 2 only part 2 is updated; with -1 every part of the message still
            // pending gets the same result.
            set.bind(1, std::int64_t(delivery)).bind(2, id).bind(3, std::int64_t(Delivery::Pending)).bind(4, sequence);
            if (out.status = set.run(); !out.status.ok()) return out;
            out.matched = true;
        }
    }
    out.status = t.commit();
    // Without a commit neither the report nor the match was stored, so both flags are taken back.
    if (!out.status.ok()) out.matched = out.known = false;
    return out;
}

// Reads all ids before the first load, so the query is finished when the shared statements run.
// The order of the query is kept, and an empty keep accepts every message. On an error, out
// retains what was loaded before it.
ArchiveStatus Archive::loadIds(Statement& query, std::vector<ArchivedMessage>& out,
                               const std::function<bool(const ArchivedMessage&)>& keep) {
    std::vector<std::int64_t> ids;
    while (query.step()) ids.push_back(query.integer(0));
    if (!query.status().ok()) return query.status();
    for (std::int64_t id : ids) {
        ArchivedMessage m;
        if (ArchiveStatus s = load(id, m); !s.ok()) return s;
        if (!keep || keep(m)) out.push_back(std::move(m));
    }
    return {};
}

// Builds the list in one pass. Rows arrive by tail and then by time, so each row overwrites the
// last text, time and direction, and the newest one remains.
ArchiveStatus Archive::conversations(std::vector<Conversation>& out) {
    out.clear();
    Statement q(db_,
                "SELECT number, number_tail, direction, state, timestamp, body FROM messages "
                "ORDER BY number_tail, timestamp, id");
    // Numbers that end alike are the only candidates for one person.
    std::u16string tail;
    std::size_t firstOfTail = 0;
    while (q.step()) {
        const std::u16string number = q.text(0);
        const std::u16string rowTail = q.text(1);
        // out.empty() covers the first row, whose tail may be empty and so equal to the initial
        // value.
        if (rowTail != tail || out.empty()) {
            tail = rowTail;
            firstOfTail = out.size();
        }
        Conversation* c = nullptr;
        // Searches only the conversations opened since the tail changed, because two numbers with
        // one tail may still be different correspondents.
        for (std::size_t i = firstOfTail; i < out.size() && !c; ++i)
            if (sameCorrespondent(out[i].number, number)) c = &out[i];
        if (!c) c = &out.emplace_back();
        // The number is overwritten as well, so a conversation shows it as written in its latest
        // message.
        c->number = number;
        ++c->messages;
        c->unread += q.integer(3) == kMessageReceivedUnread;
        c->lastDirection = static_cast<Direction>(q.integer(2));
        c->lastTimestamp = q.text(4);
        c->lastText = q.text(5);
    }
    // Newest first, with times compared as text. An empty time sorts last, and equal times keep
    // their order by tail.
    std::stable_sort(out.begin(), out.end(),
                     [](const Conversation& a, const Conversation& b) { return a.lastTimestamp > b.lastTimestamp; });
    return q.status();
}

ArchiveStatus Archive::conversation(std::u16string_view number, std::vector<ArchivedMessage>& out) {
    out.clear();
    Statement q(db_, "SELECT id FROM messages WHERE number_tail = ?1 ORDER BY timestamp, id");
    q.bind(1, tailOf(number));
    const std::u16string wanted(number);
    // The query matched only the tail, so each loaded message is compared by its full number
    // before it is kept.
    return loadIds(q, out, [&](const ArchivedMessage& m) { return sameCorrespondent(m.number, wanted); });
}

ArchiveStatus Archive::search(std::u16string_view query, std::vector<ArchivedMessage>& out, int limit) {
    out.clear();
    if (query.empty()) return {};
    // A query of two characters takes the LIKE path, which scans the message bodies; from three on
    // the index answers.
    const bool indexed = characters(query) >= 3;
    const std::string sql = indexed ? "SELECT m.id FROM message_text JOIN messages m ON m.id = message_text.rowid "
                                      "WHERE message_text MATCH ?1 ORDER BY m.timestamp DESC, m.id DESC LIMIT ?2"
                                    : "SELECT id FROM messages WHERE body LIKE ?1 ESCAPE '\\' "
                                      "ORDER BY timestamp DESC, id DESC LIMIT ?2";
    Statement q(db_, sql);
    // A limit of zero or less becomes -1, which SQLite reads as no limit.
    q.bind(1, indexed ? ftsPhrase(query) : likePattern(query)).bind(2, std::int64_t(limit > 0 ? limit : -1));
    return loadIds(q, out, {});
}

// Holds one message at a time instead of collecting them, which suits a large archive. The query
// has a statement of its own, so loadParts() can use the shared one between rows.
ArchiveStatus Archive::forEach(const std::function<bool(const ArchivedMessage&)>& visit) {
    Statement q(db_, "SELECT " + std::string(kMessageColumns) + " FROM messages ORDER BY timestamp, id");
    while (q.step()) {
        ArchivedMessage m = messageOfRow(q);
        if (ArchiveStatus s = loadParts(m); !s.ok()) return s;
        // A visitor that returns false ends the walk early, and that is not an error.
        if (!visit(m)) break;
    }
    return q.status();
}

ArchiveStatus Archive::count(std::int64_t& messages) {
    std::string n;
    ArchiveStatus s = db_.queryText("SELECT COUNT(*) FROM messages", n);
    // On failure the count is set to 0, so only the status tells an empty archive from one that
    // could not be read.
    messages = s.ok() ? std::stoll(n) : 0;
    return s;
}

// The thorough check, which also compares indexes with their tables, unlike the quick_check done
// on opening. An ok status only means that the check ran; the finding itself is in result.
ArchiveStatus Archive::integrityCheck(std::string& result) { return db_.queryText("PRAGMA integrity_check", result); }

}  // namespace korven::archive
