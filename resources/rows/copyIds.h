#pragma once
// Names for the copy and memo exchange texts (rows in copy.inc).

namespace korven::resources {

enum CopyStringId : unsigned {
    kStrExportFailed = 64100,  // %s the files, one a line
    kStrVcsFilter = 64101,  // the import dialog's filter, Qt's form
    kStrCliPhonebookCopy = 64102,  // korvenctl help
    kStrCliMemoSync = 64103,  // korvenctl help
};

}  // namespace korven::resources
