#pragma once
// Merging a group of duplicate contacts once the user has confirmed its plan
// (store/ContactMerge.h), and putting back what a merge changed. The card is
// written first, the store after it, as every other operation of the window
// does.
#include <vector>

#include "contracts/PhonebookEntry.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// What a merge changed: the kept entry before and after, and the entries it
// removed (as they were, each with the storage it was in).
struct MergeUndo {
    PhonebookEntry keptBefore{};
    PhonebookEntry keptAfter{};
    std::vector<PhonebookEntry> removed;
};

struct MergeResult {
    bool merged = false;  // the kept entry changed and every removal done
    bool cardLost = false;
    MergeUndo undo;  // what was done, also when it stopped part way
};

// Changes the kept entry of the group's plan and removes the others the plan
// removes. Stops at the first change the card refuses (its message shown).
work::Task<MergeResult> mergeContacts(TransferContext context, std::vector<PhonebookEntry*> group);

// The kept entry's fields as they were, the removed entries written again
// (to the card storage each was in, a free place of it). written counts the
// entries put back.
work::Task<TransferResult> undoMerge(TransferContext context, MergeUndo undo);

}  // namespace korven::transfer
