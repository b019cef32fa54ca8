/*
 * Turns card records, reports and ready-made messages into archive writes through one private
 * store call, which checks that the archive is on and opens it on demand. The open archive stays
 * in opened_ for later calls. Failures go to the problem callback, and the boolean tells the
 * caller whether the data was kept.
 */
#include "archive/ArchiveKeeper.h"

#include "archive/MessagesSeen.h"

namespace korven::archive {

ArchiveKeeper::ArchiveKeeper(std::optional<std::filesystem::path> path, std::function<bool()> wanted, Problem problem)
    : path_(std::move(path)), wanted_(std::move(wanted)), problem_(std::move(problem)) {}

ArchiveKeeper::~ArchiveKeeper() = default;

Archive* ArchiveKeeper::archive() {
    if (!path_ || (wanted_ && !wanted_())) return nullptr;
    // A file that could not be opened is tried again at the next use: the
    // other writer may be gone, the disk cleared.
    if (!opened_.archive) {
        opened_ = Archive::open(*path_);
        // A file set aside is told even when the open went well, since the new archive starts
        // without the old messages.
        if (opened_.setAside || !opened_.status.ok()) {
            if (problem_) problem_(opened_.status, opened_.setAside);
        }
    }
    return opened_.archive.get();
}

bool ArchiveKeeper::store(std::span<const ArchivedMessage> messages, std::span<const ReportSeen> reports) {
    if (!path_ || (wanted_ && !wanted_())) return true;
    Archive* a = archive();
    if (!a) return false;
    ArchiveStatus status = messages.empty() ? ArchiveStatus{} : a->store(messages).status;
    // Messages go first so that a report in the same batch can find the message it is about. The
    // first failure stops the remaining reports.
    for (const ReportSeen& r : reports)
        if (status.ok()) status = a->storeReport(r).status;
    if (!status.ok() && problem_) problem_(status, std::nullopt);
    return status.ok();
}

bool ArchiveKeeper::listed(std::span<const SmsRecord> records, int storage) {
    const SeenOnCard seen = seenInList(records, storage);
    return store(seen.messages, seen.reports);
}

bool ArchiveKeeper::arrived(const SmsRecord& record, int storage) { return listed(std::span(&record, 1), storage); }

bool ArchiveKeeper::report(const SmsRecord& r) {
    const ReportSeen seen = seenReport(r);
    return store({}, std::span(&seen, 1));
}

bool ArchiveKeeper::keep(std::span<const ArchivedMessage> messages) { return store(messages, {}); }

}  // namespace korven::archive
