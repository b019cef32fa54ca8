#pragma once
// The functions korvenctl's command table runs, one per command or
// subcommand. Each gets its words already checked against its row
// (cli/Commands.cpp) and returns the exit code: 0 done, 1 failed, 2 a usage
// error found only now.
#include "cli/console/CommandTable.h"

namespace korven::cli {

int runArchiveImport(const Invocation& inv);  // needs no card
int runArchiveExport(const Invocation& inv);  // --json or --csv, one of them
int runBackupSave(const Invocation& inv);
int runBackupShow(const Invocation& inv);
int runClock(const Invocation& inv);
int runGroupsList(const Invocation& inv);
int runGroupsAdd(const Invocation& inv);
int runGroupsRename(const Invocation& inv);
int runGroupsDelete(const Invocation& inv);
int runMemoList(const Invocation& inv);
int runMemoAdd(const Invocation& inv);
int runMemoDelete(const Invocation& inv);
int runMemoExport(const Invocation& inv);  // one .vcs file per memo, or one .ics
int runMemoImport(const Invocation& inv);  // prints the memos read
int runMemoSync(const Invocation& inv);  // the file's memos are the computer's
int runMonitor(const Invocation& inv);
int runPduDecode(const Invocation& inv);
int runPduEncode(const Invocation& inv);
int runPhonebookList(const Invocation& inv);
int runPhonebookAdd(const Invocation& inv);
int runPhonebookDelete(const Invocation& inv);
int runPhonebookCopy(const Invocation& inv);  // 1 also for a copy that stopped part way
int runPhonebookExport(const Invocation& inv);  // --storage pc: the computer's entries of a .msf file
int runPhonebookImport(const Invocation& inv);  // 1 also when something was not imported
int runPhonebookDuplicates(const Invocation& inv);  // 1 when a storage could not be read
int runPorts(const Invocation& inv);
int runSmsList(const Invocation& inv);
int runSmsRead(const Invocation& inv);
int runSmsSend(const Invocation& inv);
int runSmsDelete(const Invocation& inv);
int runSmsSmsc(const Invocation& inv);
int runSmsThreads(const Invocation& inv);  // the archive's, no card
int runSmsThread(const Invocation& inv);
int runSmsSearch(const Invocation& inv);
int runSpine(const Invocation& inv);
int runStatus(const Invocation& inv);
int runUssd(const Invocation& inv);

}  // namespace korven::cli
