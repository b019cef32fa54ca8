#pragma once
// korvenctl's use of the user's message archive: opened at most once a run
// when wanted, what a command saw stored, its faults in the user's language.
#include <span>
#include <string>

#include "archive/Archive.h"

namespace korven::cli {

// --no-archive: this run leaves the archive alone.
void turnArchiveOff();
// Off by --no-archive, KORVEN_ARCHIVE=0 or [Setting] Archive=0 of KORVEN.ini,
// or when neither XDG_DATA_HOME nor HOME names a folder.
bool archiveOff();

// The archive of this run; null when off or when it cannot be opened, and
// then archiveOpenStatus() says which. A file set aside on the way is told on standard
// error once.
archive::Archive* userArchive();
const archive::ArchiveStatus& archiveOpenStatus();

// The text for a failure of the archive, in the user's language.
std::string archiveFaultText(const archive::ArchiveStatus& status);

// Stores what a command saw. True when stored or the archive is off; else
// a line on standard error and false.
bool archiveSeen(std::span<const archive::ArchivedMessage> messages, std::span<const archive::ReportSeen> reports = {});

}  // namespace korven::cli
