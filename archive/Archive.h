#pragma once
// The message archive: every message the program or korvenctl has seen, in
// one SQLite file per user, kept once however often it is seen again.
// Writers take the file one at a time (WAL, a busy timeout, immediate
// transactions), so the program and korvenctl can use it together.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/ArchivedMessage.h"
#include "archive/Sqlite.h"

namespace korven::archive {

struct ArchiveOptions {
    int busyTimeoutMs = 10000;
    // A cap on the file's size in pages of 4 KB, 0 for none: what the tests
    // stand a full disk with.
    std::int64_t pageLimit = 0;
};

// A damaged or newer file moved out of the way, never overwritten.
struct SetAside {
    std::filesystem::path movedTo;
    ArchiveFault why = ArchiveFault::Damaged;
    std::string detail;
};

class Archive;

struct OpenedArchive {
    std::unique_ptr<Archive> archive;  // null when status is not ok
    ArchiveStatus status;
    std::optional<SetAside> setAside;
};

struct StoreOutcome {
    ArchiveStatus status;  // on failure nothing of the call was stored
    int added = 0;  // new messages
    int completed = 0;  // long messages that gained parts
    int known = 0;  // seen before
    std::vector<std::int64_t> ids;  // row of each message given, in order
    std::int64_t firstNewId = 0;  // rows from here on were added by this call
};

// A status report as the SMS library decoded it.
struct ReportSeen {
    std::u16string recipient;
    std::u16string discharge;  // "yy-MM-dd(hh:mm:ss)"
    std::u16string status;  // two hex digits
    int reference = -1;  // TP-MR of the part it reports on
};

struct ReportOutcome {
    ArchiveStatus status;
    bool known = false;  // the same report was stored before
    bool matched = false;  // a sent part took its delivery state
};

// The messages exchanged with one number (by PhoneNumber's rule).
struct Conversation {
    std::u16string number;  // as written in its latest message
    int messages = 0;
    int unread = 0;
    std::u16string lastTimestamp;
    std::u16string lastText;
    Direction lastDirection = Direction::Received;
};

class Archive {
public:
    // Opens or creates the file (mode 0600, its folder 0700). A file that is
    // no database, fails its quick check or has a newer schema is renamed
    // beside itself and a new one started.
    static OpenedArchive open(const std::filesystem::path& path, const ArchiveOptions& options = {});
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Stores what is new in one transaction: all or nothing.
    StoreOutcome store(std::span<const ArchivedMessage> messages);
    // Keeps the report once and sets the delivery state of the part it is
    // about: the part sent here to that recipient under that reference, or
    // when the card gave no references, the oldest such message waiting.
    ReportOutcome storeReport(const ReportSeen& report);

    // Latest first.
    ArchiveStatus conversations(std::vector<Conversation>& out);
    // In time order.
    ArchiveStatus conversation(std::u16string_view number, std::vector<ArchivedMessage>& out);
    // Messages whose text holds the query, latest first; limit 0: all.
    ArchiveStatus search(std::u16string_view query, std::vector<ArchivedMessage>& out, int limit = 0);
    // Every message in time order; the visitor returns false to stop.
    ArchiveStatus forEach(const std::function<bool(const ArchivedMessage&)>& visit);
    ArchiveStatus count(std::int64_t& messages);
    // "ok" or SQLite's list of what is wrong.
    ArchiveStatus integrityCheck(std::string& result);

private:
    struct Statements;
    Archive(const std::filesystem::path& path, const ArchiveOptions& options);
    ArchiveStatus prepare(const ArchiveOptions& options);
    ArchiveStatus migrate();
    ArchiveStatus storeOne(const ArchivedMessage& seen, StoreOutcome& outcome);
    // Puts the batch's new texts and those it changed into the text index.
    ArchiveStatus indexTexts(std::int64_t firstNewId);
    ArchiveStatus load(std::int64_t id, ArchivedMessage& out);
    ArchiveStatus loadParts(ArchivedMessage& m);
    ArchiveStatus loadIds(Statement& query, std::vector<ArchivedMessage>& out,
                          const std::function<bool(const ArchivedMessage&)>& keep);

    Connection db_;
    std::unique_ptr<Statements> s_;
    std::vector<std::int64_t> reindex_;  // older rows whose text the batch changed
};

}  // namespace korven::archive
