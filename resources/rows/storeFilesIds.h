#pragma once
// Names for the texts of the store's files (rows in storeFiles.inc).

namespace korven::resources {

enum StoreFileStringId : unsigned {
    kStoreAddressesCut = 64860,  // %s count, %s the addresses
    kStoreNoFileName = 64861,  // the vCalendar file's failures
    kStoreNotVcs = 64862,
    kStoreOpenFailed = 64863,
    kStoreAboutDuplicates = 64864,  // korvenctl phonebook duplicates
    kCmdFindDuplicates = 64865,  // the list's command, its text alike
    kStoreDuplicatesTitle = 64866,
    kStoreDuplicateGroup = 64867,  // %s name, %s count, %s reason
    kStoreReasonName = 64868,
    kStoreReasonNumbers = 64869,
    kStoreMergeKept = 64870,
    kStoreMergeRemoved = 64871,
    kStoreMergeLeft = 64872,
    kStoreMergeButton = 64873,
    kStoreUndoMergeButton = 64874,
    kStoreMergeConfirm = 64875,
    kStoreNoDuplicates = 64876,
    kStoreCloseButton = 64877,
};

}  // namespace korven::resources
