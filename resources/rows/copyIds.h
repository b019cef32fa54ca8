#pragma once
// Names for the copy and memo exchange texts (rows in copy.inc).

namespace korven::resources {

enum CopyStringId : unsigned {
    kStrExportFailed = 64100,  // %s the files, one a line
    kStrVcsFilter = 64101,  // the import dialog's filter, Qt's form
};

}  // namespace korven::resources
