#pragma once
// Names for the texts of the store's files (rows in storeFiles.inc).

namespace korven::resources {

enum StoreFileStringId : unsigned {
    kStoreAddressesCut = 64860,  // %s count, %s the addresses
    kStoreNoFileName = 64861,  // the vCalendar file's failures
    kStoreNotVcs = 64862,
    kStoreOpenFailed = 64863,
    kStoreAboutDuplicates = 64864,  // korvenctl phonebook duplicates
};

}  // namespace korven::resources
