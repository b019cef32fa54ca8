/*
 * Opens the message archive on first need, hands the same one to later callers, and stores through
 * it what a command saw. The state lives in one RunArchive for the process. archiveSeen goes
 * through userArchive, which asks archiveOff before opening; archiveOpenStatus explains a null
 * archive. turnArchiveOff has to run before the first userArchive call, because that call's result
 * is kept.
 */
#include "cli/ArchiveUse.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "archive/ArchiveLocation.h"
#include "cli/console/Language.h"
#include "cli/console/VisibleText.h"
#include "platform/ProgramPaths.h"
#include "resources/rows/archiveIds.h"

namespace korven::cli {
namespace {

struct RunArchive {
    bool turnedOff = false;
    // Set on the first attempt, even a failed one, so opening is not retried and its notice not
    // repeated.
    bool tried = false;
    archive::OpenedArchive opened;
};

RunArchive& run() {
    static RunArchive r;
    return r;
}

}  // namespace

void turnArchiveOff() { run().turnedOff = true; }

bool archiveOff() {
    // Without a home there is nowhere to keep it: as good as off.
    if (run().turnedOff || !archive::defaultArchivePath()) return true;
    const auto ini = platform::configPathFor(platform::programFolder() / "KORVEN");
    return !archive::archiveWanted(ini ? *ini : std::filesystem::path());
}

archive::Archive* userArchive() {
    RunArchive& r = run();
    if (r.tried) return r.opened.archive.get();
    r.tried = true;
    if (archiveOff()) {
        r.opened.status = {archive::ArchiveFault::Off, {}};
        return nullptr;
    }
    // Dereferencing is valid because archiveOff() has just returned false, which needs a default
    // path.
    r.opened = archive::Archive::open(*archive::defaultArchivePath());
    if (r.opened.setAside) {
        const unsigned id = r.opened.setAside->why == archive::ArchiveFault::Newer ? resources::kArchiveSetAsideNewer
                                                                                   : resources::kArchiveSetAsideDamaged;
        std::fprintf(stderr, "korvenctl: %s\n",
                     visibleText(textWith(id, {r.opened.setAside->movedTo.string()})).c_str());
    }
    return r.opened.archive.get();
}

const archive::ArchiveStatus& archiveOpenStatus() {
    // Makes sure the attempt has been made; before it the status is still the default one.
    userArchive();
    return run().opened.status;
}

std::string archiveFaultText(const archive::ArchiveStatus& status) {
    using archive::ArchiveFault;
    switch (status.fault) {
    case ArchiveFault::None: return {};
    case ArchiveFault::DiskFull: return textWith(resources::kArchiveDiskFull, {status.detail});
    case ArchiveFault::Busy: return textWith(resources::kArchiveBusy, {status.detail});
    case ArchiveFault::Damaged:
    case ArchiveFault::Newer:
    case ArchiveFault::Unavailable: return textWith(resources::kArchiveUnavailable, {status.detail});
    case ArchiveFault::Off: return text(resources::kArchiveOff);
    case ArchiveFault::Failed: return textWith(resources::kArchiveFailed, {status.detail});
    }
    return {};
}

bool archiveSeen(std::span<const archive::ArchivedMessage> messages, std::span<const archive::ReportSeen> reports) {
    if (archiveOff() || (messages.empty() && reports.empty())) return true;
    archive::Archive* a = userArchive();
    // Off was handled above, so a null archive here means the open failed, and its status becomes
    // the reason reported below.
    archive::ArchiveStatus status = a ? archive::ArchiveStatus{} : archiveOpenStatus();
    if (a && !messages.empty()) status = a->store(messages).status;
    for (const archive::ReportSeen& r : reports) {
        // The first failure ends the storing; what went in before it is not undone here.
        if (!a || !status.ok()) break;
        status = a->storeReport(r).status;
    }
    if (status.ok()) return true;
    std::fprintf(stderr, "korvenctl: %s\n",
                 visibleText(textWith(resources::kArchiveNotStored, {archiveFaultText(status)})).c_str());
    return false;
}

}  // namespace korven::cli
