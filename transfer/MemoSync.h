#pragma once
// The two-way merge of the computer's memos with the card's: the card's are
// read again, each computer memo the card lacks is written to the card, each
// card memo the computer lacks is copied to the computer.
#include "contracts/MemoEntry.h"
#include "transfer/TransferContext.h"

namespace korven::transfer {

// Same alarm date, hour and minute, and the same title character for
// character.
bool memosMatch(const MemoEntry& a, const MemoEntry& b);

work::Task<TransferResult> syncMemos(TransferContext context);

}  // namespace korven::transfer
