#pragma once
// Deleting records: from the card first (a card record the card still
// holds is never dropped from the store), then from the store. Runs as one
// operation of the window (or korvenctl), never inside the list's own
// event handling.
#include <vector>

#include "contracts/MemoEntry.h"
#include "contracts/PhonebookEntry.h"
#include "store/MessageEntry.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// One record to delete: a phonebook entry, a memo, or a message with all its
// parts and the SMS storage they are in (-1 for the computer's).
struct RecordToDelete {
    PhonebookEntry* entry = nullptr;
    MemoEntry* memo = nullptr;
    std::vector<StoredMessage*> messageParts;
    int smsStorage = -1;
};

struct DeletionResult {
    int deleted = 0;
    bool failed = false;  // the card refused or went away; the rest stayed
};

// Deletes the records in order and stops at the first the card does not
// delete (its message shown). Records no longer in the store (something
// reloaded it since they were chosen) are passed over.
work::Task<DeletionResult> deleteRecords(TransferContext context, std::vector<RecordToDelete> records);

}  // namespace korven::transfer
