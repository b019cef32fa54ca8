#pragma once
// The copy and synchronisation side of "korvenctl phonebook" and "korvenctl
// memo" (cli/transfer.cpp), handed over by their dispatchers:
//
//   korvenctl phonebook copy --from S --to S [INDEX...]   S: me, sm1 .. sm4
//   korvenctl memo sync FILE.msf    the file's memos are the computer's
//
// args: the words after "copy" / "sync". Both return the exit code: 0 done,
// 1 a failure or a copy that stopped part way, 2 a usage error.
#include "cli/Command.h"

namespace korven::cli {

int runPhonebookCopy(const Invocation& inv);
int runMemoSync(const Invocation& inv);

}  // namespace korven::cli
