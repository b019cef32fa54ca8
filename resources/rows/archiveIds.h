#pragma once
// Names for the message archive's texts (archive.inc).

namespace korven::resources {

enum ArchiveStringId : unsigned {
    kArchiveCliAbout = 64900,
    kArchiveCliImport = 64901,
    kArchiveCliExport = 64902,
    kArchiveCliThreads = 64903,
    kArchiveCliThread = 64904,
    kArchiveCliSearch = 64905,
    kArchiveCliOptionOff = 64906,
    kArchiveDiskFull = 64910,  // %s what SQLite said
    kArchiveBusy = 64911,  // %s
    kArchiveSetAsideDamaged = 64912,  // %s the file's new name
    kArchiveSetAsideNewer = 64913,  // %s the file's new name
    kArchiveUnavailable = 64914,  // %s
    kArchiveFailed = 64915,  // %s
    kArchiveOff = 64916,
    kArchiveImported = 64917,  // %s file, %s messages, %s new
    kArchiveNoMessages = 64918,
    kArchiveNotDeleted = 64919,
    kArchiveNoSuchFile = 64920,  // %s file
    kArchiveNotStored = 64921,  // %s why
    kArchiveExportForm = 64922,
};

}  // namespace korven::resources
