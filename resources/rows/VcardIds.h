#pragma once
// Names for the vCard and iCalendar exchange texts (rows in vcard.inc).

namespace korven::resources {

enum VcardStringId : unsigned {
    kVcardAboutExport = 64200,
    kVcardAboutImport = 64201,
    kVcardWritten = 64202,  // %s count, %s file
    kVcardImported = 64203,  // %s count, %s of, %s storage
    kVcardNameTooLong = 64204,  // %s name, %s limit
    kVcardNumberTooLong = 64205,  // %s name, %s number, %s limit
    kVcardNumberNotDialable = 64206,  // %s name, %s number
    kVcardExtraNumber = 64207,  // %s name, %s number
    kVcardEmailLeftOut = 64208,  // %s name, %s address
    kVcardEmailTooLong = 64209,  // %s name, %s address
    kVcardUnknownGroup = 64210,  // %s name, %s category
    kVcardExtraGroup = 64211,  // %s name, %s category
    kVcardCardNoEnd = 64212,  // %s position
    kVcardCardBadText = 64213,  // %s position
    kVcardCardNoName = 64214,  // %s position
    kVcardStorageFull = 64215,  // %s name, %s storage
    kVcardCardRefused = 64216,  // %s name
    kVcardNoCards = 64217,  // %s file
    kVcardCannotRead = 64218,  // %s file
    kVcardIcsNoEvent = 64219,
    kVcardIcsNoStart = 64220,
    kVcardIcsBadTime = 64221,
    kVcardIcsUnknownZone = 64222,  // %s zone
    kVcardIcsBadText = 64223,
    kVcardIcsNotCalendar = 64224,
    kVcardIcsRecurring = 64225,
    kVcardIcsWritten = 64226,  // %s count, %s file
    kVcardAboutMemoExport = 64227,
    kVcardAboutMemoImport = 64228,
    // The list's context menu: command ids with their texts alike.
    kVcardExportCommand = 64230,
    kVcardImportCommand = 64231,
    kIcsExportCommand = 64232,
    kIcsImportCommand = 64233,
    kVcardFilter = 64234,  // the file dialogs' filters, Qt's form
    kIcsFilter = 64235,
    kVcardIcsRepeatEnds = 64236,
    kVcardVcsNotCalendar = 64237,
    kVcardUnclosed = 64238,  // %s line
    kVcardAtLine = 64239,  // %s line, %s reason
    kVcardTooLarge = 64240,  // %s file, %s limit
    kVcardNotRegular = 64241,  // %s file
};

}  // namespace korven::resources
